#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/time.h"

namespace mf {

// A clock for repeatable runs: starts at a given instant and moves with the world's real
// time, so a headless run sees the same dates on every machine.
class FixedClock final : public Clock {
public:
    // 2026-01-01T09:00:00Z.
    static constexpr int64_t kDefaultStartMilliseconds = 1767258000000;

    FixedClock(const Time& time, int64_t start_milliseconds = kDefaultStartMilliseconds,
               int32_t utc_offset_seconds = 0)
        : time_(time), start_(start_milliseconds), offset_(utc_offset_seconds) {}

    int64_t UtcNowMilliseconds() const override;
    int32_t UtcOffsetSeconds() const override { return offset_; }
    void set_start(int64_t start_milliseconds) { start_ = start_milliseconds; }
    void set_utc_offset(int32_t seconds) { offset_ = seconds; }
    // Reads `utc_milliseconds` now, in a zone `utc_offset_seconds` east of UTC, and moves on
    // with the world's time from there.
    void SetNow(int64_t utc_milliseconds, int32_t utc_offset_seconds);

private:
    // Milliseconds of the world's real time so far.
    int64_t Elapsed() const;

    const Time& time_;
    int64_t start_;
    int32_t offset_;
};

}  // namespace mf
