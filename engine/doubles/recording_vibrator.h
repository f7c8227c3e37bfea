#pragma once

#include <cstdint>
#include <vector>

#include "platform/vibrator.h"

namespace mf {

// A vibrator that only remembers what it was asked; the headless host and tests use it.
class RecordingVibrator : public Vibrator {
public:
    struct Request {
        enum class Kind : uint8_t { Vibrate, VibrateDefault, Cancel };
        Kind kind = Kind::Vibrate;
        int64_t milliseconds = 0;
    };

    bool HasVibrator() const override { return true; }
    void Vibrate(int64_t milliseconds) override {
        requests_.push_back({Request::Kind::Vibrate, milliseconds});
    }
    void Vibrate() override { requests_.push_back({Request::Kind::VibrateDefault, 0}); }
    void Cancel() override { requests_.push_back({Request::Kind::Cancel, 0}); }

    const std::vector<Request>& requests() const { return requests_; }

private:
    std::vector<Request> requests_;
};

}  // namespace mf
