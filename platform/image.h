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

    Color color{};
    float fill_amount = 1;
    FillMethod fill_method = FillMethod::Horizontal;
    // Name of the picture under content/, drawn tinted by color; empty draws a plain block.
    std::string sprite;
    // Whether the element counts for "what lies under this point" (and so catches touches).
    bool raycast_target = true;

    void set_fill_amount(float amount) { fill_amount = Clamp01(amount); }

private:
    static float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
};

}  // namespace mf
