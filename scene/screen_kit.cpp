/*
 * Builds interface objects in layers: Element makes the placed object, Block adds an Image to it,
 * and buttons, icons, coins and badges are Blocks given a shape or a look. Sizes and colours that
 * the caller does not pass come from the theme, which ThemeOf looks up through the object's world.
 * The looks change an Image that already has its colour, so they come after Block. What is
 * returned is a reference to an object the world created, for the caller to add to or wire up.
 */
#include "scene/screen_kit.h"

#include <utility>

#include "platform/image.h"
#include "platform/layer_names.h"
#include "platform/rect_transform.h"
#include "platform/scene_object.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scene/scene_content.h"
#include "scene/theme.h"
#include "screens/button_effect_logic.h"

namespace mf::screen_kit {

// The SceneContent service must be provided to the world before a builder here runs. The result
// refers into that content and is not a copy, so it is valid as long as the content is.
const Theme& ThemeOf(const SceneObject& object) {
    return object.world().services().Get<SceneContent>().theme;
}

SceneObject& Element(SceneObject& parent, const std::string& name, const Box& box, bool active) {
    SceneObject& object = parent.world().CreateObject(name, &parent);
    object.set_layer(LayerNames::kUi);
    RectTransform& rect = object.AddComponent<RectTransform>();
    // Both anchors are the same point, so the object does not stretch with its parent and
    // size_delta is its full size.
    rect.anchor_min = rect.anchor_max = box.anchor;
    rect.anchored_position = box.position;
    rect.size_delta = box.size;
    object.SetActive(active);
    return object;
}

SceneObject& Block(SceneObject& parent, const std::string& name, const Box& box, Color color,
                   bool active, bool catches) {
    SceneObject& object = Element(parent, name, box, active);
    Image& image = object.AddComponent<Image>();
    image.color = color;
    image.raycast_target = catches;
    return object;
}

Text& Caption(SceneObject& parent, const std::string& name, const Box& box, const std::string& text,
              float font_size, Color color) {
    SceneObject& object = Element(parent, name, box);
    Text& caption = object.AddComponent<Text>();
    caption.set_text(text);
    caption.font_size = font_size;
    caption.color = color;
    caption.raycast_target = false;
    const Theme& theme = ThemeOf(parent);
    // The shadow is centred on the caption and has the same box size, so its letters fall exactly
    // on the caption's, moved by the theme's offset alone.
    SceneObject& shadow =
        Element(object, "shadow", {{0.5f, 0.5f}, theme.sizes.caption_shadow_offset, box.size});
    Text& shade = shadow.AddComponent<Text>();
    shade.set_text(text);
    shade.font_size = font_size;
    shade.color = theme.colours.caption_shadow;
    shade.raycast_target = false;
    shade.behind_parent = true;
    shadow.SetSiblingIndex(0);
    return caption;
}

Text& Caption(SceneObject& parent, const std::string& name, const Box& box, const std::string& text,
              float font_size) {
    return Caption(parent, name, box, text, font_size, ThemeOf(parent).colours.text);
}

SceneObject& Press(SceneObject& parent, const std::string& name, const Box& box, Color color,
                   const std::string& label, std::function<void()> on_click) {
    SceneObject& object = Block(parent, name, box, color, true, true);
    // LookOfButton works out the shade from the image's colour, so it must run after Block has set
    // that colour.
    LookOfButton(*object.GetComponent<Image>());
    object.AddComponent<ButtonEffectLogic>().onClick.AddListener(std::move(on_click));
    // With an empty label the button starts without children. The settings switches need this, as
    // their on- and off-blocks must be the first two.
    if (!label.empty())
        Caption(object, "txt_" + name, {{0.5f, 0.5f}, {}, box.size}, label,
                ThemeOf(parent).font_sizes.button_label);
    return object;
}

void LookOfButton(Image& image) {
    const Theme& theme = ThemeOf(image.object());
    const Color c = image.color;
    // With button_shade 0.5 a colour of {0.8, 0.4, 0.2, 1} gets the shade {0.4, 0.2, 0.1, 1}:
    // darker, with the same alpha. The shade is worked out once, so code that changes the colour
    // later must call this again to match. The theme's parser keeps the share within [0, 1], so
    // the shade is never brighter than the colour.
    const float keep = theme.look.button_shade;
    image.corner_radius = theme.look.button_radius;
    image.shade = {c.r * keep, c.g * keep, c.b * keep, c.a};
    image.outline = theme.colours.button_frame;
    image.outline_width = theme.look.button_outline;
    image.lip = theme.look.button_lip;
}

void LookOfPanel(Image& image) {
    const Theme& theme = ThemeOf(image.object());
    image.corner_radius = theme.look.panel_radius;
    image.outline = theme.colours.panel_frame;
    image.outline_width = theme.look.panel_outline;
}

void LookOfRow(Image& image) {
    image.corner_radius = ThemeOf(image.object()).look.row_radius;
}

SceneObject& TitleBand(SceneObject& panel, Vec2 panel_size) {
    const Theme& theme = ThemeOf(panel);
    const float height = theme.look.title_band_height;
    const float inset = theme.look.panel_outline;
    // The band fits inside the panel's frame. With an outline of 6 and a band height of 120, a
    // panel 860 wide gets a band 848 wide whose middle is 66 below the top edge, so the band
    // starts just under the frame.
    SceneObject& band =
        Block(panel, "title_band",
              {{0.5f, 1}, {0, -inset - height / 2}, {panel_size.x - 2 * inset, height}},
              theme.colours.title_band);
    Image& image = *band.GetComponent<Image>();
    // Less the frame's width, so that the band's corners follow the inner edge of the panel's
    // rounded frame.
    image.corner_radius = theme.look.panel_radius - inset;
    image.shade = theme.colours.panel_frame;
    // Moves the band before children the panel may already have, so it can be added after the
    // title and still lie behind it.
    band.SetSiblingIndex(0);
    return band;
}

// The same place as TitleBand's middle, but measured from the panel's centre: for a panel 900
// high, an outline of 6 and a band of 120 it is 450 - 6 - 60 = 384. A change to the band's placing
// there must be made here too.
float TitleBandMiddle(const SceneObject& panel, Vec2 panel_size) {
    const Theme& theme = ThemeOf(panel);
    return panel_size.y / 2 - theme.look.panel_outline - theme.look.title_band_height / 2;
}

SceneObject& Icon(SceneObject& parent, const std::string& name, const Box& box, Image::Shape shape,
                  Color color, bool active) {
    SceneObject& object = Block(parent, name, box, color, active);
    Image& image = *object.GetComponent<Image>();
    const Theme& theme = ThemeOf(parent);
    image.shape = shape;
    image.outline = theme.colours.icon_outline;
    image.outline_width = theme.look.icon_outline;
    return object;
}

SceneObject& Coin(SceneObject& parent, const std::string& name, const Box& box, bool active) {
    const Theme& theme = ThemeOf(parent);
    SceneObject& object = Block(parent, name, box, theme.colours.coin, active);
    // The rim gets only a colour here; its width stays at the Image's own default, unlike an
    // Icon's, which the theme sets.
    Image& image = *object.GetComponent<Image>();
    image.shape = Image::Shape::Coin;
    image.shade = theme.colours.coin_shade;
    image.outline = theme.colours.coin_rim;
    return object;
}

SceneObject& VideoBadge(SceneObject& button, Vec2 button_size) {
    const Theme& theme = ThemeOf(button);
    const float side = theme.look.badge_icon;
    // The badge's middle lies on the button's top edge, 15% of its side in from the left edge. For
    // a button of 300 by 90 and a badge of 80 that is {-138, 45}, so about half the badge stands
    // out above the button.
    const Vec2 at{-button_size.x / 2 + side * 0.15f, button_size.y / 2};
    SceneObject& badge =
        Block(button, "video_badge", {{0.5f, 0.5f}, at, {side, side}}, theme.colours.video_badge);
    Image& plate = *badge.GetComponent<Image>();
    plate.shape = Image::Shape::Circle;
    plate.outline = theme.colours.icon;
    plate.outline_width = theme.look.icon_outline;
    Icon(badge, "video_mark", {{0.5f, 0.5f}, {}, {side * 0.7f, side * 0.7f}}, Image::Shape::Video,
         theme.colours.icon);
    return badge;
}

}  // namespace mf::screen_kit
