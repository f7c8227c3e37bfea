#pragma once

#include <cstdint>

#include "engine/fixed_clock.h"
#include "engine/pointer_input.h"
#include "engine/recorded_audio.h"
#include "engine/recording_vibrator.h"
#include "engine/runtime.h"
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
// from a script (or direct calls), audio is recorded, the vibrator only records. The engine's
// systems and their order are the runtime's, as in every host.
class HeadlessHost {
public:
    explicit HeadlessHost(const SceneRegistry& scenes, HeadlessOptions options = {});

    World& world() { return runtime_.world(); }
    float frame_seconds() const { return frame_seconds_; }
    bool booted() const { return runtime_.booted(); }

    // Builds the scene the game starts in; the first step boots it if nobody did.
    void Boot(int build_index = 0) { runtime_.Boot(build_index); }
    void StepFrame() { runtime_.Step(frame_seconds_); }
    void StepFrames(int64_t frames);
    // Whole frames until at least this much game time has passed.
    void StepSeconds(double seconds);

    PointerInput& input() { return input_; }
    const RecordedAudio& audio() const { return audio_; }
    RecordedAudio& audio() { return audio_; }
    RecordingVibrator& vibrator() { return vibrator_; }
    UiEventSystem& event_system() { return runtime_.event_system(); }
    // The ads facade until a real one is provided: answers with scripted outcomes.
    ScriptedAds& ads() { return ads_; }
    Physics& physics() { return runtime_.physics(); }

private:
    float frame_seconds_;
    // Services that components may still reach while the world tears down outlive it.
    PointerInput input_;
    RecordedAudio audio_;
    RecordingVibrator vibrator_;
    Runtime runtime_;
    FixedClock clock_;
    ScriptedAds ads_;
};

}  // namespace mf
