#pragma once

#include <functional>
#include <string>

#include "platform/math.h"

namespace mf {

class SceneObject;
class Text;

// Builders of the modal screens' interface objects, shared by the scene files that make them.
namespace screen_kit {

// The colours every screen shares: the dim behind a modal screen, its panel and table rows,
// and the buttons' green, gold and blue.
inline constexpr Color kDim{0, 0, 0, 0.6f};
inline constexpr Color kPanel{0.12f, 0.16f, 0.26f, 0.97f};
inline constexpr Color kRow{1, 1, 1, 0.08f};
inline constexpr Color kGreen{0.3f, 0.75f, 0.3f, 1};
inline constexpr Color kGold{0.95f, 0.75f, 0.2f, 1};
inline constexpr Color kBlue{0.25f, 0.55f, 0.9f, 1};

// A rectangle on the 1080x1920 reference canvas: anchor, anchored position, size.
struct Box {
    Vec2 anchor{0.5f, 0.5f};
    Vec2 position{};
    Vec2 size{100, 100};
};

// An interface object on the UI layer, placed by `box`.
SceneObject& Element(SceneObject& parent, const std::string& name, const Box& box,
                     bool active = true);
// A coloured block; it catches touches only when asked to.
SceneObject& Block(SceneObject& parent, const std::string& name, const Box& box, Color color,
                   bool active = true, bool catches = false);
// A caption with its shadow as first child, as every caption of the game has.
Text& Caption(SceneObject& parent, const std::string& name, const Box& box, const std::string& text,
              float font_size, Color color = {});
// A pressable block with an optional label, calling `on_click` when clicked.
SceneObject& Press(SceneObject& parent, const std::string& name, const Box& box, Color color,
                   const std::string& label, std::function<void()> on_click);

}  // namespace screen_kit
}  // namespace mf
