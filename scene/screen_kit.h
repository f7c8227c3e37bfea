#pragma once

#include <functional>
#include <string>

#include "platform/image.h"
#include "platform/math.h"

namespace mf {

class SceneObject;
class Text;
struct Theme;

// Builders of the modal screens' interface objects, shared by the scene files that make them.
namespace screen_kit {

// The theme of the scene content the object's world was given.
const Theme& ThemeOf(const SceneObject& object);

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
// A caption with its shadow as first child, as every caption of the game has; in the theme's
// text colour unless given one.
Text& Caption(SceneObject& parent, const std::string& name, const Box& box, const std::string& text,
              float font_size, Color color);
Text& Caption(SceneObject& parent, const std::string& name, const Box& box, const std::string& text,
              float font_size);
// A pressable block with an optional label, calling `on_click` when clicked.
SceneObject& Press(SceneObject& parent, const std::string& name, const Box& box, Color color,
                   const std::string& label, std::function<void()> on_click);

// The theme's looks, given to an image already made: a button rounded, shaded from its
// colour down, framed and standing on a lip; a panel rounded and framed; a row rounded.
void LookOfButton(Image& image);
void LookOfPanel(Image& image);
void LookOfRow(Image& image);
// A band in the panel's top edge, behind its title: the panel's first child.
SceneObject& TitleBand(SceneObject& panel, Vec2 panel_size);
// Where a title stands in the middle of that band: its y in the panel, from the panel's middle.
float TitleBandMiddle(const SceneObject& panel, Vec2 panel_size);
// An icon that never catches touches, outlined so that it reads over any colour.
SceneObject& Icon(SceneObject& parent, const std::string& name, const Box& box, Image::Shape shape,
                  Color color, bool active = true);
// A coin: gold face, darker rim, a star struck in it.
SceneObject& Coin(SceneObject& parent, const std::string& name, const Box& box, bool active = true);
// The video mark of a rewarded offer, as a badge over the button's top left corner.
SceneObject& VideoBadge(SceneObject& button, Vec2 button_size);

}  // namespace screen_kit
}  // namespace mf
