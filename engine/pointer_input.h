#pragma once

#include <cstdint>
#include <vector>

#include "platform/engine_system.h"
#include "platform/input.h"

namespace mf {

// The pointer as the game sees it, sampled once per frame from device events (the desktop
// host's mouse and touch) or from a script of steps by frame number (the headless host).
// A press and release between two samples both show in the next frame, so no tap is lost.
class PointerInput : public Input, public EngineSystem {
public:
    struct Step {
        enum class Kind : uint8_t { Down, Up, Move };
        int64_t frame = 1;  // the frame whose sample sees it; the first frame is 1
        Kind kind = Kind::Move;
        Vec2 position{};
    };

    const PointerState& pointer() const override { return state_; }

    void PointerDown(Vec2 position);
    void PointerUp(Vec2 position);
    void PointerMove(Vec2 position);

    // Replaces the script; steps run in frame order (equal frames in the order given).
    void SetScript(std::vector<Step> script);
    // Appends a press on one frame and its release `hold_frames` later.
    void ScriptTap(int64_t frame, Vec2 position, int64_t hold_frames = 1);
    bool script_done() const { return next_step_ >= script_.size(); }
    // A press or release, scripted or from the device, that no frame has sampled yet, or a
    // pointer held down: it was aimed at the screen as it is, so a host keeps the screen until
    // the gesture has been seen to its end.
    bool press_pending() const { return !script_done() || went_down_ || went_up_ || down_; }
    int64_t sampled_frames() const { return frame_; }

    void SampleInput() override;

private:
    void Apply(const Step& step);

    PointerState state_;
    bool down_ = false;
    bool went_down_ = false;
    bool went_up_ = false;
    Vec2 position_{};
    std::vector<Step> script_;
    std::size_t next_step_ = 0;
    int64_t frame_ = 0;
};

}  // namespace mf
