/*
 * Derives the time from a start instant plus the world's elapsed real time.
 */
#include "engine/doubles/fixed_clock.h"

#include <cmath>

namespace mf {

int64_t FixedClock::UtcNowMilliseconds() const {
    return start_ + Elapsed();
}

void FixedClock::SetNow(int64_t utc_milliseconds, int32_t utc_offset_seconds) {
    // Taking off what has elapsed makes the next sum come out at utc_milliseconds.
    start_ = utc_milliseconds - Elapsed();
    offset_ = utc_offset_seconds;
}

int64_t FixedClock::Elapsed() const {
    return static_cast<int64_t>(std::llround(time_.real_time() * 1000.0));
}

}  // namespace mf
