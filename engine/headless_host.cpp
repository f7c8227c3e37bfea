/*
 * Builds a windowless host by handing its own recorded and scripted services to the runtime's
 * world, then steps that runtime one fixed frame at a time.
 */
#include "engine/headless_host.h"

namespace mf {

// An fps of zero or less falls back to 60. clock_ takes the runtime's time, so runtime_ must stay
// declared before it.
HeadlessHost::HeadlessHost(const SceneRegistry& scenes, HeadlessOptions options)
    : frame_seconds_(1.0f / static_cast<float>(options.fps > 0 ? options.fps : 60)),
      runtime_(scenes, {input_, audio_, vibrator_}, options.seed),
      clock_(runtime_.world().time(), options.clock_start_milliseconds,
             options.utc_offset_seconds) {
    runtime_.UseClock(clock_);
    UseScriptedAdSdk(runtime_.world(), ads_);
    runtime_.world().services().Provide<Device>(&device_);
    runtime_.world().services().Provide<UrlOpener>(&url_opener_);
    runtime_.world().services().Provide<AnalyticsClient>(&analytics_);
    messaging_.Use(runtime_.world().main_thread_queue(), &device_);
    runtime_.world().services().Provide<MessagingClient>(&messaging_);
}

void HeadlessHost::StepFrame() {
    runtime_.Step(frame_seconds_);
    // Read after the step, so an ad this frame opened or closed counts at once.
    audio_.HoldMusicForAd(ads_.full_screen_showing());
}

}  // namespace mf
