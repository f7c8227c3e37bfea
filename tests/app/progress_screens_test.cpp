// The new-tier screen after a merge, the unit catalogue with its locks, the map screen and the
// rating prompt, in the game scene on a profile file, driven through the input path.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/player_profile.h"
#include "engine/headless_host.h"
#include "engine/profile_store.h"
#include "platform/animator.h"
#include "scene/game_scene.h"
#include "screens/new_map_popup.h"
#include "screens/popup.h"
#include "screens/ui_controller.h"
#include "tests/board/headless_game.h"
#include "tests/support/scripted_launch.h"
#include "tests/support/temp_folder.h"
#include "tools/scenario/scenario_runner.h"

namespace mf {
namespace {

using Json = nlohmann::json;
using test::Animal;
using test::Human;

// Frames the pop of a screen takes, and one more: its buttons are then where they rest.
constexpr int kPopFrames = 13;

// The profile's folder, made before the launch opens its profile in it (bases are built in
// order).
struct ProgressFolder {
    test::TempFolder folder{"mf_progress"};
};

// The game on a profile file in a folder of its own, played by scripts in turn.
class ProgressGame : private ProgressFolder, public test::ScriptedLaunch {
public:
    // Bases are destroyed in the reverse order: the launch goes first, while the folder its
    // profile lies in still exists.
    ProgressGame() : ScriptedLaunch(folder.path(), "progress.txt") {}

    // Opens a screen of the controller, as the game's flow would, and lets it pop.
    void Open(Ref<Popup> UIController::*screen, const PopupData& data = {}) {
        // A failed ASSERT ends Open alone, not the test that called it. That test plays on without
        // the screen, so its later failures may only follow from the first one.
        UIController* controller = UIController::instace.get();
        ASSERT_NE(controller, nullptr);
        Popup* popup = (controller->*screen).get();
        ASSERT_NE(popup, nullptr) << "the scene gives the controller the screen";
        // Show takes the place of the click or event that would lead here in play, so a test can
        // open a screen without meeting its conditions. The frames after it matter: a click sent
        // before the pop ends could miss a button that is still moving.
        popup->Show(data);
        Play("frames " + std::to_string(kPopFrames) + "\n");
    }
    // A new PlayerProfile over the launch's store at each call: a test compares what was stored,
    // not what a screen shows.
    PlayerProfile profile() { return PlayerProfile(store()); }
};

// Matches a whole object name, neither a part of it nor a path: "human" is not found through
// "human_lock_e2". Objects that share a name cannot be told apart this way; the rating test looks
// for paths in ui.objects instead. The dump is const, so both keys must exist, as operator[] adds
// nothing to a const Json.
bool Visible(const Json& dump, const std::string& name) {
    const Json& visible = dump["ui"]["visible"];
    return std::find(visible.begin(), visible.end(), name) != visible.end();
}

// The script that sets up a board. Its store lines come before its frames, so the scene starts
// from them, and anything else a test wants stored has to go in front of the result. The
// serialized team must stay on one line, as a script command does. With level_unlock 2 the board
// is that of level 3.
std::string Board(const std::vector<team_position>& units, int animal_level, int human_level) {
    current_team team;
    team.positions = units;
    return "store int level_unlock 2\nstore string current_team " + TeamText::Serialize(team) +
           "\nstore int animal_level " + std::to_string(animal_level) + "\nstore int human_level " +
           std::to_string(human_level) + "\nframes 3\n";
}

// The levels are the highest tier reached and count from 1, while a unit's evolution in `team`
// counts from 0. When `opens` is false, the picture and both texts are empty and are not compared.
struct MergeCase {
    const char* name;
    std::vector<team_position> team;
    int animal_level, human_level;
    bool opens;
    const char* picture;  // shown on the screen when it opens
    const char* damage;
    const char* hp;
    int animal_after, human_after;
};

class NewTier : public ::testing::TestWithParam<MergeCase> {};

TEST_P(NewTier, OpensOnlyForATierNeverReachedAndShowsItsStats) {
    const MergeCase& c = GetParam();
    ProgressGame game;
    // Dragging the unit in cell 3 onto its equal in cell 2 merges them: two humans of evolution 2,
    // which are e3, become one e4. Two frames are enough for the screen to be listed as open,
    // though its pop is not over yet.
    game.Play(Board(c.team, c.animal_level, c.human_level) + "drag 3 2\nframes 2\n");
    const Json dump = game.Dump();
    EXPECT_EQ(dump["profile"]["animal_level"], c.animal_after);
    EXPECT_EQ(dump["profile"]["human_level"], c.human_after);
    // Json{"NewLevelPopup"} is an array of one string, so this holds only when the new-tier screen
    // is the single popup open, not when it is one of several.
    const bool open = dump["ui"]["popups"] == Json{"NewLevelPopup"};
    ASSERT_EQ(open, c.opens) << dump["ui"]["popups"];
    // The stored levels are checked for every case above; a case that opens nothing has no picture
    // or numbers to go on with.
    if (!c.opens) return;
    EXPECT_TRUE(Visible(dump, c.picture));
    int pictures = 0;
    // Both kinds are counted, by prefix: rfind with position 0 can match only at the start of the
    // name. A picture left on from another tier or from the other kind would bring the count to 2.
    for (const Json& name : dump["ui"]["visible"]) {
        const std::string n = name;
        if (n.rfind("new_animal_e", 0) == 0 || n.rfind("new_human_e", 0) == 0) ++pictures;
    }
    EXPECT_EQ(pictures, 1) << "only the reached tier's picture";
    EXPECT_EQ(dump["ui"]["texts"]["txt_damage"], c.damage);
    EXPECT_EQ(dump["ui"]["texts"]["txt_hp"], c.hp);
}

// The merged tier is weighed against the stored level. FirstAnimalE2: two e1 make an e2, 2 is
// above 1, so the screen opens and 2 is stored. AnimalTierAlreadyReached: 2 is not above 2, so
// nothing opens. HumanBelowTheHighest: an e4 with 6 stored opens nothing and leaves the 6, so a
// lower tier does not pull the level back.
INSTANTIATE_TEST_SUITE_P(
    Merges, NewTier,
    ::testing::Values(
        MergeCase{"FirstAnimalE2",
                  {Animal(0, 2), Animal(0, 3)},
                  1,
                  1,
                  true,
                  "new_animal_e2",
                  "1300",
                  "13K",
                  2,
                  1},
        MergeCase{"FirstHumanE4",
                  {Human(2, 2), Human(2, 3)},
                  1,
                  3,
                  true,
                  "new_human_e4",
                  "8K",  // 8,900 shown cut to thousands
                  "38K",
                  1,
                  4},
        MergeCase{"AnimalTierAlreadyReached",
                  {Animal(0, 2), Animal(0, 3)},
                  2,
                  1,
                  false,
                  "",
                  "",
                  "",
                  2,
                  1},
        MergeCase{
            "HumanBelowTheHighest", {Human(2, 2), Human(2, 3)}, 1, 6, false, "", "", "", 1, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// The same click on buy_animal is played under the open screen and again after it is closed. The
// second one buying a unit proves that the first failed because of the screen and not for want of
// coins.
TEST(NewTierScreen, ClosingItNudgesTheCatalogueButtonAndFreesTheBoard) {
    ProgressGame game;
    // The coins are stored ahead of Board's script, which already ends in frames. The pop is then
    // played to its end, so the click on the shop meets the screen at rest.
    game.Play("store int coin 1000\n" + Board({Animal(0, 2), Animal(0, 3)}, 1, 1) +
              "drag 3 2\nframes " + std::to_string(kPopFrames) + "\n");
    // While it is open the shop cannot be reached through it.
    game.Play("click buy_animal\n");
    // The merge made one unit of two; a second ally here would mean that the click went through.
    EXPECT_EQ(game.Dump()["level"]["allies"].size(), 1u);
    game.Play("click btn_new_level_ok\n");
    const Json dump = game.Dump();
    EXPECT_EQ(dump["ui"]["popups"], Json::array());
    const Animator* nudge = UIController::instace->btn_dictionary.get();
    ASSERT_NE(nudge, nullptr);
    ASSERT_NE(nudge->current(), nullptr);
    EXPECT_EQ(nudge->current()->name, "btn_dictionary");
    game.Play("click buy_animal\nframes 2\n");
    EXPECT_EQ(game.Dump()["level"]["allies"].size(), 2u);
}

// The lock cover of each tier shown, e1 first.
std::vector<bool> Locks(const Json& dump, const std::string& side) {
    // Each tier adds one flag, shown or not, so tier n stands at index n - 1 and the result can be
    // compared whole with LockedFrom.
    std::vector<bool> shown;
    for (int tier = 1; tier <= kEvolutionCount; ++tier)
        shown.push_back(Visible(dump, side + "_lock_e" + std::to_string(tier)));
    return shown;
}

// The tier passed in is the last one open, and the locks begin above it: LockedFrom(3) is false
// for e1 to e3 and true from e4 on.
std::vector<bool> LockedFrom(int first_locked) {
    std::vector<bool> locks;
    for (int tier = 1; tier <= kEvolutionCount; ++tier) locks.push_back(tier > first_locked);
    return locks;
}

// The two kinds have levels of their own: animal level 3 leaves e1 to e3 open on one page, while
// human level 1 leaves just e1 open on the other. Different levels make a page that reads the
// wrong one fail.
TEST(Catalogue, LocksTheTiersNotYetReachedOnEachPage) {
    ProgressGame game;
    game.Play(Board({Animal(0, 2)}, 3, 1) + "click btn_dictionary\nframes " +
              std::to_string(kPopFrames) + "\n");
    Json dump = game.Dump();
    ASSERT_EQ(dump["ui"]["popups"], Json{"DictionaryPopup"});
    EXPECT_EQ(Locks(dump, "animal"), LockedFrom(3));
    EXPECT_EQ(dump["ui"]["texts"]["animal_damage_e3"], "2900");
    EXPECT_EQ(dump["ui"]["texts"]["animal_hp_e2"], "13K");
    EXPECT_FALSE(Visible(dump, "human")) << "the scene starts on the animal tab";

    game.Play("click tab_human\n");
    dump = game.Dump();
    EXPECT_FALSE(Visible(dump, "animal"));
    EXPECT_EQ(Locks(dump, "human"), LockedFrom(1));
    EXPECT_EQ(dump["ui"]["texts"]["human_damage_e1"], "840");

    game.Play("click tab_enemy\n");
    dump = game.Dump();
    EXPECT_TRUE(Visible(dump, "enemy"));
    EXPECT_FALSE(Visible(dump, "human"));
    EXPECT_EQ(dump["ui"]["texts"]["enemy_damage_e2"], "1800") << "the archers' numbers";
    // With the enemy tab chosen, the img_active image of that tab is hidden and those of the other
    // two are shown, the reverse of what the name suggests.
    EXPECT_TRUE(Visible(dump, "img_active_animal"));
    EXPECT_TRUE(Visible(dump, "img_active_human"));
    EXPECT_FALSE(Visible(dump, "img_active_enemy"));
}

TEST(Catalogue, ATierReachedByAMergeIsOpenAtTheNextOpeningOnTheTabLastChosen) {
    ProgressGame game;
    const std::string pop = "frames " + std::to_string(kPopFrames) + "\n";
    // The human tab is chosen before the catalogue is closed, as the catalogue starts on the
    // animal tab and would otherwise not show whether a choice is kept.
    game.Play(Board({Human(0, 2), Human(0, 3)}, 1, 1) + "click btn_dictionary\n" + pop +
              "click tab_human\nclick btn_dictionary_close\n");
    // Each screen gets its pop before it is clicked: first the new-tier screen, which the merge
    // opens and which covers the board until it is closed, then the catalogue.
    game.Play("drag 3 2\n" + pop + "click btn_new_level_ok\nclick btn_dictionary\n" + pop);
    const Json dump = game.Dump();
    EXPECT_TRUE(Visible(dump, "human")) << "the tab chosen before stays";
    EXPECT_EQ(Locks(dump, "human"), LockedFrom(2));
    EXPECT_EQ(game.profile().human_level(), 2);
}

// The catalogue and the new-unit screen hold nothing under their panels but the title until
// they first open, whichever opens first; then they have what they show, once, however often
// they open again.
TEST(Catalogue, AndTheNewUnitScreenAreBuiltAtTheirFirstOpeningOnce) {
    ProgressGame game;
    game.Play(Board({Animal(0, 2), Animal(0, 3)}, 1, 1));
    // The pointer is used to the end of the test. That holds because no level is played here, and
    // so the scene is not reloaded under it.
    SceneObject* canvas = game.host().world().Find("Canvas");
    ASSERT_NE(canvas, nullptr);
    // The object main of both screens is there before they first open, so its children can be
    // counted at that point too.
    auto panel = [canvas](const char* screen) {
        return canvas->Find(std::string(screen) + "/main")->child_count();
    };
    // The counts are compared with one another and not with fixed numbers, so a change in what a
    // screen shows does not break the test.
    const std::size_t catalogue_before = panel("dictionary_popup");
    const std::size_t new_unit_before = panel("new_level_popup");
    EXPECT_EQ(canvas->Find("dictionary_popup/main/animal"), nullptr);
    EXPECT_EQ(canvas->Find("new_level_popup/main/new_animal_e2"), nullptr);
    EXPECT_FALSE(game.Dump()["ui"]["texts"].contains("animal_damage_e1"));

    const std::string pop = "frames " + std::to_string(kPopFrames) + "\n";
    // The merge opens the new-tier screen while the catalogue is still untouched, which shows that
    // building the one does not build the other.
    game.Play("drag 3 2\n" + pop);
    ASSERT_EQ(game.Dump()["ui"]["popups"], Json{"NewLevelPopup"});
    EXPECT_NE(canvas->Find("new_level_popup/main/new_animal_e2"), nullptr);
    EXPECT_EQ(canvas->Find("dictionary_popup/main/animal"), nullptr) << "still never opened";
    game.Play("click btn_new_level_ok\nclick btn_dictionary\n" + pop);
    Json dump = game.Dump();
    ASSERT_EQ(dump["ui"]["popups"], Json{"DictionaryPopup"});
    EXPECT_EQ(dump["ui"]["texts"]["animal_damage_e1"], "600");
    // Taken once both screens have been opened; later openings must leave these counts as they
    // are. A screen built again at each opening would add its children a second time.
    const std::size_t catalogue_built = panel("dictionary_popup");
    const std::size_t new_unit_built = panel("new_level_popup");
    EXPECT_GT(catalogue_built, catalogue_before);
    EXPECT_GT(new_unit_built, new_unit_before);

    game.Play("click btn_dictionary_close\nclick btn_dictionary\n" + pop +
              "click btn_dictionary_close\n");
    // The merge used up the only pair on the board, so the screen is opened through the
    // controller. The data {0, 1} is type 0, an animal, at evolution 1, which is e2.
    game.Open(&UIController::NewLevelPopup, std::vector<int32_t>{0, 1});
    EXPECT_EQ(panel("dictionary_popup"), catalogue_built);
    EXPECT_EQ(panel("new_level_popup"), new_unit_built);
    EXPECT_TRUE(Visible(game.Dump(), "new_animal_e2"));
}

// The interface's 3D models whose objects' paths hold `part`, by path: what each shows and
// whether it is a dark shape.
std::map<std::string, std::pair<std::string, bool>> Models(const Json& dump,
                                                           const std::string& part) {
    std::map<std::string, std::pair<std::string, bool>> found;
    for (const Json& model : dump["ui"]["models"]) {
        const std::string path = model["object"];
        // Checked for every model in the dump, before the filter, so a model without a mesh fails
        // the calling test even if its path does not hold `part`.
        EXPECT_TRUE(model["mesh"].get<bool>()) << path;
        // `part` may stand anywhere in the path: "dictionary_popup/" takes all rows of the open
        // page, and a full path picks out a single model.
        if (path.find(part) != std::string::npos)
            found[path] = {model["model"].get<std::string>(), model["silhouette"].get<bool>()};
    }
    return found;
}

TEST(Catalogue, EachRowShowsItsTiersModelAndTheTiersNotReachedAsDarkShapes) {
    struct Case {
        const char* click;  // the tab, or nothing for the first one
        const char* side;
        const char* model;  // what the rows show, before the tier number
        int reached;        // tiers above it are dark shapes
    };
    const Case cases[] = {
        {"", "animal", "player animal ", 3},
        {"click tab_human\n", "human", "player human ", 1},
        // The enemies' page lists the archers' numbers, and so their archers: none is locked.
        {"click tab_enemy\n", "enemy", "enemy human ", kEvolutionCount},
    };
    // Each tab gets a new game, since the catalogue keeps the tab last chosen and one case would
    // otherwise change where the next one starts.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        ProgressGame game;
        game.Play(Board({Animal(0, 2)}, 3, 1) + "click btn_dictionary\nframes " +
                  std::to_string(kPopFrames) + "\n" + c.click);
        const Json dump = game.Dump();
        const auto rows = Models(dump, "dictionary_popup/");
        ASSERT_EQ(rows.size(), static_cast<std::size_t>(kEvolutionCount))
            << "only the open page's rows";
        for (int tier = 1; tier <= kEvolutionCount; ++tier) {
            const std::string n = std::to_string(tier);
            // For the human side and tier 2 this gives
            // Canvas/dictionary_popup/main/human/human_row_e2/human_model_e2.
            const std::string path = std::string("Canvas/dictionary_popup/main/") + c.side + "/" +
                                     c.side + "_row_e" + n + "/" + c.side + "_model_e" + n;
            // Asserted before at(), which throws on a missing key and would not name the path.
            ASSERT_EQ(rows.count(path), 1u) << path;
            EXPECT_EQ(rows.at(path).first, c.model + n);
            // With `reached` 1, e1 is lit and e2 upwards are dark; with kEvolutionCount no tier is
            // above it and none is dark.
            EXPECT_EQ(rows.at(path).second, tier > c.reached) << "tier " << n;
        }
        // The row's texts stay, the lock's too.
        EXPECT_EQ(Locks(dump, "animal")[5], std::string(c.side) == "animal");
    }
}

TEST(Catalogue, AMergeThatOpensATierLightsItsModelAtTheNextOpening) {
    ProgressGame game;
    const std::string pop = "frames " + std::to_string(kPopFrames) + "\n";
    game.Play(Board({Animal(0, 2), Animal(0, 3)}, 1, 1) + "click btn_dictionary\n" + pop);
    const std::string e2 = "Canvas/dictionary_popup/main/animal/animal_row_e2/animal_model_e2";
    // The full path serves as the filter and then as the key. `second` is the dark-shape flag:
    // true while the stored animal level is 1, false once the merge has raised it to 2.
    EXPECT_TRUE(Models(game.Dump(), e2).at(e2).second);
    game.Play("click btn_dictionary_close\ndrag 3 2\n" + pop);
    // The new-unit screen shows the unit reached, and only it.
    const auto shown = Models(game.Dump(), "new_level_popup/");
    // begin() may be read only on a map that is not empty, so the size comes first.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.begin()->first, "Canvas/new_level_popup/main/new_animal_e2/model");
    EXPECT_EQ(shown.begin()->second, std::make_pair(std::string("player animal 2"), false));
    game.Play("click btn_new_level_ok\nclick btn_dictionary\n" + pop);
    EXPECT_FALSE(Models(game.Dump(), e2).at(e2).second);
}

TEST(EnemyStrip, EachIconShowsTheEnemyOfItsTier) {
    ProgressGame game;
    game.Play(Board({Animal(0, 2)}, 1, 1));
    const auto icons = Models(game.Dump(), "enemy_progress/");
    // Level 3: the tier met last at the left, the next new one at the right, as enemies.
    ASSERT_EQ(icons.size(), 2u);
    // The icon names count tiers from 0 and the models from 1: pre_enemy_1 shows tier 2 and
    // next_enemy_2 shows tier 3.
    EXPECT_EQ(icons.at("Canvas/enemy_progress/rect_pre_enemy/pre_enemy_1/model").first,
              "enemy animal 2");
    // Level 6 brings e3 in with a human.
    EXPECT_EQ(icons.at("Canvas/enemy_progress/rect_next_enemy/next_enemy_2/model").first,
              "enemy human 3");
    const Json dump = game.Dump();
    EXPECT_TRUE(Visible(dump, "pre_enemy_1"));
    EXPECT_TRUE(Visible(dump, "next_enemy_2"));
}

TEST(NewMapScreen, ShowsTheGivenMapAndKeepsEarlierOnesShown) {
    ProgressGame game;
    game.Play(Board({Animal(0, 2)}, 1, 1));
    game.Open(&UIController::NewMapPopup, int32_t{2});
    // map_index is static, so it needs no popup object to be read; it follows the map given last,
    // while the pictures add up.
    EXPECT_EQ(NewMapPopup::map_index, 2);
    // The screen is shown again without being closed, and with a lower map than before, so a
    // picture that stays on cannot come from showing all maps up to the given one.
    game.Open(&UIController::NewMapPopup, int32_t{0});
    const Json dump = game.Dump();
    EXPECT_EQ(NewMapPopup::map_index, 0);
    EXPECT_TRUE(Visible(dump, "map_0"));
    EXPECT_TRUE(Visible(dump, "map_2"));
    EXPECT_FALSE(Visible(dump, "map_1"));
}

struct RatingCase {
    const char* name;
    std::vector<int> stars;  // clicked in order
    bool opens_store;
};

class Rating : public ::testing::TestWithParam<RatingCase> {};

TEST_P(Rating, OnlyAHighLastChoiceOpensTheStorePageAndEveryAnswerIsStored) {
    const RatingCase& c = GetParam();
    ProgressGame game;
    // Set before the first frame; the store address checked below has to end in this id.
    game.host().device().set_application_id("com.example.rated");
    game.Play(Board({Animal(0, 2)}, 1, 1));
    game.Open(&UIController::RatingPopup);
    std::string clicks;
    for (int star : c.stars) clicks += "click star_" + std::to_string(star) + "\n";
    game.Play(clicks);
    Json dump = game.Dump();
    // The hand is there only until the first star is clicked.
    EXPECT_EQ(Visible(dump, "hand"), c.stars.empty());
    for (int star = 1; star <= 5; ++star) {
        // The last click decides, not the highest: after {4, 2} stars 1 and 2 are filled, and 3
        // and 4 are empty again. back() must not be called on an empty vector, hence the check in
        // front of it.
        const bool filled = !c.stars.empty() && star <= c.stars.back();
        // Each of the five stars has a child named star_on, so only the full path tells which of
        // them is shown.
        std::string path = "Canvas/rating_popup/main/star_" + std::to_string(star) + "/star_on";
        const Json& objects = dump["ui"]["objects"];
        EXPECT_EQ(std::find(objects.begin(), objects.end(), path) != objects.end(), filled)
            << "star " << star;
    }
    game.Play("click btn_rate\nframes 2\n");
    dump = game.Dump();
    EXPECT_EQ(dump["ui"]["popups"], Json::array());
    EXPECT_TRUE(game.profile().rate_use());
    if (c.opens_store) {
        ASSERT_EQ(dump["opened"].size(), 1u);
        const std::string address = dump["opened"][0];
        EXPECT_EQ(address.rfind("https://", 0), 0u) << address;
        const std::string page = "/store/apps/details?id=com.example.rated";
        // An ends-with test. The sizes are compared first because the subtraction is unsigned and
        // would wrap if the address were shorter than the page.
        EXPECT_TRUE(address.size() > page.size() &&
                    address.compare(address.size() - page.size(), page.size(), page) == 0)
            << address;
        EXPECT_TRUE(dump["ui"]["toast"].is_null());
    } else {
        EXPECT_EQ(dump["opened"], Json::array());
        EXPECT_EQ(dump["ui"]["toast"], (Json{{"text", "Thank you!"}, {"success", true}}));
    }
    EXPECT_EQ(game.Dump()["opened"], Json::array()) << "each address is dumped once";
}

// The line runs between 3 and 4 stars, and the last choice counts: FourThenTwo stays in the game
// though a 4 was clicked, TwoThenFive opens the page though it began with a 2. NoStar is an answer
// too, stored and thanked like a low one.
INSTANTIATE_TEST_SUITE_P(Answers, Rating,
                         ::testing::Values(RatingCase{"FiveStars", {5}, true},
                                           RatingCase{"FourStars", {4}, true},
                                           RatingCase{"ThreeStars", {3}, false},
                                           RatingCase{"NoStar", {}, false},
                                           RatingCase{"FourThenTwo", {4, 2}, false},
                                           RatingCase{"TwoThenFive", {2, 5}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RatingPrompt, ClosingWithoutAnAnswerStoresNothingAndOpensNothing) {
    ProgressGame game;
    game.Play(Board({Animal(0, 2)}, 1, 1));
    game.Open(&UIController::RatingPopup);
    // Five stars would open the store page if confirmed, so nothing being opened shows that the
    // choice takes effect only through btn_rate.
    game.Play("click star_5\nclick btn_rate_close\nframes 2\n");
    const Json dump = game.Dump();
    EXPECT_EQ(dump["ui"]["popups"], Json::array());
    EXPECT_FALSE(game.profile().rate_use());
    EXPECT_EQ(dump["opened"], Json::array());
}

}  // namespace
}  // namespace mf
