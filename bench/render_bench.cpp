// Frames of the game scene drawn by the renderer at 540x960 in an OpenGL 3.3 core context
// (under Xvfb: Mesa's llvmpipe, a CPU rasteriser), in a battle of 15 a side. Goal: at least
// 120 frames per second for a whole frame (game step, Draw and glFinish), i.e. at most
// 8.3 ms. Counters: the renderer's own CPU time inside Draw, draw calls and triangles per
// frame. Skips itself without a display.
//
// With MF_RENDER_SHOTS=DIR it also saves PNG pictures of the first level, a full board, a
// battle under way and its end into DIR, to be looked at as a player would.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_util.h"
#include "bench/level_start.h"
#include "board/level_control.h"
#include "data/team_text.h"
#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "render/scene_renderer.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "tests/render/gl_test_context.h"

namespace {

constexpr int kWidth = 540;
constexpr int kHeight = 960;
constexpr int32_t kLevelIndex = 4;

// The game scene on a headless host with an in-memory profile, and a renderer drawing it.
class Stage {
public:
    bool Open(std::string& why) {
        gl_ = mf::test::GlTestContext::Make(kWidth, kHeight, why);
        if (!gl_) return false;
        renderer_ = mf::SceneRenderer::Create(&mf::test::GlTestContext::Load, {}, why);
        if (!renderer_) return false;
        return mf::SceneContent::Load(MF_CONTENT_DIR, content_, why);
    }

    // `units` a side, tiers and kinds mixed; `tough` keeps everyone alive for the whole run.
    void Boot(int units, bool tough, int32_t level_index = kLevelIndex) {
        if (tough)
            for (auto* rows :
                 {&content_.game.stats.animal_levels, &content_.game.stats.human_levels})
                for (mf::dic_item& row : *rows) row = {.damage = 1, .hp = 1'000'000'000};
        mf::level& level = content_.game.level_data.levels[level_index];
        mf::current_team team;
        if (units > 0) level.enemies.clear();
        for (int i = 0; i < units; ++i) {
            const auto kind = i % 3 == 2 ? mf::animal_type::human : mf::animal_type::animal;
            const auto tier = static_cast<mf::evolution>(i % 11);
            level.enemies.push_back({kind, static_cast<mf::evolution>((i + 3) % 11)});
            team.positions.push_back({kind, tier, i});
        }
        store_ = std::make_unique<mf::MemoryStore>();
        store_->SetInt("level_unlock", level_index);
        if (units > 0) store_->SetString("current_team", mf::TeamText::Serialize(team));
        scenes_ = mf::SceneRegistry();
        mf::RegisterScenes(scenes_);
        host_.reset();
        host_ =
            std::make_unique<mf::HeadlessHost>(scenes_, mf::HeadlessOptions{.fps = 60, .seed = 1});
        host_->world().services().Provide<mf::KeyValueStore>(store_.get());
        host_->world().services().Provide<mf::SceneContent>(&content_);
        host_->Boot(mf::kGameSceneIndex);
        Step(5);
    }

    // Frames of the game, each fitted to the screen as the window keeps it.
    mf::LevelView level() const { return mf::LevelView::Of(host_->world()); }
    void Step(int frames) {
        for (int i = 0; i < frames; ++i) {
            host_->StepFrame();
            for (mf::Camera* camera : world().ActiveComponents<mf::Camera>())
                camera->screen_size = {kWidth, kHeight};
            for (mf::Canvas* canvas : world().ActiveComponents<mf::Canvas>())
                canvas->screen_size = {kWidth, kHeight};
        }
    }
    void Draw() {
        gl_->Bind();
        renderer_->Draw(world(), kWidth, kHeight);
        gl_->Finish();
    }
    void Shot(const char* folder, const char* name) {
        Draw();
        if (std::getenv("MF_RENDER_DUMP")) Dump(name);
        gl_->SavePng((std::filesystem::path(folder) / name).string());
    }

    void Dump(const char* name) {
        std::printf("== %s\n", name);
        for (const mf::Image* i : world().ActiveComponents<mf::Image>()) {
            const auto* rt = i->object().GetComponent<mf::RectTransform>();
            if (!rt) continue;
            const mf::Rect r = rt->ScreenRect();
            std::printf("image %-24s %6.0f %6.0f %6.0f %6.0f  rgba %.2f %.2f %.2f %.2f fill %.2f\n",
                        i->object().name().c_str(), r.min.x, r.min.y, r.max.x, r.max.y, i->color.r,
                        i->color.g, i->color.b, i->color.a, i->fill_amount);
        }
        for (const mf::Text* t : world().ActiveComponents<mf::Text>()) {
            const auto* rt = t->object().GetComponent<mf::RectTransform>();
            if (!rt) continue;
            const mf::Rect r = rt->ScreenRect();
            std::printf("text  %-24s %6.0f %6.0f %6.0f %6.0f  size %.0f '%s'\n",
                        t->object().name().c_str(), r.min.x, r.min.y, r.max.x, r.max.y,
                        t->font_size, t->text.c_str());
        }
    }
    mf::World& world() { return host_->world(); }
    const mf::RenderStats& stats() const { return renderer_->stats(); }

private:
    std::unique_ptr<mf::test::GlTestContext> gl_;
    std::unique_ptr<mf::SceneRenderer> renderer_;
    mf::SceneContent content_;
    mf::SceneRegistry scenes_;
    std::unique_ptr<mf::MemoryStore> store_;
    std::unique_ptr<mf::HeadlessHost> host_;
};

void Report(benchmark::State& state, double renderer_ms, double draw_calls, double triangles) {
    const double frames = static_cast<double>(state.iterations());
    state.counters["renderer_ms"] = renderer_ms / frames;
    state.counters["draw_calls"] = draw_calls / frames;
    state.counters["triangles"] = triangles / frames;
    state.counters["fps"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}

// A whole frame of a running battle: the game's step, Draw and glFinish.
void BattleFrame(benchmark::State& state) {
    Stage stage;
    std::string why;
    if (!stage.Open(why)) return state.SkipWithError(why.c_str());
    stage.Boot(static_cast<int>(state.range(0)), true);
    mf::bench::PressStart(stage.level());
    // Into the fight, every pool grown and every mesh uploaded.
    stage.Step(300);
    stage.Draw();
    double renderer_ms = 0, draw_calls = 0, triangles = 0;
    {
        mf::bench::AllocationReport report(state);
        for (auto _ : state) {
            stage.Step(1);
            stage.Draw();
            renderer_ms += stage.stats().cpu_milliseconds;
            draw_calls += stage.stats().draw_calls;
            triangles += stage.stats().triangles;
        }
    }
    Report(state, renderer_ms, draw_calls, triangles);
}
BENCHMARK(BattleFrame)->Arg(15)->Unit(benchmark::kMillisecond)->MinTime(3)->UseRealTime();

// The board before the battle: the interface at its fullest (shop, prices, coins).
void BoardFrame(benchmark::State& state) {
    Stage stage;
    std::string why;
    if (!stage.Open(why)) return state.SkipWithError(why.c_str());
    stage.Boot(15, true);
    stage.Draw();
    double renderer_ms = 0, draw_calls = 0, triangles = 0;
    for (auto _ : state) {
        stage.Step(1);
        stage.Draw();
        renderer_ms += stage.stats().cpu_milliseconds;
        draw_calls += stage.stats().draw_calls;
        triangles += stage.stats().triangles;
    }
    Report(state, renderer_ms, draw_calls, triangles);
}
BENCHMARK(BoardFrame)->Unit(benchmark::kMillisecond)->MinTime(2)->UseRealTime();

void SaveShots(const char* folder) {
    std::filesystem::create_directories(folder);
    Stage stage;
    std::string why;
    if (!stage.Open(why)) return;
    stage.Boot(0, false, 0);
    stage.Shot(folder, "first_level.png");
    stage.Boot(15, false);
    stage.Shot(folder, "full_board.png");
    mf::bench::PressStart(stage.level());
    stage.Step(150);
    stage.Shot(folder, "battle.png");
    for (int i = 0; i < 60 * 120 && stage.level()->winstatus == mf::winstatus::none; ++i)
        stage.Step(1);
    stage.Step(60 * 4);
    stage.Shot(folder, "battle_end.png");
}

}  // namespace

int main(int argc, char** argv) {
    if (const char* folder = std::getenv("MF_RENDER_SHOTS")) SaveShots(folder);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
