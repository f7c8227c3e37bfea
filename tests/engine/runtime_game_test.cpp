// Two hosts stepping the game the same way: the headless host and a bare runtime with devices
// of its own, from the same seed and the same pointer, end a battle in the same world.
#include <gtest/gtest.h>

#include <vector>

#include "board/level_control.h"
#include "combat/ally.h"
#include "combat/enemy.h"
#include "engine/doubles/fixed_clock.h"
#include "engine/doubles/recorded_audio.h"
#include "engine/doubles/recording_vibrator.h"
#include "engine/doubles/scripted_ad_sdk.h"
#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "engine/pointer_input.h"
#include "engine/runtime.h"
#include "platform/button.h"
#include "platform/rect_transform.h"
#include "scene/game_scene.h"
#include "tests/board/headless_game.h"

namespace mf {
namespace {

struct UnitState {
    Vec3 position;
    int32_t hp = 0;
    bool operator==(const UnitState&) const = default;
};

struct BattleState {
    std::vector<UnitState> allies, enemies;
    bool operator==(const BattleState&) const = default;
};

void PrintTo(const UnitState& unit, std::ostream* out) {
    *out << "(" << unit.position.x << ", " << unit.position.y << ", " << unit.position.z << ") hp "
         << unit.hp;
}

constexpr uint64_t kSeed = 7;
constexpr float kFrameSeconds = 1.0f / 60;
constexpr int kBattleFrames = 240;

template <class Unit>
std::vector<UnitState> StatesOf(const std::vector<Ref<Unit>>& units) {
    std::vector<UnitState> states;
    for (const Ref<Unit>& unit : units)
        if (unit) states.push_back({unit->transform().position(), unit->curhp});
    return states;
}

BattleState Snapshot() {
    LevelControl& level = *LevelControl::instance.get();
    return {StatesOf(level.allies), StatesOf(level.enemies)};
}

// Level index 5 against a mixed team, so arrows, walks and contacts all take part.
void PrepareProfile(CachedStore& store) {
    store.SetInt("level_unlock", 5);
    store.SetString("current_team", test::TeamOf({test::Animal(2, 0), test::Human(2, 1),
                                                  test::Animal(1, 2), test::Human(1, 4)}));
}

Vec2 StartButtonCentre() {
    LevelControl& level = *LevelControl::instance.get();
    Rect screen = level.btn_start->GetComponent<RectTransform>()->ScreenRect();
    return (screen.min + screen.max) * 0.5f;
}

// Settles the level, taps FIGHT with the pointer and lets the battle run; `step` steps one
// frame of the host under test.
template <class StepFrame>
BattleState PlayBattle(PointerInput& input, StepFrame step) {
    for (int i = 0; i < 3; ++i) step();
    EXPECT_NE(LevelControl::instance.get(), nullptr);
    if (!LevelControl::instance.get()) return {};
    const BattleState before = Snapshot();
    input.ScriptTap(input.sampled_frames() + 1, StartButtonCentre());
    for (int i = 0; i < kBattleFrames; ++i) step();
    BattleState after = Snapshot();
    EXPECT_FALSE(LevelControl::instance->start_ui->active_in_hierarchy()) << "FIGHT not pressed";
    EXPECT_NE(after, before) << "nobody moved or was hit";
    return after;
}

BattleState OnTheHeadlessHost(const SceneRegistry& scenes) {
    MemoryStore store;
    PrepareProfile(store);
    HeadlessHost host(scenes, {.seed = kSeed});
    EXPECT_EQ(host.frame_seconds(), kFrameSeconds);
    host.world().services().Provide<KeyValueStore>(&store);
    host.world().services().Provide<SceneContent>(&test::ShippedContent());
    host.Boot(kGameSceneIndex);
    return PlayBattle(host.input(), [&] { host.StepFrame(); });
}

// A host of the test's own, as the window host is: the same kinds of clock and ads, its own
// pointer, audio and vibrator.
BattleState OnABareRuntime(const SceneRegistry& scenes) {
    MemoryStore store;
    PrepareProfile(store);
    PointerInput input;
    RecordedAudio audio;
    RecordingVibrator vibrator;
    // Components may still call the ads while the world tears down: they outlive it.
    ScriptedAdSdk ads;
    Runtime runtime(scenes, {input, audio, vibrator}, kSeed);
    FixedClock clock(runtime.world().time());
    runtime.UseClock(clock);
    UseScriptedAdSdk(runtime.world(), ads);
    runtime.world().services().Provide<KeyValueStore>(&store);
    runtime.world().services().Provide<SceneContent>(&test::ShippedContent());
    runtime.Boot(kGameSceneIndex);
    return PlayBattle(input, [&] { runtime.Step(kFrameSeconds); });
}

// One game at a time: the level flow is reached through a static handle.
TEST(RuntimeOnTheGameScene, TwoHostsSteppedTheSameWayFromOneSeedFightTheSameBattle) {
    SceneRegistry scenes;
    RegisterScenes(scenes);
    const BattleState headless = OnTheHeadlessHost(scenes);
    ASSERT_FALSE(::testing::Test::HasFailure());
    const BattleState bare = OnABareRuntime(scenes);
    EXPECT_EQ(bare.allies, headless.allies);
    EXPECT_EQ(bare.enemies, headless.enemies);
}

}  // namespace
}  // namespace mf
