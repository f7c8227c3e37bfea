/*
 * Checks small framework helpers: cached wait objects, a routine that moves a transform over time,
 * fixed constants, and the lookup of a component's rectangle. The timed tests step a world by hand
 * with fixed frame lengths, so positions and resume frames can be worked out exactly. An empty
 * component serves as the owner that routines are started on.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/common_coroutine.h"
#include "framework/const.h"
#include "framework/layer_define.h"
#include "framework/rect_extension.h"
#include "framework/tag_define.h"
#include "framework/yielder.h"
#include "platform/world.h"

namespace mf {
namespace {

struct Mover final : public Component {};

TEST(Yielder, OneWaitObjectPerExactDuration) {
    const WaitSeconds& half = Yielder::Get(0.5f);
    EXPECT_EQ(&half, &Yielder::Get(0.5f));
    EXPECT_FLOAT_EQ(half.seconds, 0.5f);
    // These two literals are neighbouring float values, so waits are told apart by the exact
    // number, with no rounding or tolerance.
    EXPECT_NE(&Yielder::Get(0.1f), &Yielder::Get(0.10000001f));
}

TEST(Yielder, ItsWaitsWorkInRoutines) {
    World world;
    auto& owner = world.CreateObject("o").AddComponent<Mover>();
    int64_t resumed_at = 0;
    // World and result are passed as parameters, not captured. The coroutine keeps its parameters
    // in its own frame, whereas captures would sit in a temporary lambda that is gone once this
    // statement ends.
    owner.StartRoutine([](World& w, int64_t& out) -> Routine {
        co_await Yielder::Get(0.5f);
        out = w.time().frame();
    }(world, resumed_at));
    // Five steps of 0.1 s make up the wait, so it resumes in frame 5. The extra steps let a late
    // resume show up as a larger number.
    for (int i = 0; i < 10; ++i) world.Step(0.1f);
    EXPECT_EQ(resumed_at, 5);
}

class MoveTest : public ::testing::Test {
protected:
    // Runs Move over `sec` at 0.4 s frames and records the x position after each step.
    std::vector<float> Steps(float sec, int frames) {
        std::vector<float> xs;
        world.Step(0.4f);  // the first step reads this frame's duration
        // The routine takes its first step inside StartRoutine, so the first position is recorded
        // before the world steps again.
        handle = owner.StartRoutine(CommonCoroutine::Move(target.transform(), {10, 0, 0}, sec));
        xs.push_back(target.transform().position().x);
        for (int i = 1; i < frames; ++i) {
            world.Step(0.4f);
            xs.push_back(target.transform().position().x);
        }
        return xs;
    }
    World world;
    Mover& owner = world.CreateObject("owner").AddComponent<Mover>();
    SceneObject& target = world.CreateObject("target");
    RoutineHandle handle;
};

// Each frame covers 0.4 of the way: x is 4, then 8, and the third step would reach 12 but stops at
// exactly 10.
TEST_F(MoveTest, OneSecondAtPointFourSecondFramesTakesThreeSteps) {
    std::vector<float> xs = Steps(1, 4);
    EXPECT_NEAR(xs[0], 4, 1e-4);
    EXPECT_NEAR(xs[1], 8, 1e-4);
    EXPECT_EQ(xs[2], 10);
    EXPECT_EQ(xs[3], 10);
    EXPECT_FALSE(world.routines().Running(handle));
}

TEST_F(MoveTest, ZeroSecondsLandsOnTheFirstStep) {
    std::vector<float> xs = Steps(0, 2);
    EXPECT_EQ(xs[0], 10);
    EXPECT_FALSE(world.routines().Running(handle));
}

// A negative duration makes no progress and never finishes by itself, so the test has to stop the
// routine.
TEST_F(MoveTest, NegativeSecondsStayAtTheStartUntilStopped) {
    target.transform().set_position({2, 0, 0});
    std::vector<float> xs = Steps(-1, 5);
    for (float x : xs) EXPECT_EQ(x, 2);
    EXPECT_TRUE(world.routines().Running(handle));
    owner.StopRoutine(handle);
}

// The start, x = 0, is read when the routine begins. After two steps x is 0 + 10 * 0.8 = 8, and
// the outside move to 100 is overwritten. The owner is a separate object that stays alive, so it
// is the loss of the target that ends the routine.
TEST_F(MoveTest, TheStartIsReadOnceAndATargetDestroyedMidwayEndsTheRoutine) {
    world.Step(0.4f);
    handle = owner.StartRoutine(CommonCoroutine::Move(target.transform(), {10, 0, 0}, 1));
    target.transform().set_position({100, 0, 0});  // moved by someone else
    world.Step(0.4f);
    EXPECT_NEAR(target.transform().position().x, 8, 1e-4);
    target.Destroy();
    world.Step(0.4f);
    world.Step(0.4f);
    EXPECT_FALSE(world.routines().Running(handle));
}

TEST(FrameworkConstants, ValuesAreTheFrameworks) {
    EXPECT_EQ(Const::G, -15);
    EXPECT_EQ(Const::waterGravity, -15);
    EXPECT_EQ(static_cast<int>(LayerDefine::MapObject), 8);
    EXPECT_EQ(static_cast<int>(LayerDefine::Ground), 10);
    EXPECT_EQ(static_cast<int>(LayerDefine::Triggers), 11);
    EXPECT_EQ(static_cast<int>(LayerDefine::Enemy), 15);
    // The size, both ends and one middle entry together catch tags that are added, dropped or
    // reordered.
    ASSERT_EQ(TagDefine::kAll.size(), 15u);
    EXPECT_EQ(TagDefine::kAll.front(), "Untagged");
    EXPECT_EQ(TagDefine::kAll[7], "BrickFacingNotOver");
    EXPECT_EQ(TagDefine::kAll.back(), "Deadline");
    EXPECT_EQ(TagDefine::Item_EggYoshi, "Item_EggYoshi");
}

// Only the component's own object is searched. One without a RectTransform gives null, which
// callers have to expect.
TEST(RectExtension, FindsTheRectangleOfTheComponentsObject) {
    World world;
    SceneObject& panel = world.CreateObject("panel");
    auto& rect = panel.AddComponent<RectTransform>();
    auto& mover = panel.AddComponent<Mover>();
    EXPECT_EQ(RectExtension::rect(mover), &rect);
    EXPECT_EQ(RectExtension::rect(world.CreateObject("bare").AddComponent<Mover>()), nullptr);
}

}  // namespace
}  // namespace mf
