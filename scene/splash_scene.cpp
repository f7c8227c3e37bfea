#include <string>

#include "framework/scene_data.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/layer_names.h"
#include "platform/model_view.h"
#include "platform/rect_transform.h"
#include "platform/scene_object.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "scene/screen_kit.h"
#include "scene/unit_pictures.h"

namespace mf {
namespace {

using screen_kit::Box;

Canvas& ScreenCanvas(SceneObject& object, int sort_order) {
    object.set_layer(LayerNames::kUi);
    Canvas& canvas = object.AddComponent<Canvas>();
    canvas.reference_resolution =
        object.world().services().Get<SceneContent>().layout.reference_resolution;
    canvas.match_width_or_height = 1;
    canvas.sort_order = sort_order;
    object.AddComponent<RectTransform>();
    return canvas;
}

// The splash itself: the game's name on its colour, for as long as the scene lasts.
void BuildSplashScreen(World& world) {
    const Theme& theme = world.services().Get<SceneContent>().theme;
    SceneObject& canvas = world.CreateObject("SplashCanvas");
    ScreenCanvas(canvas, 0);
    SceneObject& background =
        screen_kit::Block(canvas, "background", Box{}, theme.colours.splash_background);
    // Past the screen's edges, so that its rounded corners are never seen.
    RectTransform& rect = *background.GetComponent<RectTransform>();
    rect.Stretch();
    rect.set_offset_min({-40, -40});
    rect.set_offset_max({40, 40});
    screen_kit::Caption(canvas, "txt_title", {{0.5f, 0.58f}, {}, {1000, 200}}, "MERGEFIELD",
                        theme.font_sizes.splash_title, theme.colours.splash_title);
    screen_kit::Caption(canvas, "txt_tagline", {{0.5f, 0.58f}, {0, -150}, {1000, 80}},
                        "merge  -  battle", theme.font_sizes.splash_tagline, theme.colours.text);
    // A few of the player's units, the middle one a tier above the others, turning together.
    struct Shown {
        animal_type kind;
        int tier;
        float x;
        float height;
    };
    const Shown shown[] = {{animal_type::animal, 4, -320, 420},
                           {animal_type::human, 7, 0, 540},
                           {animal_type::animal, 9, 320, 420}};
    for (const Shown& unit : shown) {
        ModelView& model = unit_pictures::Unit(
            canvas, "splash_unit_" + std::to_string(unit.tier + 1),
            {{0.5f, 0.36f}, {unit.x, unit.height * 0.5f - 300}, {340, unit.height}}, true,
            unit.kind, unit.tier);
        model.yaw = unit.x / 10;
        model.turn_speed = 25;
    }
}

// The loader, on a canvas of its own over the splash, since it stays across scene loads
// with its loading screen (shown only while a load runs).
void BuildLoader(World& world) {
    const Theme& theme = world.services().Get<SceneContent>().theme;
    SceneObject& root = world.CreateObject("SceneData");
    ScreenCanvas(root, 100);
    SceneObject& content = screen_kit::Block(root, "content", {{0.5f, 0.2f}, {}, {640, 110}},
                                             theme.colours.loading_plate, false);
    SceneObject& caption_object =
        screen_kit::Element(content, "txtLoading", {{0.5f, 0.5f}, {}, {640, 110}});
    Text& caption = caption_object.AddComponent<Text>();
    caption.font_size = theme.font_sizes.loading;
    caption.color = theme.colours.text;
    caption.raycast_target = false;
    SceneData& loader = root.AddComponent<SceneData>();
    loader.content = content;
    loader.txtLoading = caption;
}

}  // namespace

void BuildSplashScene(World& world) {
    // The loader of an earlier visit stays across loads, hidden and done; a new visit brings
    // its own, so that one is let go instead of a loader piling up per level played.
    for (SceneData* earlier : world.FindComponents<SceneData>(true)) earlier->object().Destroy();
    BuildSplashScreen(world);
    BuildLoader(world);
}

}  // namespace mf
