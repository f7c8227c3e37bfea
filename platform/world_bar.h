#pragma once

#include "platform/math.h"
#include "platform/world_anchored.h"

namespace mf {

// A bar drawn in the 3D scene over a unit (health); size is in screen pixels at the reference
// resolution.
class WorldBar : public WorldAnchored {
public:
    WorldBar() : WorldAnchored({0, 2.5f, 0}) {}

    float fill_amount = 1;
    Color fill_color{0.2f, 0.9f, 0.2f, 1};
    Color back_color{0, 0, 0, 0.6f};
    Vec2 size{120, 16};

    void set_fill_amount(float amount) { fill_amount = amount < 0 ? 0 : (amount > 1 ? 1 : amount); }
};

}  // namespace mf
