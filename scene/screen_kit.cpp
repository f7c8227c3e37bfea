#include "scene/screen_kit.h"

#include <utility>

#include "platform/image.h"
#include "platform/layer_names.h"
#include "platform/rect_transform.h"
#include "platform/scene_object.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scene/scene_content.h"
#include "screens/button_effect_logic.h"

namespace mf::screen_kit {

const Theme& ThemeOf(const SceneObject& object) {
    return object.world().services().Get<SceneContent>().theme;
}

SceneObject& Element(SceneObject& parent, const std::string& name, const Box& box, bool active) {
    SceneObject& object = parent.world().CreateObject(name, &parent);
    object.set_layer(LayerNames::kUi);
    RectTransform& rect = object.AddComponent<RectTransform>();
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
    object.AddComponent<ButtonEffectLogic>().onClick.AddListener(std::move(on_click));
    if (!label.empty())
        Caption(object, "txt_" + name, {{0.5f, 0.5f}, {}, box.size}, label,
                ThemeOf(parent).font_sizes.button_label);
    return object;
}

}  // namespace mf::screen_kit
