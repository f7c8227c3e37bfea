/*
 * Turns queued pointer events into at most one step per Apply call. Points are filtered and
 * clamped on entry, so the later code compares finite coordinates. Next decides the step from
 * down_ and position_, which it updates itself without asking the input; Apply then trims the
 * queue, drives the input and tells the sink.
 */
#include "app/record/pointer_feed.h"

#include <algorithm>
#include <cmath>

#include "engine/pointer_input.h"

namespace mf {

void PointerFeed::Down(Vec2 position) {
    Queue(Kind::Down, position);
}

void PointerFeed::Move(Vec2 position) {
    Queue(Kind::Move, position);
}

void PointerFeed::Up(Vec2 position) {
    Queue(Kind::Up, position);
}

void PointerFeed::SetScreenSize(Vec2 pixels) {
    // As the runtime does: a minimised window keeps its last size.
    if (pixels.x >= 1 && pixels.y >= 1) screen_ = pixels;
}

void PointerFeed::Queue(Kind kind, Vec2 position) {
    // A NaN equals nothing, itself included, so an up queued with one would never match position_
    // in Next and would yield moves forever instead of a release.
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
    if (screen_) {
        position.x = std::clamp(position.x, 0.0f, screen_->x);
        position.y = std::clamp(position.y, 0.0f, screen_->y);
    }
    events_.push_back({kind, position});
}

FeedStep PointerFeed::Apply(PointerInput& input) {
    const FeedStep step = Next();
    if (idle()) {
        events_.clear();
        // An up that first yields a move consumes nothing, so next_ can still be 0 here with
        // events waiting.
        next_ = 0;
    } else if (next_ > 0) {
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(next_));
        next_ = 0;
    }
    switch (step.kind) {
        case FeedStep::Kind::Press:
            input.PointerDown(step.position);
            break;
        case FeedStep::Kind::Move:
            input.PointerMove(step.position);
            break;
        case FeedStep::Kind::Release:
            input.PointerUp(step.position);
            break;
        case FeedStep::Kind::None:
            break;
    }
    if (sink_) sink_->OnFeedStep(step);
    return step;
}

FeedStep PointerFeed::Next() {
    while (!idle()) {
        Event& event = events_[next_];
        switch (event.kind) {
            case Kind::Down:
                if (down_) {
                    // Another finger or device while one holds: the pointer only moves.
                    event.kind = Kind::Move;
                    // next_ has not advanced, so the same event is read again as a move and can
                    // join the moves behind it.
                    continue;
                }
                ++next_;
                down_ = true;
                position_ = event.position;
                return {FeedStep::Kind::Press, position_};
            case Kind::Move:
                if (FeedStep step = MoveRun(); step.kind != FeedStep::Kind::None) return step;
                // Even without a step, MoveRun has consumed at least one event, so the loop ends.
                continue;
            case Kind::Up:
                if (!down_) {
                    ++next_;
                    continue;
                }
                // A release lifts where the pointer stands, as `release` does: get there first.
                if (event.position != position_) {
                    position_ = event.position;
                    return {FeedStep::Kind::Move, position_};
                }
                ++next_;
                down_ = false;
                return {FeedStep::Kind::Release, position_};
        }
    }
    return {FeedStep::Kind::None, position_};
}

// Expects a move at next_. Held at (0,0) with moves to (5,0) and (9,0), then an up at (12,0), it
// consumes both moves and returns one move to (12,0).
FeedStep PointerFeed::MoveRun() {
    Vec2 to = events_[next_++].position;
    while (!idle() && events_[next_].kind == Kind::Move) to = events_[next_++].position;
    // The up stays queued: with the pointer on its point, the next frame releases.
    if (down_ && !idle() && events_[next_].kind == Kind::Up) to = events_[next_].position;
    if (to == position_) return {FeedStep::Kind::None, position_};
    position_ = to;
    return {FeedStep::Kind::Move, position_};
}

}  // namespace mf
