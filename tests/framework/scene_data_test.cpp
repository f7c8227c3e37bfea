/*
 * Drives the scene loader frame by frame through a small registry of two scenes. Booting scene 0
 * builds the loader with its hidden screen and caption; a load then shows the screen, counts the
 * caption up and ends in scene 1 with the screen hidden again. Tests start that load by waiting
 * out the splash delay, by calling LoadScene or by pushing an event. The number of background load
 * frames, set before booting, decides how many captions appear.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/event_manager.h"
#include "framework/scene_data.h"
#include "platform/scene_registry.h"
#include "platform/text.h"
#include "platform/world.h"

namespace mf {
namespace {

// A splash scene with its loader, and a home scene to load.
class SceneDataTest : public ::testing::Test {
protected:
    // Only registers the builders. The loader reference stays empty until a test boots scene 0, so
    // a test must boot before it touches the loader.
    SceneDataTest() {
        scenes.Register(0, "splash", [this](World& w) {
            SceneObject& root = w.CreateObject("SceneData");
            SceneObject& screen = w.CreateObject("content", &root);
            screen.SetActive(false);
            SceneObject& caption = w.CreateObject("caption", &screen);
            loader = root.AddComponent<SceneData>();
            loader->content = screen;
            loader->txtLoading = caption.AddComponent<Text>();
        });
        scenes.Register(1, "home", [](World& w) { w.CreateObject("home"); });
    }
    // Steps until the scene changes, and returns the caption of every frame on the way.
    std::vector<std::string> CaptionsUntilHome(int max_frames = 400) {
        // A caption held over several frames is recorded once, and frames with an empty caption
        // are skipped. The default of 400 frames is about 6.7 seconds of play, enough for the
        // splash wait, and keeps a load that never finishes from hanging the test.
        std::vector<std::string> captions;
        Ref<Text> text = loader->txtLoading;
        for (int i = 0; i < max_frames && world.scene_index() != 1; ++i) {
            world.Step(1 / 60.0f);
            if (!text->text.empty() && (captions.empty() || captions.back() != text->text))
                captions.push_back(text->text);
        }
        return captions;
    }

    // The world keeps to this registry by address, so it is declared first: built before the world
    // and destroyed after it.
    SceneRegistry scenes;
    World world{&scenes};
    Ref<SceneData> loader;
};

TEST(SceneDataCaption, CountsWholePercentRoundedDown) {
    // 0.456 is 45.6 percent, which rounding to nearest would show as 46.
    EXPECT_EQ(SceneData::LoadingCaption(0.456f), "Loading 45%");
    EXPECT_EQ(SceneData::LoadingCaption(0), "Loading 0%");
    EXPECT_EQ(SceneData::LoadingCaption(0.899f), "Loading 89%");
}

TEST_F(SceneDataTest, ThreeSecondsAfterItStartsTheCaptionCountsUpAndTheHomeSceneComesIn) {
    world.set_background_load_frames(4);
    world.BootScene(0);
    world.Step(1 / 60.0f);
    // Waiting: nothing shown yet.
    EXPECT_FALSE(loader->content->active_self());
    double started = world.time().time();
    std::vector<std::string> captions = CaptionsUntilHome();
    // Four load frames raise the progress to 0.9 in equal steps: 0.225 shows 22, 0.45 shows 45 and
    // 0.675 shows 67. The last step, 0.9, shows as 100.
    EXPECT_EQ(captions, (std::vector<std::string>{"Loading 0%", "Loading 22%", "Loading 45%",
                                                  "Loading 67%", "Loading 100%"}));
    EXPECT_EQ(world.scene_index(), 1);
    // The clock was read one step after the boot, so up to a frame of the wait (1/60, about 0.017
    // seconds) may already have passed; 0.02 covers it.
    EXPECT_GE(world.time().time() - started, SceneData::kSplashSeconds - 0.02);
    // The loader stays in the new scene, its screen hidden.
    ASSERT_NE(loader.get(), nullptr);
    EXPECT_FALSE(loader->content->active_self());
    EXPECT_NE(world.Find("home"), nullptr);
}

TEST_F(SceneDataTest, ALoadAtNinetyPercentAtOnceShowsAHundredAndSwitchesOneFrameLater) {
    world.set_background_load_frames(0);
    world.BootScene(0);
    world.Step(1 / 60.0f);
    // Called directly, so the splash wait plays no part and the caption can be checked before
    // another step.
    loader->LoadScene(SceneEnum::Home);
    EXPECT_EQ(loader->txtLoading->text, "Loading 100%");
    EXPECT_TRUE(loader->content->active_self());
    world.Step(1 / 60.0f);
    EXPECT_EQ(world.scene_index(), 1);
    EXPECT_FALSE(loader->content->active_self());
}

TEST_F(SceneDataTest, ThePushedLoadSceneEventStartsALoadOnlyWhileTheLoaderIsEnabled) {
    world.set_background_load_frames(0);
    world.BootScene(0);
    world.Step(1 / 60.0f);
    loader->set_enabled(false);
    // Push returns true here even though the loader is disabled, so its result does not tell
    // whether a load began; the scene index does.
    EXPECT_TRUE(EventManager::Instance().Push(EventKey::LoadScene, {SceneEnum::Home}));
    world.Step(1 / 60.0f);
    EXPECT_EQ(world.scene_index(), 0);
    loader->set_enabled(true);
    EXPECT_TRUE(EventManager::Instance().Push(EventKey::LoadScene, {SceneEnum::Home}));
    world.Step(1 / 60.0f);
    EXPECT_EQ(world.scene_index(), 1);
}

TEST_F(SceneDataTest, AnIndexWithoutASceneLeavesTheLoaderWhereItIs) {
    world.BootScene(0);
    world.Step(1 / 60.0f);
    // The fixture registers scenes 0 and 1 only, so this index has nothing to load.
    loader->LoadScene(SceneEnum::Ingame);
    world.Step(1 / 60.0f);
    EXPECT_EQ(world.scene_index(), 0);
    EXPECT_FALSE(loader->content->active_self());
}

}  // namespace
}  // namespace mf
