// Scenario scripts played on the real game scene, as designers and tools play them.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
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
    SceneRegistry scenes;
    RegisterScenes(scenes);
    HeadlessHost host(scenes, HeadlessOptions{.seed = 7});
    host.world().services().Provide<KeyValueStore>(&store);
    host.world().services().Provide<SceneContent>(&test::ShippedContent());
    std::ostringstream out, err;
    ScenarioRunner runner(host, store, out);
    std::istringstream in(script);
    int code = runner.Run(in, "play.txt", err);
    if (status) *status = code;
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
    EXPECT_EQ(level["allies"], Json::parse(R"([{"kind":"animal","tier":"e1","grid":2,"hp":100,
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
    EXPECT_EQ(after["allies"].size(), before["allies"].size() + 2);
    EXPECT_EQ(dumps[1]["profile"]["coin"], 100 - before["price_animal"].get<int>());
    EXPECT_EQ(dumps[1]["ads"], Json::parse(R"([{"kind":"rewarded","where":"buy_human_start"}])"));
    std::vector<std::string> clips;
    for (const Json& sound : dumps[1]["sounds"]) clips.push_back(sound["clip"]);
    EXPECT_NE(std::find(clips.begin(), clips.end(), "spawn"), clips.end());
}

TEST(GameScenario, ASecondRunOnTheSameProfileFolderRestoresTheSameBoard) {
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() /
        ("mergefield-scenario-" +
         std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
         std::to_string(reinterpret_cast<uintptr_t>(&folder)));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    Json first_board, second_board;
    {
        ProfileStore::Opened profile = ProfileStore::Open(folder.string());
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
        second_board = Play(*profile.store, "frames 3\ndump\n").at(0)["level"]["allies"];
    }
    EXPECT_EQ(first_board.size(), 3u);
    EXPECT_EQ(second_board, first_board);
    std::filesystem::remove_all(folder);
}

TEST(GameScenario, ABoughtUnitDraggedOntoItsTwinMergesAndTheTeamIsSaved) {
    // Every cell taken but cell 9: the bought animal can only land there.
    current_team full;
    full.positions.push_back(test::Animal(0, 2));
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
    EXPECT_EQ(allies.size(), full.positions.size());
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
    saved.positions.erase(saved.positions.begin());
    saved.positions.push_back(test::Animal(1, 2));
    EXPECT_EQ(dumps[0]["profile"]["current_team"], TeamText::Serialize(saved));
    std::vector<std::string> clips;
    for (const Json& sound : dumps[0]["sounds"]) clips.push_back(sound["clip"]);
    for (const char* clip : {"spawn", "click", "merge"})
        EXPECT_NE(std::find(clips.begin(), clips.end(), clip), clips.end()) << clip;
}

}  // namespace
}  // namespace mf
