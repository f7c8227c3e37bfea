// A build that starts in the splash scene: its loader brings the game scene up with the
// caption counting, and every level's end passes through the splash again into the level
// the stored profile names.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "engine/memory_store.h"
#include "framework/scene_data.h"
#include "scene/game_scene.h"
#include "screens/ui_controller.h"
#include "screens/win_popup.h"
#include "tests/board/headless_game.h"
#include "tests/support/fresh_process.h"
#include "tools/scenario/scenario_runner.h"

namespace mf {
namespace {

using Json = nlohmann::json;

class SplashBuild : public ::testing::Test {
protected:
    SplashBuild() {
        test::FreshProcess();
        RegisterScenes(scenes_, StartScene::Splash);
        host_.world().services().Provide<KeyValueStore>(&store_);
        host_.world().services().Provide<SceneContent>(&test::ShippedContent());
    }
    // Plays the lines and returns the dumps they asked for.
    std::vector<Json> Play(const std::string& script) {
        std::ostringstream err;
        std::istringstream in(script);
        EXPECT_EQ(runner_.Run(in, "splash.txt", err), 0) << err.str();
        std::vector<Json> dumps;
        std::istringstream lines(out_.str());
        for (std::string line; std::getline(lines, line);) dumps.push_back(Json::parse(line));
        out_.str("");
        return dumps;
    }
    std::size_t Loaders() { return host_.world().FindComponents<SceneData>(true).size(); }

    SceneRegistry scenes_;
    MemoryStore store_;
    HeadlessHost host_{scenes_, HeadlessOptions{.seed = 7}};
    std::ostringstream out_;
    ScenarioRunner runner_{host_, store_, out_};
};

TEST_F(SplashBuild, TheLoaderCountsTheGameSceneInThreeSecondsAfterItStarts) {
    std::vector<Json> d = Play(
        "frames 1\ndump\nseconds 2.9\ndump\nseconds 0.1\ndump\nframes 2\ndump\nframes 3\ndump\n"
        "frames 2\ndump\n");
    ASSERT_EQ(d.size(), 6u);
    EXPECT_EQ(d[0]["scene"], 0);
    EXPECT_EQ(d[0]["loader"]["shown"], false);
    EXPECT_EQ(d[0]["level"], nullptr);
    EXPECT_EQ(d[1]["loader"]["shown"], false);
    // Loading: the caption counts while the splash is still the scene.
    EXPECT_EQ(d[2]["scene"], 0);
    EXPECT_EQ(d[2]["loader"]["shown"], true);
    EXPECT_EQ(d[2]["loader"]["caption"], "Loading 0%");
    EXPECT_EQ(d[3]["loader"]["caption"], "Loading 45%");
    // In: the game scene, the loading screen hidden; a frame on, the fresh profile's level.
    EXPECT_EQ(d[4]["scene"], 1);
    EXPECT_EQ(d[4]["loader"]["shown"], false);
    EXPECT_EQ(d[4]["loader"]["caption"], "Loading 100%");
    EXPECT_EQ(d[5]["level"]["caption"], "LEVEL 1/50");
}

TEST_F(SplashBuild, ALevelsEndPassesThroughTheSplashIntoTheStoredLevel) {
    const std::string strong_team =
        R"(store string current_team {"positions":[{"type":0,"evolution":6,"index_pos":2}]})"
        "\n";
    std::vector<Json> d = Play(strong_team +
                               "seconds 3.2\nframes 3\ndump\nclick btn_start\nuntil win max 60\n"
                               "until screen WinPopup max 10\nseconds 2.5\nclick btn_next\n"
                               "seconds 1\ndump\nseconds 3\nframes 3\ndump\n");
    ASSERT_EQ(d.size(), 3u);
    EXPECT_EQ(d[0]["level"]["caption"], "LEVEL 1/50");
    // The next button stored the level and loaded build index 0: the splash, waiting.
    EXPECT_EQ(d[1]["scene"], 0);
    EXPECT_EQ(d[1]["profile"]["level_unlock"], 1);
    EXPECT_EQ(d[1]["level"], nullptr);
    EXPECT_EQ(d[2]["scene"], 1);
    EXPECT_EQ(d[2]["level"]["caption"], "LEVEL 2/50");
    EXPECT_EQ(d[2]["level"]["allies"].size(), 1u);
    // The splash's second visit brought its own loader and let the first one go.
    EXPECT_EQ(Loaders(), 1u);
}

TEST_F(SplashBuild, TenLevelEndsLeaveOneLoaderAndNoMoreObjectsThanTheFirst) {
    Play("seconds 3.2\nframes 3\n");
    const std::size_t first = host_.world().object_count();
    for (int i = 0; i < 10; ++i) {
        // A retry: the level is not advanced, so each visit builds the same level.
        host_.world().LoadScene(kGameSceneIndex);
        Play("seconds 3.2\nframes 3\n");
        ASSERT_EQ(host_.world().scene_index(), 1);
    }
    EXPECT_EQ(Loaders(), 1u);
    EXPECT_EQ(host_.world().object_count(), first);
}

}  // namespace
}  // namespace mf
