#include "engine/game_host.h"

#include <cmath>
#include <limits>

namespace mf {

void GameHost::StepFrames(int64_t frames) {
    for (int64_t i = 0; i < frames; ++i) StepFrame();
}

void GameHost::StepSeconds(double seconds) {
    if (!(seconds > 0)) return;  // NaN too
    // Cast only a count that fits: a larger one could never be stepped anyway.
    const double whole = std::ceil(seconds / frame_seconds() - 1e-6);
    constexpr double kBeyond = 9.2e18;  // just under 2^63
    StepFrames(whole < kBeyond ? static_cast<int64_t>(whole) : std::numeric_limits<int64_t>::max());
}

}  // namespace mf
