// Level after level through the end-of-level screen and scene reloads, as a script plays it,
// on a profile folder on disk.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "engine/profile_store.h"
#include "scene/game_scene.h"
#include "screens/ui_controller.h"
#include "screens/win_popup.h"
#include "services/fire_base_remote.h"
#include "tests/board/headless_game.h"
#include "tests/support/fresh_process.h"
#include "tools/scenario/scenario_runner.h"

namespace mf {
namespace {

using Json = nlohmann::json;

const std::string kStrongTeam =
    R"(store string current_team {"positions":[{"type":0,"evolution":6,"index_pos":2}]})"
    "\n";
const std::string kWeakTeam =
    R"(store string current_team {"positions":[{"type":0,"evolution":0,"index_pos":2}]})"
    "\n";

struct ScriptRun {
    int status = 0;
    std::string err;
    std::vector<Json> dumps;
};

ScriptRun Play(KeyValueStore& store, const std::string& script) {
    SceneRegistry scenes;
    RegisterScenes(scenes);
    HeadlessHost host(scenes, HeadlessOptions{.seed = 7});
    host.world().services().Provide<KeyValueStore>(&store);
    host.world().services().Provide<SceneContent>(&test::ShippedContent());
    std::ostringstream out, err;
    ScenarioRunner runner(host, store, out);
    std::istringstream in(script);
    ScriptRun run;
    run.status = runner.Run(in, "loop.txt", err);
    run.err = err.str();
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) run.dumps.push_back(Json::parse(line));
    return run;
}

// The stored level index; a fresh profile has none stored yet.
int Unlock(const Json& dump) {
    return dump["profile"].value("level_unlock", 0);
}

class LevelLoop : public ::testing::Test {
protected:
    LevelLoop() {
        test::FreshProcess();
        folder_ = std::filesystem::temp_directory_path() /
                  ("mergefield-loop-" +
                   std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                   std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    ~LevelLoop() override {
        std::filesystem::remove_all(folder_);
        test::FreshProcess();
    }
    std::filesystem::path folder_;
};

// The battle played out, then the screen's next button once it has come up.
std::string PlayOut(const std::string& outcome) {
    return "click btn_start\nuntil " + outcome +
           " max 60\nuntil screen WinPopup max 10\nseconds 2.5\ndump\n";
}

TEST_F(LevelLoop, LevelsOneToThreeWithALossAndARetryFollowTheStoredProfile) {
    ProfileStore::Opened profile = ProfileStore::Open(folder_.string());
    ASSERT_TRUE(profile.persistent) << profile.warning;
    const std::string script =
        kStrongTeam + "frames 3\n" + PlayOut("win") +
        // Level 2 is lost with a weaker team stored before the reload that loads it.
        kWeakTeam + "click btn_next\nseconds 1\nframes 3\ndump\n" + PlayOut("lose") + kStrongTeam +
        "click btn_next_lose_lv3\nseconds 1\nframes 3\ndump\n" + PlayOut("win") +
        "ad rewarded complete\nclick btn_bonus_coin\nframes 2\ndump\n"
        "click btn_next\nseconds 1\nframes 3\ndump\n" +
        PlayOut("win") + "click btn_next\nseconds 1\nframes 3\ndump\n";
    ScriptRun run = Play(*profile.store, script);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(run.dumps.size(), 9u);
    const std::vector<Json>& d = run.dumps;

    // Won level 1: the screen is up, the level not advanced until next is pressed.
    EXPECT_EQ(d[0]["ui"]["popups"], Json{"WinPopup"});
    EXPECT_EQ(Unlock(d[0]), 0);
    EXPECT_EQ(d[0]["hook"][0],
              (Json{{"event", "level_completed"}, {"key", "level"}, {"value", "1"}}));
    // Next: a new scene on level 2.
    EXPECT_EQ(d[1]["scene_loads"], 2);
    EXPECT_EQ(Unlock(d[1]), 1);
    EXPECT_EQ(d[1]["level"]["caption"], "LEVEL 2/50");
    EXPECT_EQ(d[1]["ui"]["popups"], Json::array());
    // Lost level 2: no bonus, only the early-loss button; its failure counted.
    EXPECT_EQ(d[2]["level"]["winstatus"], "lose");
    const Json& shown = d[2]["ui"]["visible"];
    auto visible = [&](const Json& names, const char* name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    EXPECT_TRUE(visible(shown, "btn_next_lose_lv3"));
    EXPECT_FALSE(visible(shown, "btn_next"));
    EXPECT_FALSE(visible(shown, "bonus"));
    EXPECT_EQ(d[2]["hook"][1],
              (Json{{"event", "level_failed_count"}, {"key", "2"}, {"value", "1"}}));
    // The retry plays level 2 again.
    EXPECT_EQ(d[3]["scene_loads"], 3);
    EXPECT_EQ(Unlock(d[3]), 1);
    EXPECT_EQ(d[3]["level"]["index"], 1);
    // Won level 2, took the bonus.
    const int64_t before = d[4]["profile"]["coin"];
    EXPECT_GT(d[5]["profile"]["coin"].get<int64_t>(), before);  // the pointer has met a zone by now
    EXPECT_EQ(d[5]["ui"]["texts"]["txt_continue"], "Continue");
    // Level 3 on the next scene, won, then level 4 from the stored profile.
    EXPECT_EQ(d[6]["level"]["caption"], "LEVEL 3/50");
    EXPECT_EQ(d[7]["level"]["winstatus"], "win");
    EXPECT_EQ(Unlock(d[8]), 3);
    EXPECT_EQ(d[8]["level"]["caption"], "LEVEL 4/50");

    // The stored profile is what a new process finds.
    profile.store.reset();
    ProfileStore::Opened again = ProfileStore::Open(folder_.string());
    ASSERT_TRUE(again.persistent) << again.warning;
    test::FreshProcess();
    ScriptRun later = Play(*again.store, "frames 3\ndump\n");
    ASSERT_EQ(later.status, 0) << later.err;
    EXPECT_EQ(later.dumps.at(0)["level"]["caption"], "LEVEL 4/50");
    EXPECT_EQ(later.dumps.at(0)["profile"]["coin"], d[8]["profile"]["coin"]);
}

// A new player, from a fresh profile with no store lines: the first level is lost, its lesson
// (the hand on the archer, then the arrow to move the animal) is followed and the level won;
// the second level's lesson (the hand on the animal, the arrow to merge) likewise; the third
// level starts, from the profile on disk.
TEST_F(LevelLoop, AFreshProfileFollowsBothLessonsIntoTheThirdLevel) {
    ProfileStore::Opened profile = ProfileStore::Open(folder_.string());
    ASSERT_TRUE(profile.persistent) << profile.warning;
    const ScriptRun run = Play(*profile.store,
                               "seed 1\n"
                               "frames 5\n"
                               "click btn_start\n"
                               "until lose max 120\n"
                               "until screen WinPopup max 10\n"
                               "seconds 2.5\n"
                               "click btn_next_lose_lv3\n"
                               "seconds 2\n"
                               "frames 3\n"
                               "click buy_human\n"
                               "seconds 0.6\n"
                               "dump\n"
                               "drag 2 12\n"
                               "frames 3\n"
                               "dump\n"
                               "click btn_start\n"
                               "until win max 120\n"
                               "until screen WinPopup max 10\n"
                               "seconds 2.5\n"
                               "dump\n"
                               "click btn_next\n"
                               "seconds 2\n"
                               "frames 3\n"
                               "dump\n"
                               "click buy_animal\n"
                               "seconds 0.6\n"
                               "dump\n"
                               "drag 11 12\n"
                               "frames 3\n"
                               "dump\n"
                               "seconds 1\n"
                               "click btn_new_level_ok\n"
                               "seconds 1\n"
                               "click btn_start\n"
                               "until win max 120\n"
                               "until screen WinPopup max 10\n"
                               "seconds 2.5\n"
                               "click btn_next\n"
                               "seconds 2\n"
                               "frames 3\n"
                               "dump\n");
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Json>& d = run.dumps;
    ASSERT_EQ(d.size(), 7u);
    // Level 1 lost and replayed: the lesson gives 2 coins, the hand's archer costs them, and
    // the arrow asks for the move before the battle.
    EXPECT_EQ(d[0]["level"]["index"], 0);
    EXPECT_EQ(d[0]["profile"]["coin"], 0);
    EXPECT_EQ(d[0]["profile"]["human_spawn_count"], 1);
    EXPECT_TRUE(d[0]["tutorial"]["arrow_move"].get<bool>());
    EXPECT_FALSE(d[0]["tutorial"]["complete"].get<bool>());
    EXPECT_TRUE(d[1]["tutorial"]["complete"].get<bool>());
    EXPECT_EQ(d[2]["level"]["winstatus"], "win");
    // Level 2: the hand on the animal, the merge arrow after the purchase, gone with the merge.
    EXPECT_EQ(Unlock(d[3]), 1);
    EXPECT_EQ(d[3]["tutorial"]["hand"], "buy_animal");
    EXPECT_TRUE(d[4]["tutorial"]["arrow_merge"].get<bool>());
    EXPECT_TRUE(d[5]["tutorial"]["complete"].get<bool>());
    EXPECT_EQ(d[5]["profile"]["animal_level"], 2);
    // Level 3 from the stored profile, both lessons behind it.
    EXPECT_EQ(Unlock(d[6]), 2);
    EXPECT_EQ(d[6]["level"]["caption"], "LEVEL 3/50");
    EXPECT_TRUE(d[6]["tutorial"]["complete"].get<bool>());
}

// The first five levels as a new player plays them, and the next day's reward: the profile on
// disk is right after every level and after the claim.
TEST_F(LevelLoop, AFreshProfilePlaysFiveLevelsAndClaimsTheNextDaysReward) {
    ProfileStore::Opened profile = ProfileStore::Open(folder_.string());
    ASSERT_TRUE(profile.persistent) << profile.warning;
    std::ifstream file(std::string(MF_FIXTURES_DIR) + "/scripts/first_five_levels.txt");
    ASSERT_TRUE(file) << "the script is missing";
    const std::string script((std::istreambuf_iterator<char>(file)),
                             std::istreambuf_iterator<char>());
    const ScriptRun run = Play(*profile.store, script);
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Json>& d = run.dumps;
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[0]["level"]["caption"], "LEVEL 4/50");
    EXPECT_EQ(Unlock(d[0]), 3);
    EXPECT_EQ(d[1]["level"]["caption"], "LEVEL 5/50");
    EXPECT_EQ(Unlock(d[1]), 4);
    // A day later the start-up counts the day and offers its reward; claimed, it pays once.
    EXPECT_EQ(d[2]["ui"]["popups"], Json::parse(R"(["DailyReward"])"));
    EXPECT_EQ(d[2]["profile"]["day_count_from_install"], 1);
    const int before = d[2]["profile"]["coin"].get<int>();
    EXPECT_EQ(d[3]["profile"]["day_claimed"], 1);
    EXPECT_EQ(d[3]["profile"]["coin"].get<int>(), before + 2000);
    EXPECT_EQ(d[3]["ui"]["popups"], Json::array());
    // Level 5 won: the sixth is next, from the stored profile.
    EXPECT_EQ(d[4]["level"]["caption"], "LEVEL 6/50");
    EXPECT_EQ(Unlock(d[4]), 5);
    EXPECT_GT(d[4]["profile"]["coin"].get<int>(), d[3]["profile"]["coin"].get<int>());
}

}  // namespace
}  // namespace mf
