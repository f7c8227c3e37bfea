#pragma once

#include <cstdint>

namespace mf {

// The wall clock and time zone of the device. The game reads the local date through Time;
// hosts choose the clock (the system's, or a fixed start for repeatable runs).
class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds since 1970-01-01T00:00:00Z.
    virtual int64_t UtcNowMilliseconds() const = 0;
    // Offset of local time from UTC, in seconds (east positive).
    virtual int32_t UtcOffsetSeconds() const = 0;
};

}  // namespace mf
