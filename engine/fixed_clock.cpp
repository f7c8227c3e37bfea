/*
 * Adds elapsed real time, rounded to whole milliseconds, to a fixed start: 1.5 s adds 1500.
 */
#include "engine/fixed_clock.h"

#include <cmath>

namespace mf {

int64_t FixedClock::UtcNowMilliseconds() const {
    return start_ + static_cast<int64_t>(std::llround(time_.real_time() * 1000.0));
}

}  // namespace mf
