/*
 * Steps a world by hand and checks after a known number of frames where tweens, timers and calls
 * posted to the main thread stand. All three are driven from World::Step, so a test starts some
 * work, steps, then reads the value, the callback's counter or the count of work still running.
 * Work is tied to an object or component and is dropped without its callback once that owner is
 * gone. Tweens run on game time and timers on real time unless told otherwise, which matters
 * wherever the time scale isn't 1.
 */
#include "platform/tween.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/image.h"
#include "platform/rect_transform.h"
#include "platform/world.h"

namespace mf {
namespace {

constexpr float kFrame = 0.1f;

class TweenTest : public ::testing::Test {
protected:
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
    World world;
    // Members are initialised in the order they are declared, so world must stay above object and
    // object above transform: each reference is taken from the member before it.
    SceneObject& object = world.CreateObject("target");
    Transform& transform = object.transform();
};

TEST_F(TweenTest, MoveFollowsItsEaseAndLandsExactlyOnTheEnd) {
    world.tweens().Move(transform, {10, 0, 0}, 1).SetEase(Ease::Linear);
    Frames(5);
    EXPECT_NEAR(transform.position().x, 5, 1e-4);
    Frames(5);
    EXPECT_EQ(transform.position(), (Vec3{10, 0, 0}));
    EXPECT_EQ(world.tweens().running_count(), 0u);
}

TEST_F(TweenTest, DefaultEaseIsOutQuad) {
    world.tweens().LocalMoveAxis(transform, Axis::Y, 1, 1);
    Frames(5);
    // Out-quad is 1 - (1 - t)^2, so halfway through it gives 1 - 0.25 = 0.75, where a linear tween
    // would stand at 0.5.
    EXPECT_NEAR(transform.local_position().y, 0.75f, 1e-4);
}

TEST_F(TweenTest, DelayHoldsTheStartValueUntilTheTweenBegins) {
    world.tweens().Scale(transform, 3.0f, 1).SetEase(Ease::Linear).SetDelay(0.5f);
    Frames(3);
    transform.set_local_scale({2, 2, 2});  // moved before the start: the tween starts here
    Frames(2);
    EXPECT_NEAR(transform.local_scale().x, 2, 1e-4);
    Frames(5);
    // Five frames after the delay are half of the run from 2 to 3, hence 2.5. A tween that had
    // started from a scale of 1 would read 2 here.
    EXPECT_NEAR(transform.local_scale().x, 2.5f, 1e-4);
}

TEST_F(TweenTest, SpeedBasedDurationFollowsFromTheDistance) {
    transform.set_position({0, 0, 0});
    // The 2 is a speed here, in units per second: 4 units take 4 / 2 = 2 s, which is twenty
    // frames.
    world.tweens().Move(transform, {0, 0, 4}, 2).SetSpeedBased().SetEase(Ease::Linear);
    Frames(10);
    EXPECT_NEAR(transform.position().z, 2, 1e-4);
    Frames(10);
    EXPECT_FLOAT_EQ(transform.position().z, 4);
}

TEST_F(TweenTest, KillAllOnTargetLeavesValuesWhereTheyStand) {
    auto& rect = object.AddComponent<RectTransform>();
    auto& image = object.AddComponent<Image>();
    image.fill_amount = 0;
    world.tweens().Move(transform, {10, 0, 0}, 1).SetEase(Ease::Linear);
    world.tweens().AnchorPos(rect, {100, 0}, 1).SetEase(Ease::Linear);
    world.tweens().Fill(image, 1, 1).SetEase(Ease::Linear);
    bool completed = false;
    world.tweens().Rotate(transform, {0, 90, 0}, 1).OnComplete([&] { completed = true; });
    Frames(3);
    Vec3 position = transform.position();
    Quat rotation = transform.rotation();

    // Four tweens are running: two on the object's transform and one on each of its two
    // components. Killing by object reaches the components' tweens too, and the result is the
    // number ended.
    EXPECT_EQ(world.tweens().Kill(object), 4);
    Frames(5);
    EXPECT_EQ(transform.position(), position);
    EXPECT_EQ(transform.rotation(), rotation);
    // Three of ten frames ran before the kill, so 0.3 of the way to 100 is 30; the five frames
    // after it add nothing.
    EXPECT_NEAR(rect.anchored_position.x, 30, 1e-3);
    EXPECT_NEAR(image.fill_amount, 0.3f, 1e-5);
    EXPECT_FALSE(completed);
}

TEST_F(TweenTest, KillWithCompleteJumpsToTheEndAndCallsBack) {
    int completed = 0;
    world.tweens().Move(transform, {10, 0, 0}, 1).OnComplete([&] { ++completed; });
    Frames(2);
    // The true asks for completion: the end value is set and the callback runs inside this call,
    // with no further step.
    world.tweens().Kill(object, true);
    EXPECT_EQ(transform.position(), (Vec3{10, 0, 0}));
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, ATweenWhoseTargetIsGoneIsDroppedWithItsCallback) {
    bool completed = false;
    float last = -1;
    SceneObject& owner = world.CreateObject("owner");
    world.tweens().Value(owner, 0, 1, 0.5f, [&last](float v) { last = v; }).OnComplete([&] {
        completed = true;
    });
    world.tweens().Move(transform, {1, 1, 1}, 0.5f).OnComplete([&] { completed = true; });
    Frames(1);
    owner.Destroy();
    object.Destroy();
    // Twice the tweens' length of 0.5 s, so one that had survived its target would have completed
    // by now.
    Frames(10);
    EXPECT_FALSE(completed);
    EXPECT_LT(last, 1);
    EXPECT_EQ(world.tweens().running_count(), 0u);
}

TEST_F(TweenTest, RealTimeTweensIgnoreTheTimeScale) {
    float game = 0, real = 0;
    // At half speed, four frames are 0.4 s of real time but 0.2 s of game time, and a linear 0 to
    // 1 tween of one second shows just that number.
    world.time().set_time_scale(0.5f);
    world.tweens().Value(object, 0, 1, 1, [&](float v) { game = v; }).SetEase(Ease::Linear);
    world.tweens()
        .Value(object, 0, 1, 1, [&](float v) { real = v; })
        .SetEase(Ease::Linear)
        .SetUpdate(TimeMode::Real);
    Frames(4);
    EXPECT_NEAR(game, 0.2f, 1e-5);
    EXPECT_NEAR(real, 0.4f, 1e-5);
}

TEST_F(TweenTest, ACompletionCallbackMayStartTheNextTween) {
    // Chains of many tweens grow the pool while it is being walked.
    int chained = 0;
    // A named std::function lets the lambda call itself through its reference capture. It has to
    // outlive the frames below, as the tweens' callbacks refer to it.
    std::function<void()> next = [&] {
        if (++chained < 300)
            world.tweens().Value(object, 0, 1, 0, [](float) {}).OnComplete([&] { next(); });
    };
    for (int i = 0; i < 50; ++i) world.tweens().Value(object, 0, 1, 0, [](float) {});
    world.tweens().Value(object, 0, 1, 0, [](float) {}).OnComplete([&] { next(); });
    // More frames than the chain has links, so it finishes even if each new tween has to wait for
    // the frame after the one that started it.
    Frames(400);
    EXPECT_EQ(chained, 300);
}

TEST_F(TweenTest, HandleGoesStaleOnceTheTweenEnds) {
    TweenHandle handle = world.tweens().Move(transform, {1, 0, 0}, 0.2f);
    EXPECT_TRUE(handle.active());
    Frames(2);
    EXPECT_FALSE(handle.active());
    // Calls on a stale handle do nothing but can still be chained.
    handle.SetEase(Ease::InBack).Kill();  // harmless
    TweenHandle fresh = world.tweens().Move(transform, {2, 0, 0}, 1);
    handle.Kill();
    EXPECT_TRUE(fresh.active()) << "a stale handle must not reach a reused record";
}

TEST(Timers, DelayedCallRunsOnceAfterItsDelayInRealTime) {
    World world;
    SceneObject& owner = world.CreateObject("owner");
    world.time().set_time_scale(0.25f);
    std::vector<int64_t> fired;
    // With no time mode given the delay is real time: 0.3 s is three frames in spite of the time
    // scale of 0.25. Storing frame numbers shows both when the call ran and that it ran once.
    world.timers().After(owner, 0.3f, [&] { fired.push_back(world.time().frame()); });
    for (int i = 0; i < 10; ++i) world.Step(0.1f);
    EXPECT_EQ(fired, std::vector<int64_t>{3});
}

TEST(Timers, GameTimeTimersFollowTheTimeScale) {
    World world;
    SceneObject& owner = world.CreateObject("owner");
    world.time().set_time_scale(0.5f);
    std::vector<int64_t> fired;
    world.timers().After(
        owner, 0.3f, [&] { fired.push_back(world.time().frame()); }, TimeMode::Game);
    for (int i = 0; i < 10; ++i) world.Step(0.1f);
    // Each frame adds 0.1 * 0.5 = 0.05 s of game time, so 0.3 s is reached in the sixth.
    EXPECT_EQ(fired, std::vector<int64_t>{6});
}

TEST(Timers, ACallWhoseOwnerIsGoneIsDropped) {
    World world;
    SceneObject& owner = world.CreateObject("owner");
    auto& component = world.CreateObject("other").AddComponent<Image>();
    int calls = 0;
    world.timers().After(owner, 0.2f, [&] { ++calls; });
    // An owner may be a single component: this one is destroyed while its object lives on, and its
    // call goes with it.
    world.timers().After(component, 0.2f, [&] { ++calls; });
    owner.Destroy();
    world.Destroy(component);
    for (int i = 0; i < 5; ++i) world.Step(0.1f);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(world.timers().pending_count(), 0u);
}

TEST(Timers, CancelStopsOneAndCancelAllStopsAnOwnersCalls) {
    World world;
    SceneObject& a = world.CreateObject("a");
    SceneObject& b = world.CreateObject("b");
    int calls = 0;
    // Each call adds to its own decimal digit, so the total tells which ones ran: 100 means b's
    // alone.
    TimerHandle first = world.timers().After(a, 0.1f, [&] { calls += 1; });
    world.timers().After(a, 0.1f, [&] { calls += 10; });
    world.timers().After(b, 0.1f, [&] { calls += 100; });
    world.timers().Cancel(first);
    EXPECT_FALSE(world.timers().Pending(first));
    // One and not two, as the call cancelled by its handle no longer counts among a's.
    EXPECT_EQ(world.timers().CancelAll(a), 1);
    for (int i = 0; i < 3; ++i) world.Step(0.1f);
    EXPECT_EQ(calls, 100);
}

TEST(MainThreadQueue, CallsPostedFromOtherThreadsRunOnTheNextFrameInOrder) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "posts from other threads; the browser build has one";
#endif
    World world;
    SceneObject& owner = world.CreateObject("owner");
    SceneObject& doomed = world.CreateObject("gone");
    // Destroying the object and stepping once empties this handle, so what is posted through it
    // has no living owner.
    Ref<Tracked> gone(&doomed);
    doomed.Destroy();
    world.Step(0.1f);

    std::vector<int> seen;
    constexpr int kThreads = 4, kPosts = 250;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i) {
                // The value holds both thread and position: 503 is 2 * 250 + 3, post 3 of thread
                // 2, and v / kPosts gives the thread back. seen needs no lock, because the posted
                // calls run on the stepping thread and not on the one that posts.
                world.main_thread_queue().Post(Ref<Tracked>(&owner),
                                               [&seen, v = t * kPosts + i] { seen.push_back(v); });
                world.main_thread_queue().Post(gone, [&seen] { seen.push_back(-1); });
            }
        });
    // Joining first makes sure that all posts are queued, so the single step below has to run
    // every one.
    for (auto& thread : threads) thread.join();
    EXPECT_TRUE(seen.empty()) << "nothing runs before a frame drains the queue";
    world.Step(0.1f);

    // Every call for the live owner ran, none for the destroyed one, each thread's in order.
    ASSERT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kPosts));
    // Calls of different threads may interleave, so each thread has its own last value and only
    // that one has to rise.
    std::vector<int> last(kThreads, -1);
    for (int v : seen) {
        ASSERT_GE(v, 0);
        EXPECT_GT(v, last[v / kPosts]);
        last[v / kPosts] = v;
    }
}

TEST(MainThreadQueue, AnOwnerAliveAtTheDrainGetsItsCallEvenIfDestroyedThatFrame) {
    World world;
    SceneObject& owner = world.CreateObject("owner");
    Ref<Tracked> owner_ref(&owner);
    int calls = 0;
    world.main_thread_queue().Post(owner_ref, [&] { ++calls; });
    owner.Destroy();  // goes at the end of the next frame, after the drain
    world.Step(0.1f);
    world.main_thread_queue().Post(owner_ref, [&] { calls += 10; });
    // An empty Ref counts as an owner that is gone, not as a call without an owner, so this one is
    // dropped as well.
    world.main_thread_queue().Post(Ref<Tracked>(), [&] { calls += 100; });
    world.Step(0.1f);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace mf
