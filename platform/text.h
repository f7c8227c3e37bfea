#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/math.h"

namespace mf {

enum class TextAlign : uint8_t { Left, Center, Right };

// A line of interface text, drawn inside its object's rectangle.
class Text : public Component {
public:
    std::string text;
    Color color{};
    float font_size = 36;
    TextAlign align = TextAlign::Center;
    bool raycast_target = true;
    // Drawn just before its parent's graphic instead of after it, as a caption's shadow is.
    bool behind_parent = false;

    void set_text(std::string_view value) { text.assign(value); }
};

}  // namespace mf
