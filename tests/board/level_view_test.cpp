// The tools' window on the level: the live level of the world asked, never another's, and
// empty once that level is gone.
#include <gtest/gtest.h>

#include "board/level_view.h"
#include "headless_game.h"

namespace mf::test {
namespace {

using LevelViews = HeadlessGame;

TEST_F(LevelViews, AViewShowsTheLevelOfItsOwnWorldOnly) {
    Start();
    const LevelView view = LevelView::Of(world());
    ASSERT_TRUE(view);
    EXPECT_EQ(view.get(), &level());
    // A second host in the process, not booted: it has no level, whatever the first one has.
    SceneRegistry scenes;
    RegisterScenes(scenes);
    HeadlessHost other(scenes, HeadlessOptions{.seed = 1});
    EXPECT_FALSE(LevelView::Of(other.world()));
}

TEST_F(LevelViews, AViewKeptAcrossAReloadReadsEmptyAndTheNewLevelIsAnother) {
    Start();
    const LevelView before = LevelView::Of(world());
    world().LoadScene(kGameSceneIndex);
    host().StepFrames(kSettleFrames);
    EXPECT_FALSE(before);
    const LevelView after = LevelView::Of(world());
    ASSERT_TRUE(after);
    EXPECT_FALSE(after == before);
    EXPECT_EQ(after->loaded_level(), 0);
}

}  // namespace
}  // namespace mf::test
