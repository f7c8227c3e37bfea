/*
 * Keeps the game's clocks and turns epoch seconds into calendar fields. Advance moves the scaled
 * and real times by one frame, while LocalNow takes UTC from the attached clock, adds the zone
 * offset and lets CivilFromEpochSeconds split the sum.
 */
#include "platform/time.h"

namespace mf {

LocalDateTime CivilFromEpochSeconds(int64_t seconds) {
    // Days-from-civil inverse (proleptic Gregorian calendar), exact for any 64-bit input
    // the game can meet.
    int64_t days = seconds >= 0 ? seconds / 86400 : (seconds - 86399) / 86400;
    // The division above rounds down, so rest stays within 0 to 86399 before 1970 too: -1 is day
    // -1 with rest 86399, or 23:59:59.
    int64_t rest = seconds - days * 86400;
    LocalDateTime out;
    out.hour = static_cast<int>(rest / 3600);
    out.minute = static_cast<int>(rest % 3600 / 60);
    out.second = static_cast<int>(rest % 60);
    // 1970-01-01 was a Thursday.
    out.day_of_week = static_cast<int>(((days % 7) + 7 + 4) % 7);

    // Years are counted from 1 March, which puts the leap day last; January and February are moved
    // to the next year at the end.
    int64_t z = days + 719468;
    int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    int64_t doe = z - era * 146097;
    int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    int64_t mp = (5 * doy + 2) / 153;
    int64_t d = doy - (153 * mp + 2) / 5 + 1;
    int64_t m = mp < 10 ? mp + 3 : mp - 9;
    out.year = static_cast<int>(yoe + era * 400 + (m <= 2 ? 1 : 0));
    out.month = static_cast<int>(m);
    out.day = static_cast<int>(d);
    return out;
}

void Time::Advance(float real_seconds) {
    if (real_seconds < 0) real_seconds = 0;
    ++frame_;
    unscaled_delta_ = real_seconds;
    delta_ = real_seconds * time_scale_;
    real_time_ += real_seconds;
    time_ += delta_;
}

int64_t Time::UtcNowMilliseconds() const {
    return clock_ ? clock_->UtcNowMilliseconds() : 0;
}

int32_t Time::UtcOffsetSeconds() const {
    return clock_ ? clock_->UtcOffsetSeconds() : 0;
}

LocalDateTime Time::LocalNow() const {
    int64_t ms = UtcNowMilliseconds();
    int64_t seconds = (ms >= 0 ? ms / 1000 : (ms - 999) / 1000) + UtcOffsetSeconds();
    return CivilFromEpochSeconds(seconds);
}

}  // namespace mf
