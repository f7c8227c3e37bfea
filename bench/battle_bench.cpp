// A battle frame on the game scene (bench/battle_setup.h): N player units against N enemies,
// fighting. Goal: at most 83 us a frame (1 % of a 120 Hz frame) and no heap allocation once
// the battle runs. Measured on the development machine (release build): about 7, 28 and 60 us
// for 2, 8 and 15 a side, and allocations per frame around 1e-4 (the benchmark library's own);
// later about 1.5, 8 and 21 us, with the narrow phase, the syncs and the broad-phase boxes left
// to the pairs and bodies that need them.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/battle_setup.h"
#include "bench/bench_util.h"

namespace {

void BattleFrame(benchmark::State& state) {
    const int units = static_cast<int>(state.range(0));
    std::string error;
    auto battle = mf::bench::BattleSetup::Start(MF_CONTENT_DIR, units, error);
    if (battle == nullptr) return state.SkipWithError(error.c_str());
    mf::HeadlessHost& host = battle->host();
    {
        mf::bench::AllocationReport report(state);
        for (auto _ : state) host.StepFrame();
    }
    state.counters["units_a_side"] = units;
}
BENCHMARK(BattleFrame)->Arg(2)->Arg(8)->Arg(15)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
