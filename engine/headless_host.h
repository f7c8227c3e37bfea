#pragma once

#include <cstdint>

#include "engine/fixed_clock.h"
#include "engine/pointer_input.h"
#include "engine/pointer_press_system.h"
#include "engine/recorded_audio.h"
#include "engine/recording_vibrator.h"
#include "engine/scripted_ads.h"
#include "engine/ui_event_system.h"
#include "platform/physics.h"
#include "platform/scene_registry.h"
#include "platform/world.h"

namespace mf {

struct HeadlessOptions {
    int fps = 60;
    uint64_t seed = 1;
    int64_t clock_start_milliseconds = FixedClock::kDefaultStartMilliseconds;
    int32_t utc_offset_seconds = 0;
};

// The host without a window: a fixed frame duration, a seeded random service and a fixed
// clock, stepped frame by frame by tests, the scenario runner and the bot. The pointer comes
// from a script (or direct calls), audio is recorded, the vibrator only records.
class HeadlessHost {
public:
    explicit HeadlessHost(const SceneRegistry& scenes, HeadlessOptions options = {});

    World& world() { return world_; }
    float frame_seconds() const { return frame_seconds_; }
    bool booted() const { return booted_; }

    // Builds the scene the game starts in; the first step boots it if nobody did.
    void Boot(int build_index = 0);
    void StepFrame();
    void StepFrames(int64_t frames);
    // Whole frames until at least this much game time has passed.
    void StepSeconds(double seconds);

    PointerInput& input() { return input_; }
    const RecordedAudio& audio() const { return audio_; }
    RecordedAudio& audio() { return audio_; }
    RecordingVibrator& vibrator() { return vibrator_; }
    UiEventSystem& event_system() { return ui_; }
    // The ads facade until a real one is provided: answers with scripted outcomes.
    ScriptedAds& ads() { return ads_; }
    Physics& physics() { return physics_; }

private:
    float frame_seconds_;
    // Services that components may still reach while the world tears down outlive it.
    PointerInput input_;
    RecordedAudio audio_;
    RecordingVibrator vibrator_;
    World world_;
    FixedClock clock_;
    UiEventSystem ui_;
    ScriptedAds ads_;
    // After the world: it joins the world's frame loop, and lets go of it first.
    Physics physics_{world_};
    PointerPressSystem presses_{world_, input_, physics_};
    bool booted_ = false;
};

}  // namespace mf
