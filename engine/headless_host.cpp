#include "engine/headless_host.h"

#include <cmath>
#include <limits>

namespace mf {

HeadlessHost::HeadlessHost(const SceneRegistry& scenes, HeadlessOptions options)
    : frame_seconds_(1.0f / static_cast<float>(options.fps > 0 ? options.fps : 60)),
      world_(&scenes),
      clock_(world_.time(), options.clock_start_milliseconds, options.utc_offset_seconds),
      ui_(world_, input_),
      ads_(world_.main_thread_queue()) {
    world_.random().Seed(options.seed);
    world_.time().set_clock(&clock_);
    // Input first: the event system reads this frame's pointer.
    world_.AddSystem(input_);
    world_.AddSystem(ui_);
    // After the pointer and the interface: presses reach colliders once buttons have had them.
    world_.AddSystem(presses_);
    world_.services().Provide<Input>(&input_);
    world_.services().Provide<EventSystem>(&ui_);
    world_.services().Provide<AudioOutput>(&audio_);
    world_.services().Provide<Vibrator>(&vibrator_);
    world_.services().Provide<AdsFacade>(&ads_);
}

void HeadlessHost::Boot(int build_index) {
    booted_ = true;
    world_.BootScene(build_index);
}

void HeadlessHost::StepFrame() {
    if (!booted_) Boot(0);
    world_.Step(frame_seconds_);
}

void HeadlessHost::StepFrames(int64_t frames) {
    for (int64_t i = 0; i < frames; ++i) StepFrame();
}

void HeadlessHost::StepSeconds(double seconds) {
    if (!(seconds > 0)) return;  // NaN too
    // Cast only a count that fits: a larger one could never be stepped anyway.
    const double whole = std::ceil(seconds / frame_seconds_ - 1e-6);
    constexpr double kBeyond = 9.2e18;  // just under 2^63
    StepFrames(whole < kBeyond ? static_cast<int64_t>(whole) : std::numeric_limits<int64_t>::max());
}

}  // namespace mf
