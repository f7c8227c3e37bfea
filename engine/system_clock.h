#pragma once

#include "platform/clock.h"

namespace mf {

// The device's clock and time zone, for the window host.
class SystemClock final : public Clock {
public:
    int64_t UtcNowMilliseconds() const override;
    int32_t UtcOffsetSeconds() const override;
};

}  // namespace mf
