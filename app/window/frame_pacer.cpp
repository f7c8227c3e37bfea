/*
 * Banks elapsed clock time and pays it out in whole frames, either all at once through FramesDue
 * or one by one through TakeFrame.
 */
#include "app/window/frame_pacer.h"

#include <cmath>

namespace mf {

void FramePacer::Reset(double now) {
    last_ = now;
    banked_ = 0;
    started_ = true;
}

void FramePacer::Advance(double now) {
    if (!started_) Reset(now);
    const double elapsed = now - last_;
    last_ = now;
    // A clock that stood still or stepped back adds nothing.
    if (elapsed > 0) banked_ += elapsed;
    const double most = frame_seconds_ * kMaxCatchUpFrames;
    if (banked_ > most) banked_ = most;
}

int FramePacer::FramesDue(double now) {
    Advance(now);
    // With 0.1 second frames and 0.25 banked, 2 are due and 0.05 stays for the next call.
    const int due = static_cast<int>(std::floor(banked_ / frame_seconds_));
    banked_ -= due * frame_seconds_;
    return due;
}

double FramePacer::TakeFrame(double now) {
    Advance(now);
    if (banked_ >= frame_seconds_) {
        banked_ -= frame_seconds_;
        return 0;
    }
    return frame_seconds_ - banked_;
}

}  // namespace mf
