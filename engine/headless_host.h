#pragma once

#include <cstdint>

#include "engine/doubles/fixed_clock.h"
#include "engine/doubles/recorded_audio.h"
#include "engine/doubles/recording_url_opener.h"
#include "engine/doubles/recording_vibrator.h"
#include "engine/doubles/scripted_ad_sdk.h"
#include "engine/game_host.h"
#include "engine/host_analytics.h"
#include "engine/local_messaging_client.h"
#include "engine/pointer_input.h"
#include "engine/runtime.h"
#include "engine/scripted_device.h"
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

// The host without a window: a fixed frame duration, a seeded random service, a fixed clock
// and a scripted device, stepped frame by frame by tests, the scenario runner and the bot. The
// pointer comes from a script (or direct calls), audio is recorded, the vibrator only records.
// The engine's systems and their order are the runtime's, as in every host.
class HeadlessHost final : public GameHost {
public:
    explicit HeadlessHost(const SceneRegistry& scenes, HeadlessOptions options = {});

    World& world() override { return runtime_.world(); }
    float frame_seconds() const override { return frame_seconds_; }
    bool booted() const override { return runtime_.booted(); }
    void Boot(int build_index = 0) override { runtime_.Boot(build_index); }
    void StepFrame() override;
    void SetScreenSize(Vec2 pixels) override { runtime_.SetScreenSize(pixels); }

    PointerInput& input() override { return input_; }
    const RecordedAudio& audio() const override { return audio_; }
    RecordedAudio& audio() { return audio_; }
    RecordingVibrator& vibrator() { return vibrator_; }
    UiEventSystem& event_system() override { return runtime_.event_system(); }
    ScriptedAdSdk& ads() override { return ads_; }
    Physics& physics() override { return runtime_.physics(); }
    HostAnalytics& analytics() override { return analytics_; }
    LocalMessagingClient& messaging() override { return messaging_; }
    FixedClock* fixed_clock() override { return &clock_; }
    ScriptedDevice* scripted_device() override { return &device_; }
    ScriptedDevice& device() { return device_; }
    RecordingUrlOpener* url_record() override { return &url_opener_; }

private:
    float frame_seconds_;
    // Services that components may still reach while the world tears down outlive it.
    PointerInput input_;
    RecordedAudio audio_;
    RecordingVibrator vibrator_;
    ScriptedDevice device_;
    RecordingUrlOpener url_opener_;
    HostAnalytics analytics_;
    LocalMessagingClient messaging_;
    ScriptedAdSdk ads_;
    Runtime runtime_;
    FixedClock clock_;
};

}  // namespace mf
