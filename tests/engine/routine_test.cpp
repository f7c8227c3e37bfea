/*
 * Runs coroutine routines inside a real World and checks when they resume, how they stop and how
 * awaited children hand control back. A component starts a routine, whose first step runs inside
 * StartRoutine, and each World::Step then advances time and resumes what is due. Routines report
 * through counters and logs passed or captured by reference, so the expected numbers follow from
 * the start plus the frames stepped. The scheduler's running count shows whether a finished or
 * stopped routine is gone.
 */
#include "platform/routine.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/world.h"

namespace mf {
namespace {

constexpr float kFrame = 0.1f;

// Adds nothing to Component; it only gives the tests something to start routines on.
struct Owner final : public Component {};

// Never ends by itself, so its count is 1 from the start plus 1 for each frame that resumes it.
// The reference is kept in the coroutine's frame, so the counter must outlive the last resume.
Routine CountFrames(int& steps) {
    while (true) {
        ++steps;
        co_await NextFrame{};
    }
}

// Held in a routine's frame: counts the frames still alive.
class FrameToken {
public:
    explicit FrameToken(int& alive) : alive_(alive) { ++alive_; }
    // Runs when the coroutine frame holding the token is destroyed, even if the routine is
    // suspended and never reaches its end.
    ~FrameToken() { --alive_; }
    // A copy would lower the count on destruction without ever having raised it.
    FrameToken(const FrameToken&) = delete;
    FrameToken& operator=(const FrameToken&) = delete;

private:
    int& alive_;
};

Routine EndAtOnce(int& ran) {
    ++ran;
    co_return;
}

// A chain `depth` routines deep below this one; the innermost waits a frame if asked.
Routine Nested(int depth, bool bottom_waits, int& unwound) {
    if (depth == 0) {
        if (bottom_waits) co_await NextFrame{};
    } else {
        co_await Nested(depth - 1, bottom_waits, unwound);
    }
    // Reached only on the way back up, once per level including depth 0, so a full run adds depth
    // + 1: Nested(2, ...) adds 3.
    ++unwound;
}

class RoutineTest : public ::testing::Test {
protected:
    // Must stay first: object is created from world and owner from object, and members are
    // initialised in declaration order.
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
    // Eight frames go past the later of the two waits, so a list holding a single frame number
    // also shows that its routine resumed just once.
    for (int i = 0; i < 8; ++i) world.Step(kFrame);
    // Real 0.3 s is three frames; at half speed game 0.3 s takes six.
    EXPECT_EQ(real_frames, std::vector<int64_t>{3});
    EXPECT_EQ(game_frames, std::vector<int64_t>{6});
}

TEST_F(RoutineTest, AZeroWaitStillWaitsForTheNextFrame) {
    int after = 0;
    // This lambda is a temporary, gone before the routine resumes. It captures nothing and takes
    // the counter as a parameter, which lives in the coroutine's frame, so the resume does not
    // reach into a dead lambda.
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
    // The wait is 1 s, ten frames of 0.1 s, and the owner goes after the first. Twenty more frames
    // pass well beyond the moment the routine would have resumed.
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
    // Both calls fall between two frames, so by the next step the object is active again. The stop
    // has to happen at the deactivation itself; looking at the active state only when stepping
    // would miss it.
    object.SetActive(false);
    object.SetActive(true);
    world.Step(kFrame);
    EXPECT_EQ(steps, 1);
    // Disabling the component alone does not stop it.
    owner.StartRoutine(CountFrames(steps));
    owner.set_enabled(false);
    world.Step(kFrame);
    // The stopped routine left 1, the new one's first step made it 2, and the frame run with the
    // component disabled makes it 3.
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
    // One frame finishes the child and carries the parent on to its next wait; the handover costs
    // no extra frame.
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
            // The call comes from the routine's own running step, so its frame has to survive
            // until the co_await below suspends it.
            if (out == 2) o.StopRoutine(me);
            co_await NextFrame{};
        }
    };
    // The handle is assigned only after StartRoutine returns, when the first step has already run.
    // The routine therefore takes self by reference and stops at the count of 2, by which time the
    // handle is set.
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
    // The two 2s differ in origin: mine is two routines with one first step each and no more,
    // theirs is one routine's first step plus one frame.
    EXPECT_EQ(mine, 2);
    EXPECT_EQ(theirs, 2);
}

TEST_F(RoutineTest, ARoutineMayStartOthersDuringItsStep) {
    int spawned = 0;
    auto spawner = [](Owner& o, int& out) -> Routine {
        // Adds a hundred routines while another is in the middle of its step. Each takes its first
        // step inside its own StartRoutine, giving 100 before any frame and 200 after one.
        for (int i = 0; i < 100; ++i) o.StartRoutine(CountFrames(out));
        co_return;
    };
    owner.StartRoutine(spawner(owner, spawned));
    EXPECT_EQ(spawned, 100);
    world.Step(kFrame);
    EXPECT_EQ(spawned, 200);
}

// Long chains run on a constant native stack: a chain that nested one resume per child
// would overflow it well before these lengths.
constexpr int kLongChain = 100000;

TEST_F(RoutineTest, ManyChildrenInARowThatEndAtOnceRunInsideOneStep) {
    int ran = 0;
    bool after = false;
    owner.StartRoutine([](int& out, bool& done) -> Routine {
        // No child suspends, so the loop runs to its end inside StartRoutine and the checks below
        // need no World::Step.
        for (int i = 0; i < kLongChain; ++i) co_await EndAtOnce(out);
        done = true;
    }(ran, after));
    EXPECT_EQ(ran, kLongChain);
    EXPECT_TRUE(after);
    EXPECT_EQ(world.routines().running_count(), 0u);
}

TEST_F(RoutineTest, ADeepChainGoesDownAndBackUpInOneStep) {
    struct Case {
        bool bottom_waits;
        int unwound_at_start;
        std::size_t running_at_start;
    };
    // If every level ends at once, all 100001 levels unwind inside StartRoutine and nothing is
    // left running. If the innermost waits, none has unwound yet, and the whole chain counts as
    // one running routine.
    for (Case c : {Case{false, kLongChain + 1, 0}, Case{true, 0, 1}}) {
        SCOPED_TRACE(c.bottom_waits ? "the innermost waits a frame" : "every level ends at once");
        int unwound = 0;
        owner.StartRoutine(Nested(kLongChain, c.bottom_waits, unwound));
        EXPECT_EQ(unwound, c.unwound_at_start);
        EXPECT_EQ(world.routines().running_count(), c.running_at_start);
        // The innermost's resume carries every parent above it to its end in that same frame.
        world.Step(kFrame);
        EXPECT_EQ(unwound, kLongChain + 1);
        EXPECT_EQ(world.routines().running_count(), 0u);
    }
}

TEST_F(RoutineTest, AParentGoesOnInTheFrameItsChildEnds) {
    using Entry = std::pair<std::string, int64_t>;
    std::vector<Entry> log;
    int ran = 0;
    // Named lambdas: a coroutine lambda's captures live in the lambda, which must outlast it.
    auto note = [&](const char* what) { log.emplace_back(what, world.time().frame()); };
    auto waits_twice = [&]() -> Routine {
        co_await NextFrame{};
        // The first wait ends in frame 1 and this one takes 0.2 s, two more frames, so the child
        // ends in frame 3.
        co_await WaitSeconds{2 * kFrame};
        note("child ends");
    };
    auto middle = [&]() -> Routine {
        // Ends without suspending, so it adds no frame to the times expected below.
        co_await EndAtOnce(ran);
        co_await waits_twice();
        note("middle ends");
    };
    auto parent = [&]() -> Routine {
        note("start");
        co_await middle();
        note("parent after middle");
        co_await NextFrame{};
        note("parent ends");
    };
    owner.StartRoutine(parent());
    for (int i = 0; i < 6; ++i) world.Step(kFrame);
    EXPECT_EQ(log, (std::vector<Entry>{{"start", 0},
                                       {"child ends", 3},
                                       {"middle ends", 3},
                                       {"parent after middle", 3},
                                       {"parent ends", 4}}));
    EXPECT_EQ(ran, 1);
}

TEST_F(RoutineTest, StoppingMidChainFreesEveryFrameAndNothingResumes) {
    enum class Stop { ByHandle, FromInsideTheInnermost, OwnerDestroyed, OwnerDeactivated };
    for (Stop how : {Stop::ByHandle, Stop::FromInsideTheInnermost, Stop::OwnerDestroyed,
                     Stop::OwnerDeactivated}) {
        SCOPED_TRACE(static_cast<int>(how));
        int alive = 0, steps = 0, after_child = 0;
        RoutineHandle handle;
        // Each way of stopping gets a fresh world, since some of them destroy or deactivate the
        // owner. Being declared after the counters, w is destroyed before them, so a token
        // released along with it still has a live count to lower.
        World w;
        SceneObject& holder = w.CreateObject("owner");
        Owner& o = holder.AddComponent<Owner>();
        auto innermost = [&]() -> Routine {
            FrameToken token(alive);
            while (true) {
                ++steps;
                // Stops the root's handle from two levels further down, so the whole chain has to
                // end and not just this routine. It waits for the second step because handle is
                // not yet assigned during the first.
                if (how == Stop::FromInsideTheInnermost && steps == 2) o.StopRoutine(handle);
                co_await NextFrame{};
            }
        };
        auto middle = [&]() -> Routine {
            FrameToken token(alive);
            co_await innermost();
            ++after_child;
        };
        auto root = [&]() -> Routine {
            FrameToken token(alive);
            co_await middle();
            ++after_child;
        };
        handle = o.StartRoutine(root());
        // Root, middle and innermost each hold a token, and all three are suspended at this point.
        EXPECT_EQ(alive, 3);
        w.Step(kFrame);
        EXPECT_EQ(steps, 2);
        if (how == Stop::ByHandle) o.StopRoutine(handle);
        if (how == Stop::OwnerDestroyed) holder.Destroy();
        if (how == Stop::OwnerDeactivated) holder.SetActive(false);
        for (int i = 0; i < 3; ++i) w.Step(kFrame);
        EXPECT_EQ(steps, 2);
        // Stopping must not look to a parent like its child finishing: neither line after a
        // co_await may run, even though the child's frame is gone.
        EXPECT_EQ(after_child, 0);
        EXPECT_EQ(alive, 0);
        EXPECT_EQ(w.routines().running_count(), 0u);
    }
}

}  // namespace
}  // namespace mf
