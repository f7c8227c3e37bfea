#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "board/level_control.h"
#include "data/enemy_data.h"
#include "data/evolution.h"
#include "data/game_content.h"
#include "data/level.h"
#include "data/level_data.h"
#include "feedback/noti_popup.h"
#include "feedback/save_notice.h"
#include "feedback/sound_control.h"
#include "platform/assert.h"
#include "platform/audio_source.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/layer_names.h"
#include "platform/model_view.h"
#include "platform/rect_transform.h"
#include "platform/scene_object.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scene/scene_content.h"
#include "scene/scene_parts.h"
#include "scene/screen_kit.h"
#include "scene/unit_pictures.h"
#include "screens/button_effect_logic.h"
#include "screens/panel_money.h"
#include "screens/popup.h"
#include "screens/ui_controller.h"

namespace mf {
namespace {

using screen_kit::ThemeOf;

constexpr int kSoundPlayers = 8;
constexpr int kStripDots = 4;
constexpr float kStripDotMargin = 8;

// Every element this file places from the layout. Start-up refuses a layout.json whose `ui`
// lacks one, so a new element goes here and into the file together.
constexpr std::string_view kInterfaceElements[] = {
    "txt_level",       "enemy_progress", "rect_pre_enemy",
    "rect_next_enemy", "level_check",    "new_map_progress",
    "start_ui",        "btn_start",      "shop",
    "buy_animal",      "notbuy_animal",  "buy_animal2",
    "buy_human",       "notbuy_human",   "buy_human2",
    "price_caption",   "bonus_icon",     "ad_offers",
    "buy_animal_ads",  "buy_human_ads",  "txt_all_positio_filled",
    "panel_money",     "noti_popup",     "btn_ally_in_battle",
};

// The clip of each effect of the sound player; the death clips follow their own pattern.
using ClipField = const AudioClip* SoundControl::*;
constexpr std::pair<ClipField, std::string_view> kEffectClips[] = {
    {&SoundControl::click, "click"},
    {&SoundControl::spawn, "spawn"},
    {&SoundControl::fireball, "fireball"},
    {&SoundControl::takedamage, "takedamage"},
    {&SoundControl::takedamage_bowing, "takedamage_bowing"},
    {&SoundControl::bowing, "bowing"},
    {&SoundControl::merge, "merge"},
    {&SoundControl::drop, "drop"},
    {&SoundControl::collect_coin, "collect_coin"},
    {&SoundControl::lose, "lose"},
    {&SoundControl::win, "win"},
    {&SoundControl::coin, "coin"},
    {&SoundControl::newlevel, "newlevel"},
    {&SoundControl::reward_click, "reward_click"},
    {&SoundControl::enemy_spawn, "enemy_spawn"},
    {&SoundControl::machine_destroy, "machine_destroy"},
};
constexpr std::string_view kHumanDiesClip = "human_dies";
constexpr std::string_view kMusicClip = "music";

std::string AnimalDiesClip(int tier) {
    return "animal_dies_e" + std::to_string(tier);
}

// The element's rectangle from the layout, for listed elements only.
const UiRect& Place(const Layout& layout, std::string_view name) {
    MF_ASSERT(std::find(std::begin(kInterfaceElements), std::end(kInterfaceElements), name) !=
                  std::end(kInterfaceElements),
              "list the element in kInterfaceElements (scene/level_interface.cpp) and give it an "
              "entry in content/layout.json's ui, so that start-up checks it is there");
    return layout.Rect(name);
}

// The layout's rectangle as the screens' builders take it.
screen_kit::Box BoxOf(const UiRect& rect) {
    return {rect.anchor, rect.position, rect.size};
}

SceneObject& UiObject(SceneObject& parent, const std::string& name, const UiRect& rect,
                      bool active = true) {
    return screen_kit::Element(parent, name, BoxOf(rect), active);
}

// A caption with its shadow as first child; captions never catch touches.
Text& UiText(SceneObject& parent, const std::string& name, const UiRect& rect,
             const std::string& text, float font_size) {
    return screen_kit::Caption(parent, name, BoxOf(rect), text, font_size);
}

// A text that nothing keeps a shadow for.
Text& PlainText(SceneObject& parent, const std::string& name, const UiRect& rect, float font_size) {
    Text& text = UiObject(parent, name, rect).AddComponent<Text>();
    text.set_text("0");
    text.font_size = font_size;
    text.color = ThemeOf(parent).colours.text;
    text.raycast_target = false;
    return text;
}

// The translucent plate under a group of texts that must read over the scene.
void AddPlate(SceneObject& object) {
    Image& plate = object.AddComponent<Image>();
    plate.color = ThemeOf(object).colours.coin_plate;
    plate.raycast_target = false;
    // A pill: its ends are half circles.
    plate.corner_radius = object.GetComponent<RectTransform>()->size_delta.y / 2;
}

SceneObject& UiImage(SceneObject& parent, const std::string& name, const UiRect& rect, Color color,
                     bool active = true) {
    SceneObject& object = UiObject(parent, name, rect, active);
    Image& image = object.AddComponent<Image>();
    image.color = color;
    image.raycast_target = false;
    return object;
}

SceneObject& UiButton(SceneObject& parent, const std::string& name, const UiRect& rect, Color color,
                      std::function<void()> on_click, bool active = true) {
    SceneObject& object = UiObject(parent, name, rect, active);
    Image& image = object.AddComponent<Image>();
    image.color = color;
    screen_kit::LookOfButton(image);
    ButtonEffectLogic& button = object.AddComponent<ButtonEffectLogic>();
    if (on_click) button.onClick.AddListener(std::move(on_click));
    return object;
}

// A click on a shop button reaches the controller of this scene only.
std::function<void()> Call(LevelControl& level, void (LevelControl::*operation)()) {
    Ref<LevelControl> target(level);
    return [target, operation] {
        if (LevelControl* l = target.get()) (l->*operation)();
    };
}

// What a shop button sells, over its price, and a coin before the price: a player reads at
// a glance which button buys which unit and that the number is coins.
void LabelShopButton(SceneObject& button, const Layout& layout, const std::string& kind,
                     const std::string& label, bool priced) {
    const Theme& theme = ThemeOf(button);
    const UiRect& price = Place(layout, "price_caption");
    const Vec2 size = button.GetComponent<RectTransform>()->size_delta;
    UiText(button, "label_" + kind, {{0.5f, 0.5f}, {0, size.y * 0.18f}, {size.x, 60}, {}}, label,
           theme.font_sizes.shop_label);
    const float coin = theme.look.coin_icon * 0.8f;
    if (priced)
        screen_kit::Coin(button, "coin_" + kind,
                         {{0.5f, 0.5f}, {price.position.x - 70, price.position.y}, {coin, coin}});
}

// One kind's buy, short-of-coins and bonus buttons, wired into that kind's side of the shop.
void BuildShopSide(SceneObject& shop, const Layout& layout, LevelControl& level,
                   animal_type side_kind) {
    const bool animal = side_kind == animal_type::animal;
    const std::string kind = animal ? "animal" : "human";
    const std::string label = animal ? "ANIMAL" : "ARCHER";
    void (LevelControl::*buy)() = animal ? &LevelControl::BuyAnimal : &LevelControl::BuyBow;
    void (LevelControl::*bonus)() = animal ? &LevelControl::BuyAnimal2 : &LevelControl::BuyBow2;
    const Theme& theme = ThemeOf(shop);
    const Theme::Colours& colours = theme.colours;
    const Theme::FontSizes& fonts = theme.font_sizes;

    // Every shop button starts hidden: the level's prices show the ones that apply when it
    // loads, a frame after the scene is built, and until then nothing may flash.
    SceneObject& buy_button = UiButton(shop, "buy_" + kind, Place(layout, "buy_" + kind),
                                       colours.button_go, Call(level, buy), false);
    Text& price =
        UiText(buy_button, "txt_" + kind, Place(layout, "price_caption"), "", fonts.price);
    LabelShopButton(buy_button, layout, kind, label, true);
    // The greyed button the shop shows when the coins fall short: its caption never changes.
    SceneObject& notbuy = UiButton(shop, "notbuy_" + kind, Place(layout, "notbuy_" + kind),
                                   colours.button_disabled, Call(level, buy), false);
    UiRect short_caption = Place(layout, "price_caption");
    short_caption.position.x = 0;
    short_caption.size.x = Place(layout, "notbuy_" + kind).size.x;
    Text& notbuy_price =
        UiText(notbuy, "txt_notbuy_" + kind, short_caption, "NEED COINS", fonts.need_coins);
    LabelShopButton(notbuy, layout, kind, label, false);
    SceneObject& bonus_button =
        UiButton(shop, "buy_" + kind + "2", Place(layout, "buy_" + kind + "2"),
                 colours.button_bonus, Call(level, bonus), false);
    Text& bonus_price = UiText(bonus_button, "txt_" + kind + "2", Place(layout, "price_caption"),
                               "", fonts.bonus_price);
    const float coin = theme.look.coin_icon * 0.6f;
    const UiRect& price_rect = Place(layout, "price_caption");
    screen_kit::Coin(
        bonus_button, "coin_" + kind + "2",
        {{0.5f, 0.5f}, {price_rect.position.x - 50, price_rect.position.y}, {coin, coin}});
    SceneObject& icon4 =
        UiImage(bonus_button, "i_" + kind + "4", Place(layout, "bonus_icon"), colours.tier_4_icon);
    SceneObject& icon7 = UiImage(bonus_button, "i_" + kind + "7", Place(layout, "bonus_icon"),
                                 colours.tier_7_icon, false);
    // The icons name the tier the bonus buys, on round badges.
    for (SceneObject* icon : {&icon4, &icon7}) {
        Image& disc = *icon->GetComponent<Image>();
        disc.shape = Image::Shape::Circle;
        disc.outline = colours.button_frame;
        disc.outline_width = theme.look.button_outline;
    }
    const UiRect badge{{0.5f, 0.5f}, {}, Place(layout, "bonus_icon").size, {}};
    UiText(icon4, "tier", badge, "4", fonts.bonus_tier);
    UiText(icon7, "tier", badge, "7", fonts.bonus_tier);

    ShopSide& side = level.shop.side(side_kind);
    side.buy = buy_button;
    side.notbuy = notbuy;
    side.bonus = bonus_button;
    side.txt_price = price;
    side.txt_notbuy = notbuy_price;
    side.txt_bonus = bonus_price;
    side.icon4 = icon4;
    side.icon7 = icon7;
}

// What the player may do while the units fight: call in one more animal for a video. Shown
// from the battle's start until it is decided.
void BuildBattleControls(SceneObject& canvas, const Layout& layout, LevelControl& level) {
    const Theme& theme = ThemeOf(canvas);
    level.btn_ally_in_battle =
        UiButton(canvas, "btn_ally_in_battle", Place(layout, "btn_ally_in_battle"),
                 theme.colours.button_alt, Call(level, &LevelControl::AddAllyInBattle));
    UiText(*level.btn_ally_in_battle, "txt_ally_in_battle",
           {{0.5f, 0.5f}, {}, Place(layout, "btn_ally_in_battle").size, {}}, "+1 ANIMAL",
           theme.font_sizes.battle_button);
    screen_kit::VideoBadge(*level.btn_ally_in_battle, Place(layout, "btn_ally_in_battle").size);
    level.btn_ally_in_battle->SetActive(false);
}

// The pre-battle panel: the start button first (the one control a new player sees), then
// the shop, the offers paid by a video and the full-board notice.
void BuildStartPanel(SceneObject& canvas, const Layout& layout, LevelControl& level) {
    const Theme& theme = ThemeOf(canvas);
    SceneObject& start_ui = UiObject(canvas, "start_ui", Place(layout, "start_ui"));
    level.start_ui = start_ui;
    level.btn_start = UiButton(start_ui, "btn_start", Place(layout, "btn_start"),
                               theme.colours.button_go, Call(level, &LevelControl::StartBattle));
    UiText(*level.btn_start, "txt_start", {{0.5f, 0.5f}, {}, Place(layout, "btn_start").size, {}},
           "FIGHT", theme.font_sizes.fight);

    SceneObject& shop = UiObject(start_ui, "shop", Place(layout, "shop"));
    for (const animal_type kind : {animal_type::animal, animal_type::human})
        BuildShopSide(shop, layout, level, kind);

    SceneObject& offers = UiObject(start_ui, "ad_offers", Place(layout, "ad_offers"));
    for (const bool animal : {true, false}) {
        const std::string name = animal ? "buy_animal_ads" : "buy_human_ads";
        SceneObject& offer = UiButton(
            offers, name, Place(layout, name), theme.colours.button_alt,
            Call(level, animal ? &LevelControl::BuyAnimalByAds : &LevelControl::BuyBowByAds),
            false);
        level.shop.side(animal ? animal_type::animal : animal_type::human).ads = offer;
        const Vec2 size = Place(layout, name).size;
        UiText(offer, "txt_" + name, {{0.5f, 0.5f}, {0, 0}, size, {}},
               animal ? "FREE ANIMAL" : "FREE ARCHER", theme.font_sizes.offer);
        screen_kit::VideoBadge(offer, size);
    }

    // With its shadow, so that it reads over a snowfield as well as over grass.
    Text& notice =
        UiText(start_ui, "txt_all_positio_filled", Place(layout, "txt_all_positio_filled"),
               "All positions are filled", theme.font_sizes.notice);
    notice.object().SetActive(false);
    level.txt_all_positio_filled = notice.object();
}

// The kind the campaign first fields at `tier` from level `from` (counted from 1) on: the
// enemy a strip icon stands for. Animals when no level fields it.
animal_type FirstKindOfTier(const GameContent& game, int from, int tier) {
    const std::vector<level>& levels = game.level_data.levels;
    for (std::size_t l = static_cast<std::size_t>(std::max(from - 1, 0)); l < levels.size(); ++l)
        for (const enemy_data& enemy : levels[l].enemies)
            if (static_cast<int>(enemy.evolution) == tier) return enemy.animal_type;
    return animal_type::animal;
}

// The enemy progress strip: one icon per new enemy type at each end, and the level dots.
void BuildProgressStrip(SceneObject& canvas, const Layout& layout, LevelControl& level) {
    const Theme& theme = ThemeOf(canvas);
    const Theme::Colours& colours = theme.colours;
    SceneObject& strip = UiObject(canvas, "enemy_progress", Place(layout, "enemy_progress"));
    SceneObject& pre = UiObject(strip, "rect_pre_enemy", Place(layout, "rect_pre_enemy"));
    SceneObject& next = UiObject(strip, "rect_next_enemy", Place(layout, "rect_next_enemy"));
    level.rect_pre_enemy = *pre.GetComponent<RectTransform>();
    level.rect_next_enemy = *next.GetComponent<RectTransform>();
    // Each icon is an enemy tier: the enemy itself turning on the enemies' red, its tier number
    // in a corner; the one met last at the left, the next new one at the right.
    // The level's loading sets the two ends' places for the stretch between them; each icon
    // stands outward of its end by half its size and a margin, so that the dots between
    // never cover it.
    const Vec2 size = Place(layout, "rect_pre_enemy").size;
    const float outward = size.x / 2 + kStripDotMargin;
    const UiRect pre_icon{{0.5f, 0.5f}, {-outward, 0}, size, {}};
    const UiRect next_icon{{0.5f, 0.5f}, {outward, 0}, size, {}};
    const UiRect corner{{1, 0}, {-size.x * 0.14f, size.y * 0.18f}, size * 0.45f, {}};
    const GameContent& game = canvas.world().services().Get<SceneContent>().game;
    for (std::size_t i = 0; i < level.level_new_enemy.size(); ++i) {
        const std::string n = std::to_string(i);
        const std::string tier = std::to_string(i + 1);
        const animal_type kind =
            FirstKindOfTier(game, level.level_new_enemy[i], static_cast<int>(i));
        auto make = [&](SceneObject& parent, const std::string& name,
                        const UiRect& place) -> SceneObject& {
            SceneObject& shown = UiImage(parent, name, place, colours.enemy_icon_back, false);
            unit_pictures::Unit(shown, "model", {{0.5f, 0.5f}, {}, size}, false, kind,
                                static_cast<int>(i))
                .fill = 1;
            UiText(shown, "tier", corner, tier, theme.font_sizes.enemy_tier);
            return shown;
        };
        SceneObject& shown = make(pre, "pre_enemy_" + n, pre_icon);
        SceneObject& coming = make(next, "next_enemy_" + n, next_icon);
        level.pre_enemies.emplace_back(shown);
        level.next_enemies.emplace_back(coming);
    }
    UiRect dot = Place(layout, "level_check");
    for (int j = 0; j < kStripDots; ++j) {
        // Shown by the level's loading, as many as its stretch of the strip has.
        SceneObject& d =
            UiImage(strip, "level_check_" + std::to_string(j), dot, colours.track, false);
        UiImage(d, "check", {{0.5f, 0.5f}, {}, dot.size * 0.7f, {}}, colours.level_check);
        level.level_checks.emplace_back(d);
        dot.position = dot.position + dot.step;
    }
    level.current_level_color = colours.level_check_current;

    // The road to the next map: a track with the new map's flag at its end.
    // Shown by the level's loading from the third level on.
    SceneObject& map =
        UiObject(canvas, "new_map_progress", Place(layout, "new_map_progress"), false);
    const Vec2 bar_size = Place(layout, "new_map_progress").size;
    SceneObject& bar = UiImage(map, "map_bar", {{0.5f, 0.5f}, {}, bar_size, {}}, colours.track);
    // The levels of this map already won fill the track from the left, under its caption.
    SceneObject& fill =
        UiImage(bar, "map_fill", {{0.5f, 0.5f}, {}, bar_size, {}}, colours.level_check);
    level.map_fill = *fill.GetComponent<Image>();
    UiText(bar, "txt_map", {{0.5f, 0.5f}, {}, bar_size, {}}, "NEXT MAP", theme.font_sizes.next_map);
    Image& flag = *UiImage(map, "map_next", {{1, 0.5f}, {}, {48, 48}, {}}, colours.map_flag)
                       .GetComponent<Image>();
    flag.shape = Image::Shape::Flag;
    flag.outline = colours.icon_outline;
    flag.outline_width = theme.look.icon_outline;
    level.new_map_progress = map;
}

void BuildCoinPanel(SceneObject& canvas, const Layout& layout, LevelControl& level) {
    SceneObject& panel = UiObject(canvas, "panel_money", Place(layout, "panel_money"));
    PanelMoney& money = panel.AddComponent<PanelMoney>();
    const Theme& theme = ThemeOf(canvas);
    const float side = theme.look.coin_icon * 1.25f;
    SceneObject& icon = screen_kit::Coin(panel, "Coin", {{0, 0.5f}, {40, 0}, {side, side}});
    money.Coin = icon;
    // The coins that fly to the panel are the same coin, a little smaller.
    const Image& coin_look = *icon.GetComponent<Image>();
    money.coin_template = {
        "coin_fly", [face = coin_look.color, shade = coin_look.shade, rim = coin_look.outline,
                     side](SceneObject& root) {
            root.set_layer(LayerNames::kUi);
            root.AddComponent<RectTransform>().size_delta = {side * 0.8f, side * 0.8f};
            Image& image = root.AddComponent<Image>();
            image.color = face;
            image.shape = Image::Shape::Coin;
            image.shade = shade;
            image.outline = rim;
            image.raycast_target = false;
        }};
    money.maxClone = 10;
    // Units of the scatter: about a coin and a half either way.
    money.distance = 0.9f;
    money.minDuration = 0.45f;
    money.maxDuration = 0.8f;
    // The player reads the balance as prices read ("5K"), beside the coin, on a dark plate
    // that keeps it legible over the sky. The plain digits are the count's memory, where
    // every count starts from: kept, written and never drawn, so no number shows twice.
    AddPlate(panel);
    money.txtCoinFake = PlainText(panel, "txtCoinFake", {{0.5f, 0.5f}, {40, 0}, {220, 70}, {}},
                                  theme.font_sizes.coins);
    money.txtCoin = PlainText(panel, "txtCoin", {{0.5f, 0.5f}, {40, 0}, {220, 26}, {}},
                              theme.font_sizes.coin_digits);
    money.txtCoin->object().SetActive(false);
    level.panel_money = money;
}

void BuildToast(SceneObject& canvas, const Layout& layout, LevelControl& level) {
    SceneObject& toast = UiObject(canvas, "noti_popup", Place(layout, "noti_popup"));
    NotiPopup& noti = toast.AddComponent<NotiPopup>();
    const Theme& theme = ThemeOf(canvas);
    noti.successColor = theme.colours.toast_success;
    noti.failColor = theme.colours.toast_fail;
    SceneObject& panel =
        UiImage(toast, "main", {{0.5f, 0.5f}, {}, Place(layout, "noti_popup").size, {}},
                theme.colours.toast);
    // A pill: a notice, not a panel.
    Image& plate = *panel.GetComponent<Image>();
    plate.corner_radius = Place(layout, "noti_popup").size.y / 2;
    plate.outline = theme.colours.icon_outline;
    plate.outline_width = 3;
    noti.main = *panel.GetComponent<RectTransform>();
    Text& text = UiText(panel, "txtNoti", {{0.5f, 0.5f}, {}, Place(layout, "noti_popup").size, {}},
                        "", theme.font_sizes.toast);
    noti.txtNoti = text;
    toast.SetActive(false);
    level.noti_popup = noti;
    canvas.AddComponent<SaveNotice>().noti_popup = noti;
}

// The interface's root, on an object of its own: a duplicate removes its object, never
// the canvas. Its fields are set before its start-up runs.
void BuildController(World& world, Canvas& canvas, LevelControl& level) {
    World::BuildScope scope(world);
    SceneObject& object = world.CreateObject("UIController");
    UIController& controller = object.AddComponent<UIController>();
    controller.canvas = canvas;
    controller.PanelMoney = *level.panel_money;
    controller.NotiPopup = *level.noti_popup;
    controller.WinPopup = level.win_popup;
    BuildRewardScreens(canvas.object(), controller, level);
    BuildProgressScreens(canvas.object(), controller, level);
    BuildSettingsScreen(canvas.object(), controller);
}

// Every screen draws above the level's interface and takes the touches there: a screen's
// dim covers the HUD buttons built after it as well. The screens keep their order among
// themselves (the rating prompt opens over the end-of-level screen), and the toast stays
// above them all, so that a notice is never hidden under a screen.
void StackScreensOnTop(SceneObject& canvas) {
    std::vector<SceneObject*> screens;
    SceneObject* toast = nullptr;
    for (SceneObject* child : canvas.children()) {
        if (child->GetComponent<Popup>()) screens.push_back(child);
        if (child->GetComponent<NotiPopup>()) toast = child;
    }
    for (SceneObject* screen : screens) screen->SetSiblingIndex(canvas.child_count() - 1);
    if (toast) toast->SetSiblingIndex(canvas.child_count() - 1);
}

}  // namespace

void BuildLevelInterface(World& world, const SceneContent& content, LevelControl& level) {
    const Layout& layout = content.layout;
    SceneObject& canvas_object = world.CreateObject("Canvas");
    canvas_object.set_layer(LayerNames::kUi);
    Canvas& canvas = canvas_object.AddComponent<Canvas>();
    canvas.reference_resolution = layout.reference_resolution;
    canvas.match_width_or_height = 1;
    canvas_object.AddComponent<RectTransform>();

    level.txt_level = UiText(canvas_object, "txt_level", Place(layout, "txt_level"), "",
                             content.theme.font_sizes.level_caption);
    BuildProgressStrip(canvas_object, layout, level);
    BuildStartPanel(canvas_object, layout, level);
    BuildBattleControls(canvas_object, layout, level);
    BuildEndScreens(world, canvas_object, level);
    BuildCoinPanel(canvas_object, layout, level);
    BuildToast(canvas_object, layout, level);
    BuildTutorial(world, canvas_object, layout, level);
    BuildController(world, canvas, level);
    StackScreensOnTop(canvas_object);
}

void BuildSoundControl(World& world, const SceneContent& content) {
    World::BuildScope scope(world);
    SceneObject& object = world.CreateObject("SoundControl");
    SoundControl& sound = object.AddComponent<SoundControl>();
    for (int i = 0; i < kSoundPlayers; ++i) {
        SceneObject& player = world.CreateObject("player_" + std::to_string(i), &object);
        sound.sound_sources.emplace_back(player.AddComponent<AudioSource>());
    }
    for (const auto& [field, name] : kEffectClips) sound.*field = content.Clip(name);
    for (int tier = 1; tier <= kEvolutionCount; ++tier)
        sound.animal_dies.push_back(content.Clip(AnimalDiesClip(tier)));
    sound.human_dies.push_back(content.Clip(kHumanDiesClip));
    sound.music = content.Music(kMusicClip);
}

std::span<const std::string_view> InterfaceElements() {
    return kInterfaceElements;
}

std::vector<std::string> PlayedClips() {
    std::vector<std::string> names;
    for (const auto& [field, name] : kEffectClips) names.emplace_back(name);
    for (int tier = 1; tier <= kEvolutionCount; ++tier) names.push_back(AnimalDiesClip(tier));
    names.emplace_back(kHumanDiesClip);
    return names;
}

std::vector<std::string> PlayedMusic() {
    return {std::string(kMusicClip)};
}

}  // namespace mf
