// Steady-frame cost of the engine core: the loop itself, tweens, routines, timers and frame
// steps, each with its heap allocations per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "bench/bench_util.h"
#include "platform/world.h"

namespace mf {
namespace {

// In seconds, so 60 steps make one second of game time.
constexpr float kFrame = 1.0f / 60.0f;

class Ticker final : public Component {
public:
    int frames = 0;

protected:
    // The smallest possible frame step, so the measured time is nearly all the cost of the world
    // reaching the component.
    void OnFrame() override { ++frames; }
};

class Looper final : public Component {
public:
    // Suspends once per pass, so each world step resumes it exactly once and it never ends.
    static Routine Forever() {
        while (true) co_await NextFrame{};
    }
    // Each frame a child that awaits a grandchild, both ending at once, then a wait: a frame
    // of a size used before and two hand-overs each way.
    static Routine Grandchild() { co_return; }
    static Routine Child() { co_await Grandchild(); }
    static Routine ForeverWithChildren() {
        while (true) {
            co_await Child();
            co_await NextFrame{};
        }
    }
};

// Takes the first frames out of the measurement, since lists and pools that grow on first use
// would otherwise show up as allocations of the timed loop.
void WarmUp(World& world) {
    for (int i = 0; i < 3; ++i) world.Step(kFrame);
}

void BM_EmptyFrame(benchmark::State& state) {
    World world;
    WarmUp(world);
    // Created after the set-up and warm-up, so their allocations fall outside the count. It is
    // destroyed before the world, so the teardown is not counted either.
    bench::AllocationReport report(state);
    for (auto _ : state) world.Step(kFrame);
}
BENCHMARK(BM_EmptyFrame);

void BM_RunningTweens(benchmark::State& state) {
    World world;
    auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        SceneObject& object = world.CreateObject("tweened");
        // Long enough never to finish inside the run.
        world.tweens().Move(object.transform(), {100, 0, 0}, 1e9f).SetEase(Ease::InOutSine);
    }
    WarmUp(world);
    bench::AllocationReport report(state);
    for (auto _ : state) world.Step(kFrame);
    // One item is one tween in one frame: 1,000 tweens over 500 iterations give 500,000 items, and
    // the item rate gives the cost per tween.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_RunningTweens)->Arg(1000);

void BM_ResumedRoutines(benchmark::State& state) {
    World world;
    auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto& looper = world.CreateObject("looper").AddComponent<Looper>();
        // Each routine runs on its own object, so the figure includes walking 1,000 owners and not
        // one long list on a single owner.
        looper.StartRoutine(Looper::Forever());
    }
    WarmUp(world);
    bench::AllocationReport report(state);
    for (auto _ : state) world.Step(kFrame);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ResumedRoutines)->Arg(1000);

void BM_ResumedRoutinesWithChildren(benchmark::State& state) {
    World world;
    auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        auto& looper = world.CreateObject("looper").AddComponent<Looper>();
        looper.StartRoutine(Looper::ForeverWithChildren());
    }
    WarmUp(world);
    bench::AllocationReport report(state);
    for (auto _ : state) world.Step(kFrame);
    // Only the outer routines count as items. Each also starts and finishes two short ones per
    // frame, so 1,000 items stand for 2,000 routine frames created and released.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ResumedRoutinesWithChildren)->Arg(1000);

void BM_PendingTimers(benchmark::State& state) {
    World world;
    auto count = static_cast<int>(state.range(0));
    SceneObject& owner = world.CreateObject("owner");
    // At 1/60 s a step, a delay of 1e9 s is some 60 billion steps away, so no timer fires and the
    // loop measures waiting alone. All of them share one owner.
    for (int i = 0; i < count; ++i) world.timers().After(owner, 1e9f, [] {});
    WarmUp(world);
    bench::AllocationReport report(state);
    for (auto _ : state) world.Step(kFrame);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PendingTimers)->Arg(1000);

void BM_FrameSteps(benchmark::State& state) {
    World world;
    auto count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) world.CreateObject("ticker").AddComponent<Ticker>();
    WarmUp(world);
    bench::AllocationReport report(state);
    for (auto _ : state) world.Step(kFrame);
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameSteps)->Arg(10000);

}  // namespace
}  // namespace mf

BENCHMARK_MAIN();
