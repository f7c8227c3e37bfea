#pragma once

#include <cstdint>
#include <string>

#include "platform/component.h"
#include "platform/math.h"

namespace mf {

// A coloured interface image; fill_amount (0..1) cuts it for bars and radial fills.
class Image : public Component {
public:
    enum class FillMethod : uint8_t { Horizontal, Vertical, Radial };
    // What the renderer draws in the rectangle. A block fills it; every other shape is an
    // icon as large as the rectangle's shorter side, centred in it.
    enum class Shape : uint8_t {
        Block,
        Circle,
        Coin,  // rim in the outline colour, face shaded, a star struck in the rim's colour
        Star,
        Video,  // a play triangle in a rounded frame
        Lock,
        Gear,
        Cross,
        Check,
        Heart,
        Sword,
        Book,
        Arrow,  // pointing right
        Flag,
    };

    Color color{};
    float fill_amount = 1;
    FillMethod fill_method = FillMethod::Horizontal;
    // Name of the picture under content/, drawn tinted by color; empty draws a plain block.
    std::string sprite;
    // Whether the element counts for "what lies under this point" (and so catches touches).
    bool raycast_target = true;

    Shape shape = Shape::Block;
    // A block's corners in reference pixels; below 0 the renderer's own modest rounding.
    float corner_radius = -1;
    // The colour at the bottom, shaded from `color` at the top; none while its alpha is 0.
    Color shade{0, 0, 0, 0};
    // A frame inside the edge, in reference pixels, and its colour.
    Color outline{0, 0, 0, 0};
    float outline_width = 0;
    // A block's lip: a band of the outline colour under its face, in reference pixels. A
    // pressed button loses it and its face sinks and darkens.
    float lip = 0;

    void set_fill_amount(float amount) { fill_amount = Clamp01(amount); }

private:
    static float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
};

}  // namespace mf
