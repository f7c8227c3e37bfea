// The whole campaign as `mergefield-sim campaign --ads skip` plays it: the bot through all 50
// levels, three tries each, passing over the levels it loses, headless, at the game's frame
// duration of 1/60 s, with the profile in memory; and, for the figures before passing over
// was the default, the same run stopped at the first level lost (level 14). Reported: game
// seconds simulated per CPU second (goal: at least 10,000), the campaign's CPU seconds, its
// frames and CPU microseconds per frame.
// Measured on 2027-01-03 on the build machine (15 cores of an AMD EPYC, shared with other
// engineers' builds and loaded: load average about 30), release build pinned to one core,
// three runs alternating with main at 9422dcb: all 50 levels 5.0 us a frame (3,320 to 3,350
// times real time, 0.46 to 0.47 CPU seconds; main 5.8 us, 2,830 to 2,860 times); stopped at
// level 14, 3.2 us a frame (5,260 to 5,300 times; main 4,550 to 4,660). Later the same day,
// with the sides' own pairs never made and the bonus bar placed in one walk, three runs
// alternating with main at da7c6c2 (load average about 42): all 50 levels 4.2 us a frame
// (3,970 to 4,010 times, 0.39 CPU seconds; main 5.0 us, 3,310 to 3,320 times); stopped at
// level 14, 2.8 us (5,940 to 5,980 times; main 5,220 to 5,230). The later battles
// field more and stronger units, so the whole campaign costs more a frame. On the tuned
// tables every level is won, so both runs are the whole campaign: 5.1 us a frame, 3,240
// times real time (0.36 CPU seconds, load average about 40). With colliders synced only when
// told of a change and the hidden screens built when first opened, 4.1 us a frame, 4,010 to
// 4,070 times (main at 80a8532, alternately: 5.1 us, 3,290 to 3,300 times). The benchmark
// library's "built as DEBUG" warning is about that library's own build (Debian's package
// compiles it without NDEBUG), not about this program's.
#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "board/level_control.h"
#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "tests/support/fresh_process.h"
#include "tools/campaign/campaign_bot.h"
#include "tools/scenario/scenario_runner.h"

namespace {

void Campaign(benchmark::State& state) {
    // As the command plays by default, on past every level lost; or stopping at the first.
    const bool go_on = state.range(0) != 0;
    mf::SceneContent content;
    std::string error;
    if (!mf::SceneContent::Load(MF_CONTENT_DIR, content, error))
        return state.SkipWithError(error.c_str());
    mf::SceneRegistry scenes;
    mf::RegisterScenes(scenes);
    double game_seconds = 0, cpu_seconds = 0;
    int64_t frames = 0, levels = 0;
    for (auto _ : state) {
        // Each campaign as a fresh process plays it.
        mf::test::FreshProcess();
        mf::MemoryStore store;
        mf::HeadlessHost host(scenes, mf::HeadlessOptions{.fps = 60, .seed = 1});
        host.world().services().Provide<mf::KeyValueStore>(&store);
        host.world().services().Provide<mf::SceneContent>(&content);
        std::ostringstream dumps;
        mf::ScenarioRunner runner(host, store, dumps);
        mf::BotOptions options;
        mf::CampaignBot bot(host, store, runner, options);
        runner.RunLine("frames 1");
        const double cpu_start = mf::ProcessCpuSeconds();
        const double time_start = host.world().time().time();
        const int64_t frame_start = host.world().time().frame();
        for (int32_t i = 0; i < mf::LevelControl::levelCount; ++i) {
            mf::LevelRecord record;
            if (!bot.PlayLevel(record, error)) return state.SkipWithError(error.c_str());
            ++levels;
            if (record.level == mf::LevelControl::levelCount - 1) break;
            if (!record.won && (!go_on || !bot.PassOver(record.level, error))) break;
        }
        cpu_seconds += mf::ProcessCpuSeconds() - cpu_start;
        game_seconds += host.world().time().time() - time_start;
        frames += host.world().time().frame() - frame_start;
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["x_real_time"] = cpu_seconds > 0 ? game_seconds / cpu_seconds : 0;
    state.counters["cpu_s"] = cpu_seconds / runs;
    state.counters["game_s"] = game_seconds / runs;
    state.counters["frames"] = static_cast<double>(frames) / runs;
    state.counters["levels"] = static_cast<double>(levels) / runs;
    state.counters["us_per_frame"] =
        frames > 0 ? cpu_seconds * 1e6 / static_cast<double>(frames) : 0;
}
BENCHMARK(Campaign)->ArgName("go_on")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
