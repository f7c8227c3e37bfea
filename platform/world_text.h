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
    // A rim of this colour, this many reference pixels wide, all round the letters; none at
    // a width of 0 or a clear colour.
    Color outline_color{};
    float outline_size = 0;
    // Above 0, the size follows the object's scale: font_size at this scale, so a scale tween
    // makes the text pop.
    float scale_reference = 0;
    // Texts that stack are kept from covering one another on screen: a younger one (risen
    // less from its own place) keeps its spot and older ones move up over it. A shadow moves
    // with its parent.
    bool stack = false;

    void set_text(std::string_view value) { text.assign(value); }
};

}  // namespace mf
