#pragma once

#include <string>
#include <string_view>

#include "platform/math.h"
#include "platform/world_anchored.h"

namespace mf {

// A text drawn in the 3D scene (money texts, level badges over units).
class WorldText : public WorldAnchored {
public:
    WorldText() : WorldAnchored({0, 2, 0}) {}

    std::string text;
    Color color{};
    float font_size = 32;
    // Drawn just before the world text of its parent instead of after it: its shadow.
    bool behind_parent = false;

    void set_text(std::string_view value) { text.assign(value); }
};

}  // namespace mf
