/*
 * Asks the system afresh on each call for the UTC time and for the local zone's current offset,
 * summer time included.
 */
#include "engine/system_clock.h"

#include <chrono>
#include <ctime>

namespace mf {

int64_t SystemClock::UtcNowMilliseconds() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int32_t SystemClock::UtcOffsetSeconds() const {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int32_t>(local.tm_gmtoff);
}

}  // namespace mf
