#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace mf {

class SceneObject;

// A bar drawn in the 3D scene over a unit (health). Like WorldText it follows its object and
// leaves projection to the renderer; size is in screen pixels at the reference resolution.
class WorldBar : public Component {
public:
    float fill_amount = 1;
    Color fill_color{0.2f, 0.9f, 0.2f, 1};
    Color back_color{0, 0, 0, 0.6f};
    Vec2 size{120, 16};
    Ref<SceneObject> follow;
    Vec3 offset{0, 2.5f, 0};

    void set_fill_amount(float amount) { fill_amount = amount < 0 ? 0 : (amount > 1 ? 1 : amount); }
    Vec3 anchor_position() const;

protected:
    void OnFrame() override;
};

}  // namespace mf
