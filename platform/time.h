#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace mf {

// A calendar date and time of day, in local time.
struct LocalDateTime {
    int year = 1970;
    int month = 1;        // 1..12
    int day = 1;          // 1..31
    int hour = 0;         // 0..23
    int minute = 0;       // 0..59
    int second = 0;       // 0..59
    int day_of_week = 4;  // 0 = Sunday
};

// Converts seconds since the epoch (already shifted to local time) to a calendar date.
LocalDateTime CivilFromEpochSeconds(int64_t seconds);

// Frame timing, advanced by the world at the start of each frame from the host's frame
// duration. Nothing in the game or the engine reads the wall clock except through local_now.
class Time {
public:
    static constexpr float kFixedStep = 0.02f;

    // Game seconds of this frame (real seconds times the time scale).
    float delta() const { return delta_; }
    float unscaled_delta() const { return unscaled_delta_; }
    // Game seconds since the world started.
    double time() const { return time_; }
    // Real seconds since the world started.
    double real_time() const { return real_time_; }
    float time_scale() const { return time_scale_; }
    void set_time_scale(float scale) { time_scale_ = scale < 0 ? 0 : scale; }
    // Number of frames begun so far; the first frame is 1.
    int64_t frame() const { return frame_; }

    void set_clock(const Clock* clock) { clock_ = clock; }
    int64_t UtcNowMilliseconds() const;
    int32_t UtcOffsetSeconds() const;
    LocalDateTime LocalNow() const;

    // The world's first step of each frame.
    void Advance(float real_seconds);

private:
    float delta_ = 0;
    float unscaled_delta_ = 0;
    double time_ = 0;
    double real_time_ = 0;
    float time_scale_ = 1;
    int64_t frame_ = 0;
    const Clock* clock_ = nullptr;
};

}  // namespace mf
