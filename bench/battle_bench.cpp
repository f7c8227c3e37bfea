// A battle frame on the game scene: N player units against N enemies, fighting, with a real
// profile store in a temporary folder, fixed steps of 0.02 s and frames of 1/60 s. Goal: at
// most 83 us a frame (1 % of a 120 Hz frame) and no heap allocation once the battle runs.
// The shipped stats are raised in memory so that nobody dies: every measured frame is one of
// a running fight (walking, engagements, strikes, arrows, money texts). Measured on the
// development machine (release build): about 7, 28 and 60 us for 2, 8 and 15 a side, and
// allocations per frame around 1e-4 (the benchmark library's own); later about 1.5, 8 and 21
// us, with the narrow phase, the syncs and the broad-phase boxes left to the pairs and bodies
// that need them.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bench/bench_util.h"
#include "board/level_control.h"
#include "data/team_text.h"
#include "engine/headless_host.h"
#include "engine/profile_store.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int32_t kLevelIndex = 4;

void BattleFrame(benchmark::State& state) {
    const int units = static_cast<int>(state.range(0));
    mf::SceneContent content;
    std::string error;
    if (!mf::SceneContent::Load(MF_CONTENT_DIR, content, error))
        return state.SkipWithError(error.c_str());
    // Tough enough to fight for the whole run, weak enough that every hit counts.
    for (auto* rows : {&content.game.stats.animal_levels, &content.game.stats.human_levels})
        for (mf::dic_item& row : *rows) row = {.damage = 1, .hp = 1'000'000'000};
    mf::level& level = content.game.level_data.levels[kLevelIndex];
    level.enemies.clear();
    mf::current_team team;
    for (int i = 0; i < units; ++i) {
        const auto kind = i % 3 == 2 ? mf::animal_type::human : mf::animal_type::animal;
        level.enemies.push_back({kind, mf::evolution::e2});
        team.positions.push_back({kind, mf::evolution::e2, i});
    }

    mf::test::TempFolder folder("mf_battle");
    mf::ProfileStore::Opened profile = mf::ProfileStore::Open(folder.path());
    if (!profile.persistent) return state.SkipWithError(profile.warning.c_str());
    profile.store->SetInt("level_unlock", kLevelIndex);
    profile.store->SetString("current_team", mf::TeamText::Serialize(team));

    mf::SceneRegistry scenes;
    mf::RegisterScenes(scenes);
    mf::HeadlessHost host(scenes, mf::HeadlessOptions{.fps = 60, .seed = 1});
    host.world().services().Provide<mf::KeyValueStore>(profile.store.get());
    host.world().services().Provide<mf::SceneContent>(&content);
    host.Boot(mf::kGameSceneIndex);
    host.StepFrames(5);
    mf::LevelControl* control = mf::LevelControl::instance.get();
    if (control == nullptr) return state.SkipWithError("no level");
    control->StartBattle();
    // Into the fight: every animal has met its opponent and every pool has grown.
    host.StepFrames(600);
    if (control->winstatus != mf::winstatus::none) return state.SkipWithError("decided");

    {
        mf::bench::AllocationReport report(state);
        for (auto _ : state) host.StepFrame();
    }
    state.counters["units_a_side"] = units;
}
BENCHMARK(BattleFrame)->Arg(2)->Arg(8)->Arg(15)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
