// The progress screens (the new tier, the unit catalogue, a new map) and the rating prompt,
// with the catalogue button that opens the catalogue.
#include <functional>
#include <string>
#include <vector>

#include "board/level.h"
#include "board/level_control.h"
#include "data/evolution.h"
#include "platform/animator.h"
#include "platform/image.h"
#include "platform/layer_names.h"
#include "platform/model_view.h"
#include "platform/rect_transform.h"
#include "platform/scene_object.h"
#include "platform/services.h"
#include "platform/text.h"
#include "platform/world.h"
#include "scene/scene_content.h"
#include "scene/scene_parts.h"
#include "scene/screen_kit.h"
#include "scene/unit_pictures.h"
#include "screens/button_effect_logic.h"
#include "screens/dictionary_popup.h"
#include "screens/new_level_popup.h"
#include "screens/new_map_popup.h"
#include "screens/rating_popup.h"
#include "screens/ui_controller.h"

namespace mf {
namespace {

using screen_kit::Block;
using screen_kit::Box;
using screen_kit::Caption;
using screen_kit::Element;
using screen_kit::Press;
using screen_kit::ThemeOf;

// A click that reaches the screen only while it is still there.
template <class Screen>
std::function<void()> On(Screen& screen, std::function<void(Screen&)> action) {
    // The handler keeps a Ref and asks it at each click, since a captured reference would dangle
    // once the screen is destroyed.
    Ref<Screen> target(screen);
    return [target, action = std::move(action)] {
        if (Screen* s = target.get()) action(*s);
    };
}

// The screen's root covers the whole canvas with a dim that catches every touch, so that
// nothing under an open screen reacts; the panel in its middle is what pops.
template <class Screen>
Screen& Frame(SceneObject& canvas, const std::string& name, Vec2 panel_size,
              const std::string& title) {
    const Theme& theme = ThemeOf(canvas);
    SceneObject& root = Element(canvas, name, {{0.5f, 0.5f}, {}, theme.sizes.screen_cover});
    Image& dim = root.AddComponent<Image>();
    dim.color = theme.colours.dim;
    // The screen component sits on the root, beside the dim, so switching screen.object() off
    // hides the dim and the panel together.
    Screen& screen = root.AddComponent<Screen>();
    SceneObject& panel =
        Block(root, "main", {{0.5f, 0.5f}, {}, panel_size}, theme.colours.panel, true, true);
    // The contents builders dereference screen.main without a check, so it has to be set here,
    // before any of them can run.
    screen.main = panel;
    screen_kit::LookOfPanel(*panel.GetComponent<Image>());
    screen_kit::TitleBand(panel, panel_size);
    // Hangs from the panel's top edge and leaves 30 free on each side: a panel 860 wide gets a
    // title box of 800.
    Caption(panel, "txt_title_" + name, {{0.5f, 1}, {0, -70}, {panel_size.x - 60, 90}}, title,
            theme.font_sizes.screen_title, theme.colours.title);
    return screen;
}

// The screen's contents under its panel, built at its first opening (Popup::build_later).
template <class Screen>
void BuildLater(Screen& screen, std::function<void(Screen&, const SceneContent&)> build) {
    // Only the build function is stored. The theme and the game data are looked up when the screen
    // first opens, so SceneContent must still be registered with the services then, not just while
    // the scene is being built. The cast relies on Popup handing over the same screen that holds
    // this callback.
    screen.build_later = [build = std::move(build)](Popup& popup) {
        auto& self = static_cast<Screen&>(popup);
        // `template` is required because the type of `self` depends on Screen; without it the
        // compiler would read the `<` after Get as a comparison.
        build(self, self.world().services().template Get<SceneContent>());
    };
}

// A tier's picture: the unit itself turning on a stage in the kind's colour, its kind's name
// under it and its tier number in the corner.
SceneObject& TierPicture(SceneObject& parent, const std::string& name, const Box& box, bool human,
                         int tier, bool active) {
    const Theme& theme = ThemeOf(parent);
    const Color kind_colour = human ? theme.colours.human : theme.colours.animal;
    SceneObject& picture = Block(parent, name, box, theme.colours.model_stage, active);
    // The model is 40 shorter than the box and raised by 20, so it reaches the top edge and leaves
    // a strip of 40 at the bottom for the kind's name: in a box 460 high it is 420 high.
    unit_pictures::Unit(picture, "model", {{0.5f, 0.5f}, {0, 20}, {box.size.x, box.size.y - 40}},
                        true, human ? animal_type::human : animal_type::animal, tier);
    const std::string kind = human ? "ARCHER" : "ANIMAL";
    Caption(picture, "kind", {{0.5f, 0}, {0, 34}, {box.size.x, 60}}, kind,
            theme.font_sizes.tier_kind);
    // With half its size being 44, an offset of 56 keeps the badge 12 clear of the top and left
    // edges.
    SceneObject& badge = Block(picture, "badge", {{0, 1}, {56, -56}, {88, 88}}, kind_colour);
    // Tiers count from 0 in the code and from 1 on the screen, so tier 0 reads "1".
    Caption(badge, "tier", {{0.5f, 0.5f}, {}, {88, 88}}, std::to_string(tier + 1),
            theme.font_sizes.table_badge);
    return picture;
}

// Its 24 tier pictures are built at its first opening.
void NewLevelContents(NewLevelPopup& screen, const SceneContent& content) {
    SceneObject& panel = *screen.main;
    const Theme& theme = content.theme;
    // Tiers rise in the outer loop and each pass adds one picture to `humans` and one to
    // `animals`, so in both lists the index is the tier. Swapping the loops would keep that, but
    // skipping a tier would shift every later picture.
    for (int tier = 0; tier < kEvolutionCount; ++tier)
        for (const bool human : {false, true}) {
            const std::string name =
                (human ? "new_human_e" : "new_animal_e") + std::to_string(tier + 1);
            // All the pictures share one place on the panel and start inactive; the lists let the
            // screen switch on the one it needs. Two active at once would be drawn on top of each
            // other.
            SceneObject& picture =
                TierPicture(panel, name, {{0.5f, 0.5f}, {0, 175}, {460, 460}}, human, tier, false);
            (human ? screen.humans : screen.animals).emplace_back(picture);
        }
    const Theme::FontSizes& fonts = theme.font_sizes;
    Caption(panel, "txt_damage_label", {{0.5f, 0.5f}, {-200, -100}, {320, 60}}, "DAMAGE",
            fonts.stat_label);
    Caption(panel, "txt_hp_label", {{0.5f, 0.5f}, {200, -100}, {320, 60}}, "HEALTH",
            fonts.stat_label);
    // The two values start as "0" and are stored on the screen, so that they can be filled in for
    // the tier being shown.
    screen.txt_damage = Caption(panel, "txt_damage", {{0.5f, 0.5f}, {-200, -180}, {320, 90}}, "0",
                                fonts.stat_value, theme.colours.damage);
    screen.txt_hp = Caption(panel, "txt_hp", {{0.5f, 0.5f}, {200, -180}, {320, 90}}, "0",
                            fonts.stat_value, theme.colours.health);
    const float icon = theme.look.button_icon;
    // Each icon stands 130 left of the middle of its label: -200 - 130 = -330 for the sword and
    // 200 - 130 = 70 for the heart. Move a label and its icon has to move with it.
    screen_kit::Icon(panel, "icon_damage", {{0.5f, 0.5f}, {-330, -100}, {icon, icon}},
                     Image::Shape::Sword, theme.colours.icon);
    screen_kit::Icon(panel, "icon_hp", {{0.5f, 0.5f}, {70, -100}, {icon, icon}},
                     Image::Shape::Heart, theme.colours.health);
    Press(panel, "btn_new_level_ok", {{0.5f, 0}, {0, 110}, {360, 120}}, theme.colours.button_go,
          "OK", On<NewLevelPopup>(screen, [](NewLevelPopup& s) { s.Hide(); }));
}

void BuildNewLevel(SceneObject& canvas, const SceneContent& content, UIController& controller,
                   LevelControl& level) {
    auto& screen = Frame<NewLevelPopup>(canvas, "new_level_popup", {860, 1080}, "NEW UNIT!");
    // This is a pointer into the shared content, not a copy, so the content must outlive the
    // screen.
    screen.AnimalLevelData = &content.game.stats;
    BuildLater<NewLevelPopup>(screen, NewLevelContents);
    // The screen starts hidden, with only its frame made; the tier pictures wait for the first
    // opening.
    screen.object().SetActive(false);
    // Both the controller and the level control refer to this one screen, so replacing it means
    // setting both.
    controller.NewLevelPopup = screen;
    level.new_level_popup = screen;
}

// One tab page: a row per tier with its number, the unit turning beside it, its damage and
// health, and a lock cover when `locks` is given (the unit then shows as a dark shape over
// the cover).
SceneObject& CataloguePage(SceneObject& panel, const std::string& side, Color color,
                           std::vector<Ref<Text>>& hps, std::vector<Ref<Text>>& damages,
                           std::vector<Ref<SceneObject>>* locks,
                           std::vector<Ref<ModelView>>& models, bool player_side, animal_type kind,
                           bool active) {
    const Theme& theme = ThemeOf(panel);
    const Theme::Colours& colours = theme.colours;
    const Theme::FontSizes& fonts = theme.font_sizes;
    // The three pages take the same place on the panel, so at most one should be active at a time;
    // `active` picks the one that shows first.
    SceneObject& page = Element(panel, side, {{0.5f, 0.5f}, {0, -60}, {900, 1100}}, active);
    // The headings stand over the cells of the rows below: -300 for the tier badge, 0 for the
    // damage and 280 for the health. Change an offset here and in the row together.
    Caption(page, "head_tier_" + side, {{0.5f, 1}, {-300, -30}, {200, 50}}, "TIER",
            fonts.table_head);
    Caption(page, "head_damage_" + side, {{0.5f, 1}, {0, -30}, {260, 50}}, "DAMAGE",
            fonts.table_head, colours.damage);
    Caption(page, "head_hp_" + side, {{0.5f, 1}, {280, -30}, {260, 50}}, "HEALTH", fonts.table_head,
            colours.health);
    const float icon = theme.look.button_icon * 0.75f;
    screen_kit::Icon(page, "icon_damage_" + side, {{0.5f, 1}, {-110, -30}, {icon, icon}},
                     Image::Shape::Sword, colours.icon);
    screen_kit::Icon(page, "icon_hp_" + side, {{0.5f, 1}, {175, -30}, {icon, icon}},
                     Image::Shape::Heart, colours.health);
    for (int tier = 0; tier < kEvolutionCount; ++tier) {
        // Names and labels count from 1, while the lists filled below count from 0: damages[0] on
        // the animal page is the text "animal_damage_e1".
        const std::string n = std::to_string(tier + 1);
        // Rows are 90 apart and 80 high, which leaves 10 between neighbours: tier 0 lies at -100
        // and tier 3 at -370. Odd tiers get a fully transparent colour, so the rows look striped,
        // yet they still carry an Image for the styling call that follows.
        SceneObject& row =
            Block(page, side + "_row_e" + n,
                  {{0.5f, 1}, {0, -100.0f - 90.0f * static_cast<float>(tier)}, {880, 80}},
                  tier % 2 == 0 ? colours.row : Color{0, 0, 0, 0});
        screen_kit::LookOfRow(*row.GetComponent<Image>());
        SceneObject& badge =
            Block(row, side + "_badge_e" + n, {{0.5f, 0.5f}, {-300, 0}, {70, 70}}, color);
        Image& disc = *badge.GetComponent<Image>();
        disc.shape = Image::Shape::Circle;
        disc.outline = colours.button_frame;
        disc.outline_width = theme.look.button_outline;
        Caption(badge, "tier", {{0.5f, 0.5f}, {}, {70, 70}}, n, fonts.table_badge);
        // One text per tier is added, in tier order, so the index in `damages`, and in `hps`
        // below, is the tier.
        damages.emplace_back(Caption(row, side + "_damage_e" + n, {{0.5f, 0.5f}, {0, 0}, {260, 70}},
                                     "0", fonts.table_value));
        hps.emplace_back(Caption(row, side + "_hp_e" + n, {{0.5f, 0.5f}, {280, 0}, {260, 70}}, "0",
                                 fonts.table_value));
        // A null `locks` means a page whose tiers are never covered, as for the enemies.
        if (locks != nullptr) {
            // The cover has the full size of the row and is made after the damage and health
            // texts, so it hides them while the tier is locked.
            SceneObject& lock =
                Block(row, side + "_lock_e" + n, {{0.5f, 0.5f}, {}, {880, 80}}, colours.lock);
            screen_kit::LookOfRow(*lock.GetComponent<Image>());
            Caption(lock, "txt_lock", {{0.5f, 0.5f}, {}, {880, 80}}, "TIER " + n + "  LOCKED",
                    fonts.table_lock, colours.lock_text);
            // The lock stands right of the caption; the tier's silhouette keeps the left.
            const float side_of_lock = theme.look.button_icon;
            screen_kit::Icon(lock, "icon_lock",
                             {{0.5f, 0.5f}, {300, 0}, {side_of_lock, side_of_lock}},
                             Image::Shape::Lock, colours.lock_text);
            locks->emplace_back(lock);
        }
        // Made after the lock so that it comes later among the row's children and shows over the
        // cover; made earlier, it would disappear behind it.
        ModelView& model =
            unit_pictures::Unit(row, side + "_model_e" + n, {{0.5f, 0.5f}, {-185, 0}, {130, 84}},
                                player_side, kind, tier);
        // Dark, yet a shade off the lock's cover so that the shape still reads.
        model.silhouette_color = colours.silhouette;
        model.fill = 1;
        // Rows turn out of step, so that the column never reads as one stiff picture.
        model.yaw = -40.0f + 23.0f * static_cast<float>(tier);
        // With the same speed in all rows, the 23 between the starting angles of neighbours lasts
        // while they turn: tier 0 starts at -40, tier 1 at -17 and tier 4 at 52.
        model.turn_speed = 40;
        models.emplace_back(model);
    }
    return page;
}

// Its tabs and their 36 rows are built at its first opening.
void CatalogueContents(DictionaryPopup& screen, const SceneContent& content) {
    SceneObject& panel = *screen.main;
    const Theme::Colours& colours = content.theme.colours;
    // A tab is described by pointers to members: the method that its click calls and the field
    // that receives its shade. One loop can then build all three without a branch per tab.
    struct Tab {
        const char* name;
        const char* label;
        Color color;
        void (DictionaryPopup::*select)();
        Ref<SceneObject> DictionaryPopup::*shade;
    };
    const Tab tabs[] = {
        {"tab_animal", "ANIMALS", colours.animal, &DictionaryPopup::ShowAnimal,
         &DictionaryPopup::img_active_animal},
        {"tab_human", "ARCHERS", colours.human, &DictionaryPopup::ShowHuman,
         &DictionaryPopup::img_active_human},
        {"tab_enemy", "ENEMIES", colours.enemy, &DictionaryPopup::ShowEnemy,
         &DictionaryPopup::img_active_enemy},
    };
    // The count has to match the rows of `tabs`; a new tab also needs room, as the positions below
    // are worked out for three.
    for (int i = 0; i < 3; ++i) {
        const Tab& tab = tabs[i];
        // The tabs stand at -300, 0 and 300 and are 280 wide, which leaves 20 between them.
        const Box box{{0.5f, 1}, {-300.0f + 300.0f * static_cast<float>(i), -190}, {280, 90}};
        // The click copies the method pointer out of the table, because `tabs` is a local array
        // that is gone by the time anyone clicks.
        SceneObject& button =
            Press(panel, tab.name, box, tab.color, tab.label,
                  On<DictionaryPopup>(
                      screen, [select = tab.select](DictionaryPopup& s) { (s.*select)(); }));
        // `tab.name + 4` skips the four characters of "tab_", so "tab_animal" gives
        // "img_active_animal"; every name in the table needs that prefix. The shade starts on all
        // tabs but the first, which must agree with the page that is built active below.
        screen.*tab.shade = Block(button, "img_active_" + std::string(tab.name + 4),
                                  {{0.5f, 0.5f}, {}, box.size}, colours.tab_off, i != 0);
        (*(screen.*tab.shade)).GetComponent<Image>()->corner_radius =
            content.theme.look.button_radius;
    }
    // The animal page alone is built active, to match the first tab, which starts without its
    // shade.
    screen.animal =
        CataloguePage(panel, "animal", colours.animal, screen.animal_hps, screen.animal_damages,
                      &screen.animal_locks, screen.animal_models, true, animal_type::animal, true);
    screen.human =
        CataloguePage(panel, "human", colours.human, screen.human_hps, screen.human_damages,
                      &screen.human_locks, screen.human_models, true, animal_type::human, false);
    // The enemies' rows list the archers' numbers, tier for tier: their archers are shown.
    screen.enemy =
        CataloguePage(panel, "enemy", colours.enemy, screen.enemy_hps, screen.enemy_damages,
                      nullptr, screen.enemy_models, false, animal_type::human, false);
    Press(panel, "btn_dictionary_close", {{0.5f, 0}, {0, 90}, {360, 110}}, colours.button_go,
          "CLOSE", On<DictionaryPopup>(screen, [](DictionaryPopup& s) { s.Hide(); }));
}

void BuildCatalogue(SceneObject& canvas, const SceneContent& content, UIController& controller) {
    auto& screen = Frame<DictionaryPopup>(canvas, "dictionary_popup", {980, 1640}, "UNITS");
    // As for the new-unit screen, this points into the shared content, which has to stay alive as
    // long as the catalogue.
    screen.AnimalLevelData = &content.game.stats;
    BuildLater<DictionaryPopup>(screen, CatalogueContents);
    screen.object().SetActive(false);
    controller.DictionaryPopup = screen;
}

void BuildNewMap(SceneObject& canvas, UIController& controller, const LevelControl& level) {
    auto& screen = Frame<NewMapPopup>(canvas, "new_map_popup", {860, 900}, "NEW MAP!");
    // The number of maps is read now and copied into the builder, so maps added to the level
    // before the first opening get no picture. Without a level object the count is 0 and the
    // screen has just its title and its OK button.
    const std::size_t count = level.levelobj ? level.levelobj->maps.size() : 0;
    // A picture per map, built at the screen's first opening.
    BuildLater<NewMapPopup>(screen, [count](NewMapPopup& screen, const SceneContent& content) {
        // `screen` here is the builder's own parameter, not the outer variable of the same name;
        // the lambda captures nothing but the count.
        SceneObject& panel = *screen.main;
        const Theme& theme = content.theme;
        for (std::size_t i = 0; i < count; ++i) {
            // The green part runs through four steps and starts over: about 0.25, 0.42, 0.58 and
            // 0.75 for maps 0 to 3, then 0.25 again for map 4. The cast makes the division by 3 a
            // float one; in whole numbers the steps between would be lost.
            const float shade = 0.25f + 0.5f * static_cast<float>(i % 4) / 3.0f;
            // The pictures lie on top of each other and start inactive; the index in `maps` is the
            // map's index, while its name on the picture counts from 1.
            SceneObject& map =
                Block(panel, "map_" + std::to_string(i), {{0.5f, 0.5f}, {0, 40}, {640, 480}},
                      {0.2f, shade, 0.3f, 1}, false);
            Caption(map, "txt_map", {{0.5f, 0.5f}, {}, {640, 120}}, "MAP " + std::to_string(i + 1),
                    theme.font_sizes.map_name);
            screen.maps.emplace_back(map);
        }
        Press(panel, "btn_new_map_ok", {{0.5f, 0}, {0, 100}, {360, 110}}, theme.colours.button_go,
              "OK", On<NewMapPopup>(screen, [](NewMapPopup& s) { s.Hide(); }));
    });
    screen.object().SetActive(false);
    controller.NewMapPopup = screen;
}

// The stars and the buttons, built at the screen's first opening.
void RatingContents(RatingPopup& screen, const SceneContent& content) {
    SceneObject& panel = *screen.main;
    const Theme& theme = content.theme;
    const Theme::Colours& colours = theme.colours;
    const Theme::FontSizes& fonts = theme.font_sizes;
    Caption(panel, "txt_rate_ask", {{0.5f, 1}, {0, -180}, {820, 60}}, "Rate us with stars",
            fonts.rate_ask);
    constexpr int kStars = 5;
    for (int i = 0; i < kStars; ++i) {
        // A constant of its own for each pass, so that the click below copies the star's number, 1
        // to 5, and not a loop counter that has moved on.
        const int number = i + 1;
        // Steps of 160 put the five stars at -320, -160, 0, 160 and 320, centred on the panel,
        // with 20 between stars 140 wide.
        const Box box{{0.5f, 0.5f}, {-320.0f + 160.0f * static_cast<float>(i), 30}, {140, 140}};
        SceneObject& button =
            Press(panel, "star_" + std::to_string(number), box, colours.star_off, "",
                  On<RatingPopup>(screen, [number](RatingPopup& s) { s.SelectStar(number); }));
        // A star, dark until lit; its number stays as its text, no longer drawn.
        Image& off = *button.GetComponent<Image>();
        off.shape = Image::Shape::Star;
        off.shade = {0, 0, 0, 0};
        off.lip = 0;
        // The lit star has the size of the button, so it covers the dark one exactly once it is
        // switched on.
        SceneObject& filled = screen_kit::Icon(button, "star_on", {{0.5f, 0.5f}, {}, box.size},
                                               Image::Shape::Star, colours.star_on, false);
        filled.GetComponent<Image>()->shade = colours.coin_shade;
        Text& digit = Caption(button, "txt_star", {{0.5f, 0.5f}, {}, box.size},
                              std::to_string(number), fonts.star_number);
        // Caption puts a second Text under its own as the first child. Disabling a component does
        // not reach the children, so both are switched off; the next line dereferences that child
        // unchecked and so depends on Caption keeping it first.
        digit.set_enabled(false);
        digit.object().child(0).GetComponent<Text>()->set_enabled(false);
        // The list holds the lit stars, not the buttons, so stars[0] is what shows when star 1 is
        // lit.
        screen.stars.emplace_back(filled);
    }
    // Stands 120 below the fifth star, which is also at 320 across, so the hint points at the full
    // rating.
    SceneObject& hand = Block(panel, "hand", {{0.5f, 0.5f}, {320, -90}, {180, 60}}, colours.hint);
    hand.GetComponent<Image>()->corner_radius = theme.look.button_radius;
    Caption(hand, "txt_hand", {{0.5f, 0.5f}, {}, {180, 60}}, "TAP!", fonts.hint);
    screen.hand = hand;
    // RATE spans -10 to 310 and LATER -330 to -70, so 60 stays free between them; widening either
    // one eats into that gap.
    Press(panel, "btn_rate", {{0.5f, 0}, {150, 100}, {320, 110}}, colours.button_go, "RATE",
          On<RatingPopup>(screen, [](RatingPopup& s) { s.RateUs(); }));
    Press(panel, "btn_rate_close", {{0.5f, 0}, {-200, 100}, {260, 110}}, colours.button_later,
          "LATER", On<RatingPopup>(screen, [](RatingPopup& s) { s.Hide(); }));
}

void BuildRating(SceneObject& canvas, UIController& controller) {
    auto& screen = Frame<RatingPopup>(canvas, "rating_popup", {900, 820}, "ENJOYING THE GAME?");
    BuildLater<RatingPopup>(screen, RatingContents);
    screen.object().SetActive(false);
    controller.RatingPopup = screen;
}

// The catalogue button, under the coin panel's row on the left, with the nudge the new-tier
// screen plays on it when it closes.
void BuildCatalogueButton(SceneObject& canvas, UIController& controller) {
    // The click holds a Ref to the controller, so a button that outlives it does nothing instead
    // of calling a destroyed object.
    Ref<UIController> target(controller);
    const Theme& theme = ThemeOf(canvas);
    SceneObject& button = Press(canvas, "btn_dictionary", {{0, 1}, {180, -110}, {300, 90}},
                                theme.colours.button_alt, "UNITS", [target] {
                                    if (UIController* c = target.get()) c->ShowDictionary();
                                });
    // A book before the caption, which moves right to make room.
    button.child(0).GetComponent<RectTransform>()->anchored_position = {25, 0};
    const float icon = theme.look.button_icon;
    screen_kit::Icon(button, "icon_units", {{0.5f, 0.5f}, {-100, 4}, {icon, icon}},
                     Image::Shape::Book, theme.colours.icon);
    Animator& nudge = button.AddComponent<Animator>();
    // The clip takes its name from the constant in NewLevelPopup, so the name that screen plays
    // and the one registered here cannot drift apart.
    nudge.clips.push_back({.name = NewLevelPopup::kDictionaryHint,
                           .length = 0.6f,
                           .motion = ClipMotion::Jump,
                           .amplitude = 20});
    // The controller is given the Animator and not the button, as the nudge is what gets played.
    controller.btn_dictionary = nudge;
}

}  // namespace

void BuildProgressScreens(SceneObject& canvas, UIController& controller, LevelControl& level) {
    // SceneContent has to be registered with the services before this call. The level's object
    // should be in place as well, because the new-map screen counts its maps during the build.
    const SceneContent& content = canvas.world().services().Get<SceneContent>();
    // The button comes first so that the screens, added later to the same canvas, lie over it and
    // their dims catch its touches while one is open.
    BuildCatalogueButton(canvas, controller);
    BuildNewLevel(canvas, content, controller, level);
    BuildCatalogue(canvas, content, controller);
    BuildNewMap(canvas, controller, level);
    BuildRating(canvas, controller);
}

}  // namespace mf
