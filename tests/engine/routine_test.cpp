#include "platform/routine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/world.h"

namespace mf {
namespace {

constexpr float kFrame = 0.1f;

struct Owner final : public Component {};

Routine CountFrames(int& steps) {
    while (true) {
        ++steps;
        co_await NextFrame{};
    }
}

class RoutineTest : public ::testing::Test {
protected:
    World world;
    SceneObject& object = world.CreateObject("owner");
    Owner& owner = object.AddComponent<Owner>();
};

TEST_F(RoutineTest, FirstStepRunsInsideStartThenOnePerFrame) {
    int steps = 0;
    owner.StartRoutine(CountFrames(steps));
    EXPECT_EQ(steps, 1);
    world.Step(kFrame);
    world.Step(kFrame);
    EXPECT_EQ(steps, 3);
}

TEST_F(RoutineTest, WaitsCountGameTimeOrRealTime) {
    std::vector<int64_t> game_frames, real_frames;
    auto waiter = [](World& w, std::vector<int64_t>& out, bool real) -> Routine {
        if (real)
            co_await WaitRealSeconds{0.3f};
        else
            co_await WaitSeconds{0.3f};
        out.push_back(w.time().frame());
    };
    world.time().set_time_scale(0.5f);
    owner.StartRoutine(waiter(world, game_frames, false));
    owner.StartRoutine(waiter(world, real_frames, true));
    for (int i = 0; i < 8; ++i) world.Step(kFrame);
    // Real 0.3 s is three frames; at half speed game 0.3 s takes six.
    EXPECT_EQ(real_frames, std::vector<int64_t>{3});
    EXPECT_EQ(game_frames, std::vector<int64_t>{6});
}

TEST_F(RoutineTest, AZeroWaitStillWaitsForTheNextFrame) {
    int after = 0;
    owner.StartRoutine([](int& out) -> Routine {
        co_await WaitSeconds{0};
        ++out;
    }(after));
    EXPECT_EQ(after, 0);
    world.Step(kFrame);
    EXPECT_EQ(after, 1);
}

TEST_F(RoutineTest, StoppedRoutineNeverResumesAndIsFreed) {
    int steps = 0;
    RoutineHandle handle = owner.StartRoutine(CountFrames(steps));
    EXPECT_TRUE(world.routines().Running(handle));
    owner.StopRoutine(handle);
    world.Step(kFrame);
    EXPECT_EQ(steps, 1);
    EXPECT_EQ(world.routines().running_count(), 0u);
}

TEST_F(RoutineTest, OwnerDestroyedMidWaitNeverResumes) {
    int steps = 0;
    // A local with a heap buffer in the frame: ASan reports a leak if the frame is not freed.
    owner.StartRoutine([](int& out) -> Routine {
        std::vector<int> held(64, 1);
        co_await WaitSeconds{1};
        out += held[0];
    }(steps));
    world.Step(kFrame);
    object.Destroy();
    for (int i = 0; i < 20; ++i) world.Step(kFrame);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(world.routines().running_count(), 0u);
}

TEST_F(RoutineTest, OwnerDestroyedEarlierInTheSameFrameBlocksTheResume) {
    int steps = 0;
    owner.StartRoutine(CountFrames(steps));
    object.Destroy();  // takes effect at the end of the frame, but the routine stops now
    world.Step(kFrame);
    EXPECT_EQ(steps, 1);
}

TEST_F(RoutineTest, DeactivationStopsForGoodEvenIfReactivated) {
    int steps = 0;
    owner.StartRoutine(CountFrames(steps));
    object.SetActive(false);
    object.SetActive(true);
    world.Step(kFrame);
    EXPECT_EQ(steps, 1);
    // Disabling the component alone does not stop it.
    owner.StartRoutine(CountFrames(steps));
    owner.set_enabled(false);
    world.Step(kFrame);
    EXPECT_EQ(steps, 3);
}

TEST_F(RoutineTest, AwaitingAChildRunsItToItsEndFirst) {
    std::vector<std::string> log;
    auto child = [](std::vector<std::string>& out) -> Routine {
        out.push_back("child:1");
        co_await NextFrame{};
        out.push_back("child:2");
    };
    auto parent = [&](std::vector<std::string>& out) -> Routine {
        out.push_back("parent:1");
        co_await child(out);
        out.push_back("parent:2");
        co_await NextFrame{};
        out.push_back("parent:3");
    };
    owner.StartRoutine(parent(log));
    EXPECT_EQ(log, (std::vector<std::string>{"parent:1", "child:1"}));
    world.Step(kFrame);
    EXPECT_EQ(log, (std::vector<std::string>{"parent:1", "child:1", "child:2", "parent:2"}));
    world.Step(kFrame);
    EXPECT_EQ(log.back(), "parent:3");
    EXPECT_EQ(world.routines().running_count(), 0u);
}

TEST_F(RoutineTest, StoppingFromInsideItsOwnStepEndsItAfterTheStep) {
    int steps = 0;
    RoutineHandle self;
    auto routine = [](Owner& o, RoutineHandle& me, int& out) -> Routine {
        while (true) {
            ++out;
            if (out == 2) o.StopRoutine(me);
            co_await NextFrame{};
        }
    };
    self = owner.StartRoutine(routine(owner, self, steps));
    for (int i = 0; i < 4; ++i) world.Step(kFrame);
    EXPECT_EQ(steps, 2);
    EXPECT_EQ(world.routines().running_count(), 0u);
}

TEST_F(RoutineTest, StopAllRoutinesOnlyStopsThisComponentsRoutines) {
    auto& other = world.CreateObject("other").AddComponent<Owner>();
    int mine = 0, theirs = 0;
    owner.StartRoutine(CountFrames(mine));
    owner.StartRoutine(CountFrames(mine));
    other.StartRoutine(CountFrames(theirs));
    owner.StopAllRoutines();
    world.Step(kFrame);
    EXPECT_EQ(mine, 2);
    EXPECT_EQ(theirs, 2);
}

TEST_F(RoutineTest, ARoutineMayStartOthersDuringItsStep) {
    int spawned = 0;
    auto spawner = [](Owner& o, int& out) -> Routine {
        for (int i = 0; i < 100; ++i) o.StartRoutine(CountFrames(out));
        co_return;
    };
    owner.StartRoutine(spawner(owner, spawned));
    EXPECT_EQ(spawned, 100);
    world.Step(kFrame);
    EXPECT_EQ(spawned, 200);
}

}  // namespace
}  // namespace mf
