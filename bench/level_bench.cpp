// The idle level frame: the game scene with the first level loaded from the shipped content,
// a fresh profile in a temporary data folder, the headless host, nobody touching the screen.
// One iteration is one World step at 1/60 s (a fixed step most frames). Goal: at most 5 us
// per frame and no allocation. The "standing" variants put 2, 8 or 15 allies on the board
// first, so that the cost of units that only stand shows before combat adds its own (with no
// saved team the first level gives the player one unit).
//
// Measured on the release build (one machine, so read the ratios): the idle frame took about
// 23 us and allocated once per frame while Bullet tested the board's cells against the
// ground every fixed step and the interface hit test (asked every frame by the board) searched
// the scene for canvases and walked their trees with a type test per component. With static
// colliders kept apart and the world's component lists it takes about 4.3 us and allocates
// nothing; the 2, 8 and 15 ally variants went from about 23, 31 and 47 us to 7.5, 15 and 25.
// Later (about 4.0, 5.0, 10.5, 17 us before, 0.77, 0.84, 1.35, 1.9 after): the narrow phase no
// longer runs for pairs whose layers never collide, transforms keep their world values, the
// sync and the broad-phase boxes leave unmoved bodies be, and components without a frame step
// leave the frame list.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_util.h"
#include "bench/level_start.h"
#include "board/level_control.h"
#include "data/player_profile.h"
#include "engine/headless_host.h"
#include "engine/profile_store.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "tests/support/temp_folder.h"

namespace mf {
namespace {

// The game as mergefield-sim runs it, booted and settled on the first level.
class IdleLevel {
public:
    // Allies stand on the first `allies` cells, tiers and kinds mixed so that none could merge.
    bool Open(int allies, std::string& error) {
        if (folder_.path().empty()) {
            error = "cannot make a temporary folder";
            return false;
        }
        if (!SceneContent::Load(MF_CONTENT_DIR, content_, error)) return false;
        profile_ = ProfileStore::Open(folder_.path());
        if (!profile_.persistent) {
            error = profile_.warning;
            return false;
        }
        if (allies > 0) SaveTeam(allies);
        RegisterScenes(scenes_);
        host_ = std::make_unique<HeadlessHost>(scenes_);
        host_->world().services().Provide<KeyValueStore>(profile_.store.get());
        host_->world().services().Provide<SceneContent>(&content_);
        host_->Boot(kGameSceneIndex);
        // The level loads a frame after the boot and its units join a frame later; the rest
        // lets every list and pool reach its steady size.
        host_->StepFrames(120);
        return true;
    }

    void Step() { host_->StepFrame(); }
    World& world() { return host_->world(); }

private:
    void SaveTeam(int allies) {
        current_team team;
        for (int cell = 0; cell < allies; ++cell) {
            animal_type kind = cell % 2 == 0 ? animal_type::animal : animal_type::human;
            team.positions.push_back({kind, static_cast<evolution>(cell / 2 % 8), cell});
        }
        PlayerProfile(*profile_.store).SaveTeam(team);
        std::string ignored;
        profile_.store->Commit(ignored);
    }

    test::TempFolder folder_{"mf_level_bench"};
    SceneContent content_;
    ProfileStore::Opened profile_;
    SceneRegistry scenes_;
    // Last: the world's teardown still reaches the store and the content.
    std::unique_ptr<HeadlessHost> host_;
};

void BM_IdleLevelFrame(benchmark::State& state) {
    IdleLevel level;
    std::string error;
    if (!level.Open(static_cast<int>(state.range(0)), error))
        return state.SkipWithError(error.c_str());
    bench::AllocationReport report(state);
    for (auto _ : state) level.Step();
}
BENCHMARK(BM_IdleLevelFrame)->ArgName("allies")->Arg(0)->Arg(2)->Arg(8)->Arg(15);

// A reload between levels as the end-of-level screen asks for it: the frame that tears the
// scene down and builds it again, and the two after it, in which the level loads from the
// stored profile and its units join. Goal: the three together under one frame budget,
// 16.7 ms, so that the next level comes up without a visible stall. Measured on the release
// build: about 0.19 ms with no saved team and 0.31 ms with 15 allies restored. Later, with
// more screens built per level, about 0.48 and 0.62 ms and 6,100 and 7,100 allocations; with
// scene objects, components and their lists taking reused blocks, 0.33 and 0.45 ms and 540
// and 860 allocations.
void BM_SceneReload(benchmark::State& state) {
    IdleLevel level;
    std::string error;
    if (!level.Open(static_cast<int>(state.range(0)), error))
        return state.SkipWithError(error.c_str());
    bench::AllocationReport report(state);
    for (auto _ : state) {
        level.world().LoadScene(kGameSceneIndex);
        level.Step();
        level.Step();
        level.Step();
    }
}
BENCHMARK(BM_SceneReload)->ArgName("allies")->Arg(0)->Arg(15)->Unit(benchmark::kMillisecond);

// Whole levels as the campaign plays them: two seconds on the board before the start, the
// battle to its end, then four seconds of the end screen (its delays, popups, tweens and the
// bonus bar). The player's team mirrors the level's enemies (kinds and tiers, one a cell),
// so that the fight runs its natural length. One iteration is one level from a scene reload;
// the counters give the frames of a level and the game seconds played per CPU second, the
// campaign's goal being 10,000 (about 1.7 us a frame at 60 frames per second). Measured on
// the release build, levels 3, 10, 20, 30 and 50: about 2,800, 1,500, 850, 480 and 320 times
// real time at first, 7,900, 5,100, 2,900, 1,450 and 900 after the frame work above.
class WholeLevel {
public:
    bool Open(int32_t level_index, std::string& error) {
        if (folder_.path().empty()) {
            error = "cannot make a temporary folder";
            return false;
        }
        if (!SceneContent::Load(MF_CONTENT_DIR, content_, error)) return false;
        const auto& levels = content_.game.level_data.levels;
        if (level_index < 0 || static_cast<std::size_t>(level_index) >= levels.size()) {
            error = "no such level";
            return false;
        }
        level_index_ = level_index;
        for (const auto& enemy : levels[static_cast<std::size_t>(level_index)].enemies) {
            const int cell = static_cast<int>(team_.positions.size());
            if (cell < kCells)
                team_.positions.push_back({enemy.animal_type, enemy.evolution, cell});
        }
        profile_ = ProfileStore::Open(folder_.path());
        if (!profile_.persistent) {
            error = profile_.warning;
            return false;
        }
        ResetProfile();
        RegisterScenes(scenes_);
        host_ = std::make_unique<HeadlessHost>(scenes_, HeadlessOptions{.fps = 60, .seed = 1});
        host_->world().services().Provide<KeyValueStore>(profile_.store.get());
        host_->world().services().Provide<SceneContent>(&content_);
        host_->Boot(kGameSceneIndex);
        host_->StepFrames(5);
        return true;
    }

    // The frames the level took, or -1 when it was never decided.
    int64_t Play() {
        ResetProfile();
        host_->world().LoadScene(kGameSceneIndex);
        int64_t frames = Step(kPreparationFrames);
        LevelView level = LevelView::Of(host_->world());
        if (!bench::PressStart(level)) return -1;
        while (level->winstatus == winstatus::none) {
            if (frames > kMaxFrames) return -1;
            frames += Step(1);
            level = LevelView::Of(host_->world());
            if (!level) return -1;
        }
        return frames + Step(kEndScreenFrames);
    }

private:
    static constexpr int kCells = 15;
    static constexpr int64_t kPreparationFrames = 120;
    static constexpr int64_t kEndScreenFrames = 240;
    static constexpr int64_t kMaxFrames = 60 * 300;

    int64_t Step(int64_t frames) {
        for (int64_t i = 0; i < frames; ++i) host_->StepFrame();
        return frames;
    }
    // The level and the team every iteration starts from, whatever the last one won or lost.
    void ResetProfile() {
        profile_.store->SetInt("level_unlock", level_index_);
        PlayerProfile(*profile_.store).SaveTeam(team_);
        std::string ignored;
        profile_.store->Commit(ignored);
    }

    test::TempFolder folder_{"mf_level_bench"};
    SceneContent content_;
    ProfileStore::Opened profile_;
    SceneRegistry scenes_;
    current_team team_;
    int32_t level_index_ = 0;
    // Last: the world's teardown still reaches the store and the content.
    std::unique_ptr<HeadlessHost> host_;
};

void BM_WholeLevel(benchmark::State& state) {
    WholeLevel level;
    std::string error;
    if (!level.Open(static_cast<int32_t>(state.range(0)), error))
        return state.SkipWithError(error.c_str());
    int64_t frames = 0;
    for (auto _ : state) {
        const int64_t played = level.Play();
        if (played < 0) return state.SkipWithError("the level was never decided");
        frames += played;
    }
    const double game_seconds = static_cast<double>(frames) / 60.0;
    state.counters["frames_per_level"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
    state.counters["x_real_time"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WholeLevel)
    ->ArgName("level_index")
    ->Arg(2)
    ->Arg(9)
    ->Arg(19)
    ->Arg(29)
    ->Arg(49)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace mf

BENCHMARK_MAIN();
