// The end-of-level screen: a dimmed backdrop over the level, the outcome, the level's coins,
// the bonus bar and the next button. Its numbers are this screen's own layout in canvas units
// (1080 x 1920 reference), kept here so that the screen is one file of the scene.
#include <functional>
#include <string>

#include "board/level_control.h"
#include "platform/animator.h"
#include "platform/image.h"
#include "platform/layer_names.h"
#include "platform/rect_transform.h"
#include "platform/scene_object.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scene/scene_parts.h"
#include "scene/screen_kit.h"
#include "scene/theme.h"
#include "screens/bonus_rw.h"
#include "screens/button_effect_logic.h"
#include "screens/win_popup.h"

namespace mf {
namespace {

using screen_kit::ThemeOf;

// The bar's zones from left to right: the middle pays most.
constexpr int32_t kZoneValues[] = {2, 3, 5, 3, 2};
constexpr int32_t kStartNextY = -470;
constexpr int32_t kEndNextY = -200;
// The early loss's tip, above its button: in the middle of the panel, under the coins.
constexpr float kLoseTipY = 470;

// The base of Plate, Caption and Button. Positions are relative to the parent, so nested offsets
// add up: the bonus bar sits at -10 + 120 = 110 within the main panel. The active flag is applied
// before the caller adds its own components, so those of a hidden button join an object that is
// already inactive.
SceneObject& Element(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size,
                     bool active = true) {
    SceneObject& object = parent.world().CreateObject(name, &parent);
    object.set_layer(LayerNames::kUi);
    RectTransform& rect = object.AddComponent<RectTransform>();
    rect.anchored_position = position;
    rect.size_delta = size;
    object.SetActive(active);
    return object;
}

// A plain coloured rectangle that touches pass through, so a plate laid over a button would not
// block it.
SceneObject& Plate(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size,
                   Color color, bool active = true) {
    SceneObject& object = Element(parent, name, position, size, active);
    Image& image = object.AddComponent<Image>();
    image.color = color;
    image.raycast_target = false;
    return object;
}

// A caption; captions never catch touches.
Text& Caption(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size,
              const std::string& text, float font_size, Color color) {
    SceneObject& object = Element(parent, name, position, size);
    Text& caption = object.AddComponent<Text>();
    caption.set_text(text);
    caption.font_size = font_size;
    caption.color = color;
    caption.raycast_target = false;
    return caption;
}

Text& Caption(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size,
              const std::string& text, float font_size) {
    return Caption(parent, name, position, size, text, font_size, ThemeOf(parent).colours.text);
}

SceneObject& Button(SceneObject& parent, const std::string& name, Vec2 position, Vec2 size,
                    Color color, std::function<void()> on_click, bool active = true) {
    SceneObject& object = Element(parent, name, position, size, active);
    Image& image = object.AddComponent<Image>();
    image.color = color;
    screen_kit::LookOfButton(image);
    object.AddComponent<ButtonEffectLogic>().onClick.AddListener(std::move(on_click));
    return object;
}

// Wraps a WinPopup method as a click listener. It holds a Ref instead of a plain pointer and
// resolves it at each click, so a click that comes after the screen is gone does nothing.
std::function<void()> Call(WinPopup& screen, void (WinPopup::*operation)()) {
    Ref<WinPopup> target(screen);
    return [target, operation] {
        if (WinPopup* s = target.get()) (s->*operation)();
    };
}

// What the player sees of the pointer: a pin over the bar, its head above the zones, and a
// short stub under it, each reaching into the zone's edge and no further, so that the label
// of the zone the pointer is on stays legible.
void BuildPointerPins(SceneObject& pointer, float bar_height, Color color) {
    const Color outline = ThemeOf(pointer).colours.icon_outline;
    constexpr float kStem = 16;
    constexpr float kIntoBar = 12;
    constexpr float kTopStem = 34;
    constexpr float kBottomStem = 30;
    constexpr float kHead = 38;
    auto piece = [&](const char* name, float y, Vec2 size, Image::Shape shape) {
        Image& look = *Plate(pointer, name, {0, y}, size, color).GetComponent<Image>();
        look.shape = shape;
        look.corner_radius = kStem / 2;
        look.outline = outline;
        look.outline_width = 3;
    };
    const float edge = bar_height / 2;
    piece("pin_top", edge + kTopStem / 2 - kIntoBar, {kStem, kTopStem}, Image::Shape::Block);
    piece("pin_head", edge + kTopStem - kIntoBar + kHead / 2 - 6, {kHead, kHead},
          Image::Shape::Circle);
    piece("pin_bottom", -(edge + kBottomStem / 2 - kIntoBar), {kStem, kBottomStem},
          Image::Shape::Block);
}

// The bar with its zones, the sweeping pointer and the button that pays it.
void BuildBonus(SceneObject& main, WinPopup& screen) {
    const Theme& theme = ThemeOf(main);
    const Theme::Colours& colours = theme.colours;
    const float bar_width = theme.sizes.bonus_bar.x;
    const float bar_height = theme.sizes.bonus_bar.y;
    const Color zone_colors[] = {colours.bonus_zone_outer, colours.bonus_zone_inner,
                                 colours.bonus_zone_middle, colours.bonus_zone_inner,
                                 colours.bonus_zone_outer};
    static_assert(std::size(zone_colors) == std::size(kZoneValues));
    SceneObject& group = Element(main, "bonus", {0, -10}, {bar_width, 400});
    screen.bonus = group;
    SceneObject& bar = Element(group, "bonus_bar", {0, 120}, {bar_width, bar_height});
    BonusRW& bonus = bar.AddComponent<BonusRW>();
    screen.bonusrw = bonus;
    // The pointer's rectangle is its trigger; what shows of it stands clear of the labels.
    SceneObject& pointer = Element(bar, "arrow_bonus", {0, 0}, {20, bar_height + 50});
    BuildPointerPins(pointer, bar_height, colours.bonus_pointer);
    ArrowBonus& arrow = pointer.AddComponent<ArrowBonus>();
    BonusSweep& sweep = pointer.AddComponent<BonusSweep>();
    const float zone_width = bar_width / std::size(kZoneValues);
    sweep.from_x = -bar_width / 2 + 10;
    sweep.to_x = bar_width / 2 - 10;
    sweep.seconds = 1.2f;
    for (std::size_t i = 0; i < std::size(kZoneValues); ++i) {
        const float x = -bar_width / 2 + zone_width * (i + 0.5f);
        SceneObject& zone = Plate(bar, "zone_" + std::to_string(i), {x, 0},
                                  {zone_width - 6, bar_height}, zone_colors[i]);
        zone.set_tag(BoxRW::kTag);
        BoxRW& box = zone.AddComponent<BoxRW>();
        box.RW = kZoneValues[i];
        Caption(zone, "txt_zone", {}, {zone_width, bar_height}, "x" + std::to_string(box.RW),
                theme.font_sizes.bonus_zone);
        arrow.zones.emplace_back(box);
    }
    // Drawn over the zones it sweeps.
    pointer.SetSiblingIndex(bar.child_count() - 1);
    bonus.arrow = arrow;

    SceneObject& button = Button(group, "btn_bonus_coin", {0, -70}, {600, 170},
                                 colours.button_bonus, Call(screen, &WinPopup::GetBonus));
    screen.btn_bonus_coin = *button.GetComponent<RectTransform>();
    Caption(button, "txt_bonus_label", {0, 45}, {600, 50}, "WATCH VIDEO FOR",
            theme.font_sizes.bonus_label);
    bonus.txtBonus.emplace_back(
        Caption(button, "txt_bonus", {0, -25}, {600, 80}, "0", theme.font_sizes.bonus_amount));
    const float coin = theme.look.coin_icon;
    screen_kit::Coin(button, "coin_bonus", {{0.5f, 0.5f}, {-130, -25}, {coin, coin}});
    screen_kit::VideoBadge(button, {600, 170});
}

void BuildNextButtons(SceneObject& main, WinPopup& screen) {
    const Theme& theme = ThemeOf(main);
    SceneObject& next = Button(main, "btn_next", {0, static_cast<float>(kStartNextY)}, {460, 130},
                               theme.colours.button_go, Call(screen, &WinPopup::Next));
    screen.btn_next = *next.GetComponent<RectTransform>();
    screen.txt_continue =
        Caption(next, "txt_continue", {-20, 0}, {400, 110}, "Next", theme.font_sizes.end_button);
    screen.i_next =
        Caption(next, "i_next", {170, 0}, {60, 110}, ">", theme.font_sizes.next_arrow).object();
    screen.next_caption_win = "Next";
    screen.next_caption_lose = "Try again";
    screen.start_next_y = kStartNextY;
    screen.end_next_y = kEndNextY;

    // After an early loss: the same level again, at once, where the next button stands, and
    // in the room the bonus leaves, how to come back stronger. The tip goes with the button,
    // the one thing the screen shows only then; it takes no touch.
    SceneObject& again =
        Button(main, "btn_next_lose_lv3", {0, static_cast<float>(kStartNextY)}, {460, 130},
               theme.colours.button_alt, Call(screen, &WinPopup::Next), false);
    screen.btn_next_lose_lv3 = *again.GetComponent<RectTransform>();
    Caption(again, "txt_try_again", {}, {440, 110}, "Try again", theme.font_sizes.end_button);
    SceneObject& tip = Plate(again, "lose_tip", {0, kLoseTipY}, {780, 460}, theme.colours.row);
    Caption(tip, "txt_tip_title", {0, 160}, {740, 80}, "TIP", theme.font_sizes.big_bonus,
            theme.colours.title);
    const char* lines[] = {"Buy units in the shop,", "drag two equal units together",
                           "to merge them into a stronger one"};
    for (int i = 0; i < 3; ++i)
        Caption(tip, "txt_tip_" + std::to_string(i), {0, 60.0f - i * 80}, {740, 70}, lines[i],
                theme.font_sizes.hint);
}

void BuildHeader(SceneObject& main, WinPopup& screen) {
    const Theme& theme = ThemeOf(main);
    const Theme::FontSizes& fonts = theme.font_sizes;
    Text& won = Caption(main, "win_obj", {0, 500}, {860, 160}, "VICTORY!", fonts.outcome,
                        theme.colours.title);
    Text& lost = Caption(main, "lose_obj", {0, 500}, {860, 160}, "DEFEAT", fonts.outcome,
                         theme.colours.defeat_title);
    screen.win_obj = won.object();
    screen.lose_obj = lost.object();
    screen.win_titles.emplace_back(won.object());
    screen_kit::Coin(main, "coin_icon", {{0.5f, 0.5f}, {-210, 340}, {96, 96}});
    screen.txt_coin_levels.emplace_back(
        Caption(main, "txt_coin_level", {40, 340}, {420, 120}, "+0", fonts.coin_amount));
    screen.bonus_x10_coin = Caption(main, "bonus_x10_coin", {0, 230}, {700, 70}, "BIG BONUS LEVEL",
                                    fonts.big_bonus, theme.colours.title)
                                .object();
    screen.bonus_x10_coin->SetActive(false);
}

}  // namespace

void BuildEndScreens(World& world, SceneObject& canvas, LevelControl& level) {
    World::BuildScope scope(world);
    SceneObject& root = world.CreateObject("WinPopup", &canvas);
    root.set_layer(LayerNames::kUi);
    root.AddComponent<RectTransform>().Stretch();
    // The backdrop takes every touch, so that the board under the screen stays still.
    const Theme& theme = ThemeOf(canvas);
    root.AddComponent<Image>().color = theme.colours.dim;
    WinPopup& screen = root.AddComponent<WinPopup>();
    screen.level = level.tally();
    Animator& fade = root.AddComponent<Animator>();
    fade.clips.push_back({.name = "endlevel_in", .length = 0.5f});
    screen.endlevel_fade = fade;

    SceneObject& main = Plate(root, "main", {0, 80}, {940, 1300}, theme.colours.end_panel);
    screen_kit::LookOfPanel(*main.GetComponent<Image>());
    screen.main = main;
    BuildHeader(main, screen);
    BuildBonus(main, screen);
    BuildNextButtons(main, screen);
    root.SetActive(false);
    level.win_popup = screen;
}

}  // namespace mf
