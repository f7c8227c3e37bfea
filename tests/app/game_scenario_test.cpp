// Scenario scripts played on the real game scene, as designers and tools play them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/memory_store.h"
#include "engine/profile_store.h"
#include "scene/game_scene.h"
#include "tests/board/headless_game.h"
#include "tools/scenario/scenario_runner.h"

namespace mf {
namespace {

using Json = nlohmann::json;

// A player past the first level with one animal saved: the shop is open.
const std::string kOneAnimal =
    R"(store string current_team {"positions":[{"type":0,"evolution":0,"index_pos":2}]})"
    "\n";

// Plays one script on a fresh host over the given store; returns the dumps it printed.
std::vector<Json> Play(KeyValueStore& store, const std::string& script, int* status = nullptr) {
    // The registry is declared before the host and so is destroyed after it. Everything here is
    // new on each call except the caller's store, which is the one thing that links two plays.
    SceneRegistry scenes;
    RegisterScenes(scenes);
    HeadlessHost host(scenes, HeadlessOptions{.seed = 7});
    // The game and the runner get the same store, so a script's store lines write the very profile
    // the game reads. Both services are provided before the runner plays its first line.
    host.world().services().Provide<KeyValueStore>(&store);
    host.world().services().Provide<SceneContent>(&test::ShippedContent());
    std::ostringstream out, err;
    ScenarioRunner runner(host, store, out);
    std::istringstream in(script);
    int code = runner.Run(in, "play.txt", err);
    if (status) *status = code;
    // A caller that passes status judges the code itself; for the others a nonzero code fails the
    // test with the runner's message. It is EXPECT because gtest's ASSERT macros need a function
    // returning void, so the dumps are still returned after a failure.
    EXPECT_TRUE(status || code == 0) << err.str();
    std::vector<Json> dumps;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) dumps.push_back(Json::parse(line));
    return dumps;
}

TEST(GameScenario, AFreshProfileDumpsTheFirstLevel) {
    MemoryStore store;
    std::vector<Json> dumps = Play(store, "frames 3\ndump\n");
    ASSERT_EQ(dumps.size(), 1u);
    const Json& level = dumps[0]["level"];
    EXPECT_EQ(level["index"], 0);
    EXPECT_EQ(level["caption"], "LEVEL 1/50");
    EXPECT_EQ(level["winstatus"], "none");
    EXPECT_EQ(level["allies"], Json::parse(R"([{"kind":"animal","tier":"e1","grid":2,"hp":6000,
                                                "pos":[0.0,-5.6],"state":"idle"}])"));
    EXPECT_FALSE(level["enemies"].empty());
    EXPECT_EQ(dumps[0]["profile"]["current_team"],
              R"({"positions":[{"type":0,"evolution":0,"index_pos":2}]})");
    EXPECT_EQ(dumps[0]["profile"]["animal_spawn_count"], 1);
    EXPECT_EQ(dumps[0]["scene_loads"], 1);
}

// The banner is the ad network's: the dump says whether the game has it up, from the first
// request on, and across the next level's load.
TEST(GameScenario, TheDumpRecordsTheBannerFromItsRequestOn) {
    MemoryStore store;
    std::vector<Json> dumps =
        Play(store, kOneAnimal + "frames 3\ndump\nseconds 2.1\ndump\nseconds 10\ndump\n");
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_EQ(dumps[0]["ui"]["banner"], Json::parse(R"({"shown":false})"));
    EXPECT_EQ(dumps[1]["ui"]["banner"], Json::parse(R"({"shown":true})"));
    EXPECT_EQ(dumps[1]["ads"], Json::parse(R"([{"kind":"banner"}])"));
    EXPECT_EQ(dumps[2]["ui"]["banner"], Json::parse(R"({"shown":true})"));
    EXPECT_EQ(dumps[2]["ads"], Json::array()) << "a banner that is up is not asked for again";
}

TEST(GameScenario, ClicksBuyUnitsAndAdsAreRecordedWithTheirPlacements) {
    MemoryStore store;
    // Order matters in the script: the store lines come before the first frames, and the ad's
    // outcome is set before the click that asks for the ad.
    std::vector<Json> dumps = Play(store,
                                   "store int coin 100\n"
                                   "store int level_unlock 2\n" +
                                       kOneAnimal +
                                       "frames 3\n"
                                       "dump\n"
                                       "click buy_animal\n"
                                       "ad rewarded complete\n"
                                       "click buy_human_ads\n"
                                       "frames 3\n"
                                       "dump\n");
    ASSERT_EQ(dumps.size(), 2u);
    const Json& before = dumps[0]["level"];
    const Json& after = dumps[1]["level"];
    // One unit is bought with coins and one with the ad, hence two more allies.
    EXPECT_EQ(after["allies"].size(), before["allies"].size() + 2);
    // Only the animal costs coins. Its price is taken from the dump made before the purchase, so
    // the test does not depend on the amount.
    EXPECT_EQ(dumps[1]["profile"]["coin"], 100 - before["price_animal"].get<int>());
    EXPECT_EQ(dumps[1]["ads"], Json::parse(R"([{"kind":"rewarded","where":"buy_human_start"}])"));
    std::vector<std::string> clips;
    for (const Json& sound : dumps[1]["sounds"]) clips.push_back(sound["clip"]);
    EXPECT_NE(std::find(clips.begin(), clips.end(), "spawn"), clips.end());
}

TEST(GameScenario, ASecondRunOnTheSameProfileFolderRestoresTheSameBoard) {
    // The address of the variable, taken in its own initializer, helps make the folder name
    // distinct; only the address is used there, not the path that is still being built.
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("mergefield-scenario-" +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         std::to_string(reinterpret_cast<uintptr_t>(&folder)));
    // A folder left under the same name would bring its old profile into the first play.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Json first_board, second_board;
    {
        // The inner scope ends the first profile's life before the second is opened, so the second
        // board can come only from what was written to the folder.
        ProfileStore::Opened profile = ProfileStore::Open(folder.string());
        // A store that does not persist would leave the second play nothing to restore, so the
        // test stops here with the reason.
        ASSERT_TRUE(profile.persistent) << profile.warning;
        std::vector<Json> dumps =
            Play(*profile.store, "store int coin 50\nstore int level_unlock 2\n" + kOneAnimal +
                                     "frames 3\n"
                                     "click buy_animal\nclick buy_human\nframes 3\ndump\n");
        first_board = dumps.at(0)["level"]["allies"];
    }
    {
        ProfileStore::Opened profile = ProfileStore::Open(folder.string());
        ASSERT_TRUE(profile.persistent) << profile.warning;
        // No store lines this time: the coins, the level and the team must all come from the
        // folder.
        second_board = Play(*profile.store, "frames 3\ndump\n").at(0)["level"]["allies"];
    }
    // One animal to start with, plus the bought animal and human. The count also keeps two empty
    // boards from passing as equal below.
    EXPECT_EQ(first_board.size(), 3u);
    EXPECT_EQ(second_board, first_board);
    std::filesystem::remove_all(folder);
}

TEST(GameScenario, ABoughtUnitDraggedOntoItsTwinMergesAndTheTeamIsSaved) {
    // Every cell taken but cell 9: the bought animal can only land there.
    current_team full;
    full.positions.push_back(test::Animal(0, 2));
    // Together with the animal on cell 2 this fills kBoardCellCount - 1 cells, so the drag from 9
    // to 2 in the script knows where the bought unit stands.
    for (int cell = 0; cell < kBoardCellCount; ++cell)
        if (cell != 2 && cell != 9) full.positions.push_back(test::Human(cell % 2, cell));
    MemoryStore store;
    std::vector<Json> dumps =
        Play(store, "store int coin 100\nstore int level_unlock 3\nstore string current_team " +
                        TeamText::Serialize(full) +
                        "\nframes 3\n"
                        "click buy_animal\n"
                        "frames 3\n"
                        "drag 9 2\n"
                        "frames 3\n"
                        "dump\n");
    ASSERT_EQ(dumps.size(), 1u);
    const Json& allies = dumps[0]["level"]["allies"];
    // The purchase adds one unit and the merge takes one away, so the count is back to that of the
    // stored team.
    EXPECT_EQ(allies.size(), full.positions.size());
    // A default Json is null, so on_nine stays null if no ally stands on cell 9 after the merge.
    Json on_two, on_nine;
    for (const Json& ally : allies) {
        if (ally["grid"] == 2) on_two = ally;
        if (ally["grid"] == 9) on_nine = ally;
    }
    EXPECT_EQ(on_two["kind"], "animal");
    EXPECT_EQ(on_two["tier"], "e2");
    EXPECT_TRUE(on_nine.is_null());
    // The merged unit's entry comes last; the two animals' entries are gone.
    current_team saved = full;
    // The first entry is the animal pushed first above. The bought one was never in this copy, so
    // only one entry has to go before the merged unit is appended; the comparison is of text, so
    // the order of entries counts.
    saved.positions.erase(saved.positions.begin());
    saved.positions.push_back(test::Animal(1, 2));
    EXPECT_EQ(dumps[0]["profile"]["current_team"], TeamText::Serialize(saved));
    std::vector<std::string> clips;
    for (const Json& sound : dumps[0]["sounds"]) clips.push_back(sound["clip"]);
    // Each clip only has to occur somewhere in the list; other sounds and their order are left
    // open.
    for (const char* clip : {"spawn", "click", "merge"})
        EXPECT_NE(std::find(clips.begin(), clips.end(), clip), clips.end()) << clip;
}

// The lessons as a player may come to them: the units where earlier play left them. Each arrow
// has to point from a unit to where a drop does what the lesson asks, and following it has to
// end the lesson and bring the start button back.
class LessonArrows : public ::testing::Test {
protected:
    LessonArrows() { RegisterScenes(scenes_); }

    // Plays the script on this fixture's host, which stays for the next call.
    std::vector<Json> Run(const std::string& script) {
        std::ostringstream out, err;
        ScenarioRunner runner(host_, store_, out);
        std::istringstream in(script);
        EXPECT_EQ(runner.Run(in, "lesson.txt", err), 0) << err.str();
        std::vector<Json> dumps;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) dumps.push_back(Json::parse(line));
        return dumps;
    }

    // The cells the named arrow runs from and to, read off its pose on the board.
    std::pair<int, int> ArrowCells(std::string_view name) {
        const LevelControl* level = LevelControl::instance.get();
        const SceneObject* arrow = host_.world().Find(name);
        if (!level || !arrow || arrow->child_count() < 2) return {-1, -1};
        const Vec3 from = arrow->transform().position();
        const Vec3 head = arrow->child(1).transform().position();
        const Vec3 d = head - from;
        const float length = std::sqrt(d.x * d.x + d.z * d.z);
        // The tip: the head's base and the head's length on along the same line.
        const Vec3 tip = head + d * (0.9f / std::max(length, 1e-3f));
        return {NearestCell(*level, from), NearestCell(*level, tip)};
    }

    static int NearestCell(const LevelControl& level, Vec3 point) {
        int best = -1;
        float best_d = 1e9f;
        for (int cell = 0; cell < kBoardCellCount; ++cell) {
            const Vec3 at = level.grid->Cell(cell)->transform().position();
            const float dd =
                (at.x - point.x) * (at.x - point.x) + (at.z - point.z) * (at.z - point.z);
            if (dd < best_d) best_d = dd, best = cell;
        }
        return best;
    }

    static bool StartShown(const Json& dump) {
        const Json& objects = dump["ui"]["objects"];
        return std::find(objects.begin(), objects.end(), "Canvas/start_ui/btn_start") !=
               objects.end();
    }

    SceneRegistry scenes_;
    HeadlessHost host_{scenes_, HeadlessOptions{.seed = 7}};
    MemoryStore store_;

    void SetUp() override {
        host_.world().services().Provide<KeyValueStore>(&store_);
        host_.world().services().Provide<SceneContent>(&test::ShippedContent());
    }
};

struct MergeLessonCase {
    const char* name;
    // The second level's team, as the first level's lesson and move left it.
    std::vector<team_position> team;
};

class MergeLesson : public LessonArrows, public ::testing::WithParamInterface<MergeLessonCase> {};

TEST_P(MergeLesson, TheArrowLeadsFromTheBoughtAnimalToItsTwinAndTheMergeEndsTheLesson) {
    current_team team;
    team.positions = GetParam().team;
    std::vector<Json> d =
        Run("seed 1\nstore int coin 40\nstore int level_unlock 1\n"
            "store int human_spawn_count 1\nstore string current_team " +
            TeamText::Serialize(team) + "\nseconds 1\nclick buy_animal\nseconds 1\ndump\n");
    ASSERT_EQ(d.size(), 1u);
    ASSERT_TRUE(d[0]["tutorial"]["arrow_merge"].get<bool>());
    EXPECT_FALSE(StartShown(d[0]));
    const auto [from, to] = ArrowCells("arrow_merge");
    int bought = -1;
    for (const Json& ally : d[0]["level"]["allies"]) {
        const int cell = ally["grid"];
        const bool placed =
            std::any_of(team.positions.begin(), team.positions.end(),
                        [&](const team_position& p) { return p.index_pos == cell; });
        if (!placed) bought = cell;
    }
    EXPECT_EQ(from, bought);
    d = Run("drag " + std::to_string(from) + " " + std::to_string(to) + "\nframes 3\ndump\n");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_TRUE(d[0]["tutorial"]["complete"].get<bool>());
    EXPECT_EQ(d[0]["profile"]["animal_level"], 2);
    EXPECT_TRUE(StartShown(d[0]));
}

INSTANTIATE_TEST_SUITE_P(
    Boards, MergeLesson,
    ::testing::Values(
        // The lesson as designed: the animal moved onto cell 12, the human on cell 1.
        MergeLessonCase{"AnimalMoved", {test::Animal(0, 12), test::Human(0, 1)}},
        // The first level's move made with the human: cell 12 holds the human.
        MergeLessonCase{"HumanMoved", {test::Animal(0, 2), test::Human(0, 12)}},
        // The animal on cell 11, where the bought one would go: it lands elsewhere.
        MergeLessonCase{"AnimalOnTheLessonCell", {test::Animal(0, 11), test::Human(0, 12)}}),
    [](const auto& info) { return std::string(info.param.name); });

// On the first level, with two units, a move may go onto cell 12 only. A player who moved the
// free animal there in the first battle has no move left to make in the lesson: no arrow asks
// for one, and the battle can start.
TEST_F(LessonArrows, TheFirstLessonAsksForNoMoveWhenItsCellIsTakenAlready) {
    std::vector<Json> d =
        Run("seed 1\nframes 5\ndrag 2 12\nframes 3\nclick btn_start\n"
            "until lose max 120\nuntil screen WinPopup max 10\nseconds 2.5\n"
            "click btn_next_lose_lv3\nseconds 2\nframes 3\n"
            "click buy_human\nseconds 1\ndump\n");
    ASSERT_EQ(d.size(), 1u);
    EXPECT_EQ(d[0]["level"]["index"], 0);
    EXPECT_EQ(d[0]["level"]["allies"].size(), 2u);
    EXPECT_FALSE(d[0]["tutorial"]["arrow_move"].get<bool>());
    EXPECT_TRUE(StartShown(d[0]));
}

// The lesson as designed still asks for its move, and the arrow leads from the animal to the
// one cell the move may go to.
TEST_F(LessonArrows, TheFirstLessonsArrowLeadsFromTheAnimalToTheMoveCell) {
    std::vector<Json> d =
        Run("seed 1\nstore int coin 40\nstore string current_team "
            R"({"positions":[{"type":0,"evolution":0,"index_pos":2}]})"
            "\nseconds 1\nclick buy_human\nseconds 1\ndump\n");
    ASSERT_EQ(d.size(), 1u);
    ASSERT_TRUE(d[0]["tutorial"]["arrow_move"].get<bool>());
    EXPECT_EQ(ArrowCells("arrow_move_animal"), std::make_pair(2, 12));
    d = Run("drag 2 12\nframes 3\ndump\n");
    EXPECT_TRUE(d[0]["tutorial"]["complete"].get<bool>());
    EXPECT_TRUE(StartShown(d[0]));
}

}  // namespace
}  // namespace mf
