// The window's frame at 540x960 with vsync off and a 15 v 15 battle on screen: the game's step,
// the renderer's draw (its own CPU figure, and the wall time up to glFinish, which includes
// the GPU's work: with Mesa's software renderer under Xvfb that is the CPU too), and the draw
// calls. Goal: at least 120 frames per second. Skipped without a display: run it as
//   xvfb-run -a build/release/bench/mf_window_bench
// The shipped stats are raised in memory so that nobody dies: every measured frame shows a
// running fight of 15 units a side (the last levels bring 15 enemies), with every effect on:
// the money texts of the hits, the victory's confetti and a merge burst playing over and
// over, and a coin burst flying to the panel twice a second.
// Measured on one core (taskset -c 12, Mesa's llvmpipe, --benchmark_min_time=3), paired with
// the tree before the flat programs per kind: the battle 10.4 ms, 96 fps, 54 draw calls (75
// fps, 49 calls before); the catalogue 58 fps, 102 calls (37 fps, 57); the new-unit screen 88
// fps, 43 calls (65 fps, 38). Of the battle's frame, timed by a glFinish after each pass: the
// solid meshes about 6 ms (1.3 of it their vertices and the calls, 2.5 the field's own fill,
// most of the rest the units' small triangles), the shade and particles 1.2 ms, the interface
// 1.2 ms (2 before), the bars and texts over units 0.8 ms (1), the clear 0.5 ms, the banner
// 0.1 ms (0.3). Since then: leaner meshes (the ground's hidden soil top, faces inside other
// boxes); the field drawn first with its depth written untested, and no clear of a frame it
// fills (about 0.3 ms); the contact shade on squares rather than octagons' fans (0.13 ms of
// the discs' 0.97). Paired on core 9 with the tree before those two: 124.2 -> 129.8 fps
// (means of four runs each). With the banner's strip, which this frame has not, only the
// strip's colour is cleared (0.2 ms rather than 0.55).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/window/window_host.h"
#include "bench/bench_util.h"
#include "bench/level_start.h"
#include "board/grid_selection.h"
#include "board/level_control.h"
#include "data/team_text.h"
#include "engine/profile_store.h"
#include "platform/particle_effect.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "screens/panel_money.h"
#include "screens/popup.h"
#include "screens/ui_controller.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kUnitsASide = 15;
constexpr int kFramesPerCoinBurst = 30;

// The first level that brings 15 enemies.
int FullLevel(const mf::SceneContent& content) {
    const auto& levels = content.game.level_data.levels;
    for (std::size_t i = 0; i < levels.size(); ++i)
        if (levels[i].enemies.size() >= kUnitsASide) return static_cast<int>(i);
    return -1;
}

// The game scene in a window (vsync off, the fixed clock) on a fresh profile of its own, which
// `prepare` may fill first; five frames in. Null, with the reason in `error`, when either
// cannot open.
struct WindowGame {
    mf::test::TempFolder folder{"mf_window"};
    mf::ProfileStore::Opened profile;
    mf::SceneRegistry scenes;
    std::unique_ptr<mf::WindowHost> host;
};

template <class Prepare>
std::unique_ptr<WindowGame> OpenWindowGame(mf::SceneContent& content, Prepare prepare,
                                           std::string& error) {
    auto game = std::make_unique<WindowGame>();
    game->profile = mf::ProfileStore::Open(game->folder.path());
    if (!game->profile.persistent) {
        error = game->profile.warning;
        return nullptr;
    }
    prepare(*game->profile.store);
    mf::RegisterScenes(game->scenes);
    mf::WindowHostOptions options;
    options.window.vsync = false;
    options.fixed_clock = true;
    options.sounds_folder = std::string(MF_CONTENT_DIR) + "/sounds";
    game->host = mf::WindowHost::Create(game->scenes, options, error);
    if (!game->host) return nullptr;
    game->host->world().services().Provide<mf::KeyValueStore>(game->profile.store.get());
    game->host->world().services().Provide<mf::SceneContent>(&content);
    game->host->Boot(mf::kGameSceneIndex);
    game->host->StepFrames(5);
    return game;
}

void WindowBattleFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return state.SkipWithError("no display: run under xvfb-run -a");
    mf::SceneContent content;
    std::string error;
    if (!mf::SceneContent::Load(MF_CONTENT_DIR, content, error))
        return state.SkipWithError(error.c_str());
    const int level_index = FullLevel(content);
    if (level_index < 0) return state.SkipWithError("no level brings 15 enemies");
    for (auto* rows : {&content.game.stats.animal_levels, &content.game.stats.human_levels})
        for (mf::dic_item& row : *rows) row = {.damage = 1, .hp = 1'000'000'000};
    mf::current_team team;
    for (int i = 0; i < kUnitsASide; ++i) {
        const auto kind = i % 3 == 2 ? mf::animal_type::human : mf::animal_type::animal;
        team.positions.push_back({kind, static_cast<mf::evolution>(i % 5), i});
    }

    std::unique_ptr<WindowGame> game = OpenWindowGame(
        content,
        [&](mf::KeyValueStore& store) {
            store.SetInt("level_unlock", level_index);
            store.SetString("current_team", mf::TeamText::Serialize(team));
        },
        error);
    if (!game) return state.SkipWithError(error.c_str());
    mf::WindowHost* host = game->host.get();
    const mf::LevelView level = mf::LevelView::Of(host->world());
    if (!mf::bench::PressStart(level)) return state.SkipWithError("no level");
    // Into the fight: every unit has met its opponent.
    host->StepFrames(600);
    if (level->winstatus != mf::winstatus::none) return state.SkipWithError("decided");
    const mf::LevelControl& control = *level;
    for (mf::ParticleEffect* effect : {control.win_par.get(), control.merge_par.get()}) {
        if (!effect) return state.SkipWithError("an effect is missing");
        effect->loop = true;
    }
    control.win_par->Play();
    control.merge_par->Play(control.grid->grids[7]->transform().position());
    mf::PanelMoney* panel = control.panel_money.get();
    if (!panel) return state.SkipWithError("no coin panel");
    int frame = 0;

    host->set_measure_finish(true);
    double step = 0, render_cpu = 0, render_finish = 0, draw_calls = 0;
    for (auto _ : state) {
        if (frame++ % kFramesPerCoinBurst == 0) panel->Effect(*control.grid->grids[2].get());
        host->StepFrame();
        step += host->frame_times().step_milliseconds;
        render_cpu += host->render_stats().cpu_milliseconds;
        render_finish += host->frame_times().finish_milliseconds;
        draw_calls += host->render_stats().draw_calls;
    }
    using benchmark::Counter;
    state.counters["fps"] = Counter(static_cast<double>(state.iterations()), Counter::kIsRate);
    state.counters["step_ms"] = Counter(step, Counter::kAvgIterations);
    state.counters["render_cpu_ms"] = Counter(render_cpu, Counter::kAvgIterations);
    state.counters["render_finish_ms"] = Counter(render_finish, Counter::kAvgIterations);
    state.counters["draw_calls"] = Counter(draw_calls, Counter::kAvgIterations);
    state.counters["units_a_side"] = kUnitsASide;
}
BENCHMARK(WindowBattleFrame)->UseRealTime()->Unit(benchmark::kMillisecond);

// A screen that shows units as turning models over the board: the catalogue open on its first
// tab (11 rows, 11 models, most of them dark shapes) or the new-unit screen (one large model).
void WindowScreenFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        return state.SkipWithError("no display: run under xvfb-run -a");
    mf::SceneContent content;
    std::string error;
    if (!mf::SceneContent::Load(MF_CONTENT_DIR, content, error))
        return state.SkipWithError(error.c_str());
    std::unique_ptr<WindowGame> game = OpenWindowGame(
        content, [](mf::KeyValueStore&) {}, error);
    if (!game) return state.SkipWithError(error.c_str());
    mf::WindowHost* host = game->host.get();
    mf::UIController* controller = mf::UIController::instace.get();
    if (!controller) return state.SkipWithError("no interface");
    const bool catalogue = state.range(0) == 0;
    if (catalogue) {
        controller->ShowDictionary();
    } else if (mf::Popup* screen = controller->NewLevelPopup.get()) {
        screen->Show(std::vector<int32_t>{0, 3});
    }
    // Past the opening animation.
    host->StepFrames(60);
    state.SetLabel(catalogue ? "catalogue" : "new unit");

    host->set_measure_finish(true);
    double render_finish = 0, draw_calls = 0, models = 0;
    {
        mf::bench::AllocationReport report(state);
        for (auto _ : state) {
            host->StepFrame();
            render_finish += host->frame_times().finish_milliseconds;
            draw_calls += host->render_stats().draw_calls;
            models += host->render_stats().model_views;
        }
    }
    using benchmark::Counter;
    state.counters["fps"] = Counter(static_cast<double>(state.iterations()), Counter::kIsRate);
    state.counters["render_finish_ms"] = Counter(render_finish, Counter::kAvgIterations);
    state.counters["draw_calls"] = Counter(draw_calls, Counter::kAvgIterations);
    state.counters["model_views"] = Counter(models, Counter::kAvgIterations);
}
BENCHMARK(WindowScreenFrame)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
