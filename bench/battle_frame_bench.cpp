// The battle frame of bench/battle_setup.h timed without the benchmark library, so that the
// same program builds natively and for WebAssembly under node and the two can be compared on
// one machine (scripts/web-bench). It warms up, times repeats of many frames each, checks
// that the fight is still on after every repeat (so an empty frame is never measured), and
// prints one JSON line: the median and the fastest repeat in microseconds a frame.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/alloc_counter.h"
#include "bench/battle_setup.h"

namespace {

struct Options {
    std::string content_dir = MF_CONTENT_DIR;
    int units = 15;
    int warmup = 300;
    int frames = 5000;
    int repeats = 7;
};

// Empty when the repeat stepped `frames` frames of a fight that is still on, with strikes
// landing.
std::string CheckRepeat(const mf::bench::BattleSetup& battle, int64_t first_frame,
                        int64_t last_frame, int frames, int64_t hp_before) {
    std::string error = battle.CheckFighting();
    if (!error.empty()) return error;
    if (last_frame - first_frame != frames)
        return "the world stepped " + std::to_string(last_frame - first_frame) + " frames, not " +
               std::to_string(frames);
    if (battle.HitPointsLeft() >= hp_before) return "no strike landed";
    return {};
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    return values.size() % 2 == 1 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App app("Times the headless frame of a running battle; prints one JSON line.");
    app.add_option("--content-dir", options.content_dir, "the game's content folder");
    app.add_option("--units", options.units, "units a side")->check(CLI::Range(1, 15));
    app.add_option("--warmup", options.warmup, "frames stepped before timing")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--frames", options.frames, "frames a repeat")->check(CLI::PositiveNumber);
    app.add_option("--repeats", options.repeats, "timed repeats")->check(CLI::PositiveNumber);
    CLI11_PARSE(app, argc, argv);

    std::string error;
    auto battle = mf::bench::BattleSetup::Start(options.content_dir, options.units, error);
    if (battle == nullptr) {
        std::fprintf(stderr, "battle_frame_bench: %s\n", error.c_str());
        return 1;
    }
    mf::HeadlessHost& host = battle->host();
    host.StepFrames(options.warmup);

    using Clock = std::chrono::steady_clock;
    std::vector<double> us_per_frame;
    const uint64_t allocations_before = mf::bench::AllocationCount();
    for (int repeat = 0; repeat < options.repeats; ++repeat) {
        const int64_t first_frame = host.world().time().frame();
        const int64_t hp_before = battle->HitPointsLeft();
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < options.frames; ++i) host.StepFrame();
        const Clock::time_point end = Clock::now();
        error = CheckRepeat(*battle, first_frame, host.world().time().frame(), options.frames,
                            hp_before);
        if (!error.empty()) {
            std::fprintf(stderr, "battle_frame_bench: repeat %d: %s\n", repeat, error.c_str());
            return 1;
        }
        us_per_frame.push_back(std::chrono::duration<double, std::micro>(end - start).count() /
                               options.frames);
    }
    const double allocations =
        static_cast<double>(mf::bench::AllocationCount() - allocations_before) /
        (static_cast<double>(options.frames) * options.repeats);
    std::printf(
        "{\"bench\":\"battle_frame\",\"units_a_side\":%d,\"us_per_frame\":%.3f,"
        "\"us_per_frame_min\":%.3f,\"frames\":%d,\"repeats\":%d,\"warmup\":%d,"
        "\"allocs_per_frame\":%.6f}\n",
        options.units, Median(us_per_frame),
        *std::min_element(us_per_frame.begin(), us_per_frame.end()), options.frames,
        options.repeats, options.warmup, allocations);
    return 0;
}
