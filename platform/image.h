#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace mf {

// A coloured interface image; fill_amount (0..1) cuts it for bars and radial fills.
class Image : public Component {
public:
    Color color{};
    float fill_amount = 1;
};

}  // namespace mf
