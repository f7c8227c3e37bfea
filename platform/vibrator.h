#pragma once

#include <cstdint>

namespace mf {

// The device's vibrator, reached through the platform bridge (Android's "vibrator" service).
// Hosts without one provide a version that does nothing or records the requests.
class Vibrator {
public:
    virtual ~Vibrator() = default;
    virtual bool HasVibrator() const = 0;
    virtual void Vibrate(int64_t milliseconds) = 0;
    // The platform's default pattern.
    virtual void Vibrate() = 0;
    virtual void Cancel() = 0;
};

}  // namespace mf
