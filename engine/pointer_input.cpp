/*
 * Folds press, release and move calls into one pointer state per frame. The calls update the live
 * position, the down level and two edge flags; SampleInput advances the frame, plays the script
 * steps now due through those same calls, then publishes the result and clears the edges.
 */
#include "engine/pointer_input.h"

#include <algorithm>
#include <utility>

namespace mf {

void PointerInput::PointerDown(Vec2 position) {
    position_ = position;
    // A repeated press moves the pointer but raises no second edge.
    if (down_) return;
    down_ = true;
    went_down_ = true;
}

void PointerInput::PointerUp(Vec2 position) {
    position_ = position;
    if (!down_) return;
    down_ = false;
    went_up_ = true;
}

void PointerInput::PointerMove(Vec2 position) {
    position_ = position;
}

void PointerInput::SetScript(std::vector<Step> script) {
    std::stable_sort(script.begin(), script.end(),
                     [](const Step& a, const Step& b) { return a.frame < b.frame; });
    script_ = std::move(script);
    next_step_ = 0;
}

void PointerInput::ScriptTap(int64_t frame, Vec2 position, int64_t hold_frames) {
    // Steps already played stay played: only what is still to come is kept.
    script_.erase(script_.begin(), script_.begin() + static_cast<std::ptrdiff_t>(next_step_));
    script_.push_back({frame, Step::Kind::Down, position});
    // A hold of zero or less puts both steps on one frame, where the stable sort keeps Down before
    // Up.
    script_.push_back({frame + (hold_frames > 0 ? hold_frames : 0), Step::Kind::Up, position});
    SetScript(std::move(script_));
}

void PointerInput::Apply(const Step& step) {
    switch (step.kind) {
        case Step::Kind::Down:
            PointerDown(step.position);
            break;
        case Step::Kind::Up:
            PointerUp(step.position);
            break;
        case Step::Kind::Move:
            PointerMove(step.position);
            break;
    }
}

void PointerInput::SampleInput() {
    ++frame_;
    // Late steps also run: one for frame 3, scripted after frame 5, plays in sample 6.
    while (next_step_ < script_.size() && script_[next_step_].frame <= frame_)
        Apply(script_[next_step_++]);
    state_.pressed = went_down_;
    state_.released = went_up_;
    state_.held = down_;
    state_.position = position_;
    // Only the edges are cleared; down_ carries over, so held lasts until a release.
    went_down_ = went_up_ = false;
}

}  // namespace mf
