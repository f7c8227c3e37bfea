#include "engine/headless_host.h"

#include <cmath>
#include <limits>

namespace mf {

HeadlessHost::HeadlessHost(const SceneRegistry& scenes, HeadlessOptions options)
    : frame_seconds_(1.0f / static_cast<float>(options.fps > 0 ? options.fps : 60)),
      runtime_(scenes, {input_, audio_, vibrator_}, options.seed),
      clock_(runtime_.world().time(), options.clock_start_milliseconds, options.utc_offset_seconds),
      ads_(runtime_.world().main_thread_queue()) {
    runtime_.UseClock(clock_);
    runtime_.UseAds(ads_);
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
