#pragma once

namespace mf {

// Paces fixed game frames to wall time. The game always steps whole frames of the same
// length, so that a session replays headless frame for frame; the window only decides how
// many of them fall into each display frame. Times are seconds on any steady clock.
class FramePacer {
public:
    // After a stall (a dragged window, a debugger) at most this many frames catch up; the rest
    // of the stall is dropped rather than played at high speed.
    static constexpr int kMaxCatchUpFrames = 4;

    explicit FramePacer(double frame_seconds) : frame_seconds_(frame_seconds) {}

    // Starts counting from `now`, with nothing due.
    void Reset(double now);
    // The game frames due since the last call, 0..kMaxCatchUpFrames; the time they cover is
    // used up.
    int FramesDue(double now);
    // For stepping one frame at a time: 0 when a frame is due (and takes it), otherwise the
    // seconds left until one is.
    double TakeFrame(double now);

private:
    void Advance(double now);

    double frame_seconds_;
    double last_ = 0;
    double banked_ = 0;
    bool started_ = false;
};

}  // namespace mf
