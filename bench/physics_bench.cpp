#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "bench/bench_util.h"
#include "engine/pointer_input.h"
#include "engine/pointer_press_system.h"
#include "platform/camera.h"
#include "platform/physics.h"
#include "platform/pointer_press_listener.h"
#include "platform/scene_object.h"
#include "platform/time.h"
#include "platform/world.h"

namespace mf {
namespace {

constexpr int kPerSide = 15;
constexpr int kPeriod = 50;  // fixed steps for the two lines to close in and part again

// Counts what it is told, as a combatant's contact rules would read it.
class ContactTally final : public Component, public ContactListener {
public:
    void OnContactBegin(const Contact& c) override { begins += c.point_count > 0; }
    void OnContactStay(const Contact& c) override { stays += c.other != nullptr; }
    void OnContactEnd(const Contact&) override { ++ends; }
    int64_t begins = 0, stays = 0, ends = 0;
};

// Two lines of 15 capsules, unit for unit facing each other, that walk into each other and
// back: every pair begins, stays for a while and ends once per period.
class Battle {
public:
    Battle() {
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < kPerSide; ++i) {
                SceneObject& unit = world_.CreateObject(side == 0 ? "ally" : "enemy");
                unit.set_tag(side == 0 ? "ally" : "enemy");
                unit.AddComponent<CapsuleCollider>(CapsuleColliderDef{.center = {0, 1, 0}});
                tallies_.push_back(&unit.AddComponent<ContactTally>());
                units_.push_back(&unit);
            }
        }
    }

    void Step() {
        // A triangle wave of the half gap: apart at 0.8, overlapping below 0.5 (half the time).
        float phase = static_cast<float>(step_++ % kPeriod) / kPeriod;
        float half_gap = 0.2f + 0.6f * std::fabs(2 * phase - 1);
        for (int side = 0; side < 2; ++side)
            for (int i = 0; i < kPerSide; ++i)
                units_[side * kPerSide + i]->transform().set_position(
                    {side == 0 ? -half_gap : half_gap, 0, 1.5f * static_cast<float>(i)});
        physics_.FixedStep(Time::kFixedStep);
    }

    int64_t reports() const {
        int64_t total = 0;
        for (const ContactTally* t : tallies_) total += t->begins + t->stays + t->ends;
        return total;
    }

private:
    World world_;
    Physics physics_{world_};
    std::vector<SceneObject*> units_;
    std::vector<ContactTally*> tallies_;
    int64_t step_ = 0;
};

void BM_PhysicsFixedStep30Capsules(benchmark::State& state) {
    Battle battle;
    // Warm: two whole periods let every list reach its largest size.
    for (int i = 0; i < 2 * kPeriod; ++i) battle.Step();
    int64_t reports_before = battle.reports();
    {
        bench::AllocationReport allocations(state);
        for (auto _ : state) battle.Step();
    }
    state.counters["reports_per_step"] = benchmark::Counter(
        static_cast<double>(battle.reports() - reports_before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PhysicsFixedStep30Capsules)->Unit(benchmark::kMicrosecond);

class PressTally final : public Component, public PointerPressListener {
public:
    void OnPointerPressed() override { ++presses; }
    int64_t presses = 0;
};

// A press on every frame, through the camera's ray, onto one of 30 boxes in front of it.
void BM_PointerPressOnCollider(benchmark::State& state) {
    World world;
    Physics physics{world};
    PointerInput input;
    PointerPressSystem presses{world, input, physics};
    SceneObject& eye = world.CreateObject("Main Camera");
    eye.set_tag("MainCamera");
    eye.AddComponent<Camera>();
    PressTally* tally = nullptr;
    for (int i = 0; i < 30; ++i) {
        SceneObject& box = world.CreateObject("box");
        box.transform().set_position({static_cast<float>(i % 6) - 2.5f, 0, 10.0f + i / 6});
        box.AddComponent<BoxCollider>();
        if (i == 2) tally = &box.AddComponent<PressTally>();
    }
    const Vec2 on_box = [&] {
        Vec3 p = eye.GetComponent<Camera>()->WorldToScreenPoint({-0.5f, 0, 10});
        return Vec2{p.x, p.y};
    }();
    auto frame = [&] {
        input.PointerDown(on_box);
        input.SampleInput();
        presses.SampleInput();
        input.PointerUp(on_box);
        input.SampleInput();
    };
    for (int i = 0; i < 10; ++i) frame();
    const int64_t before = tally->presses;
    {
        bench::AllocationReport allocations(state);
        for (auto _ : state) frame();
    }
    state.counters["told_per_press"] = benchmark::Counter(
        static_cast<double>(tally->presses - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_PointerPressOnCollider)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace mf

BENCHMARK_MAIN();
