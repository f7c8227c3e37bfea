/*
 * Folds SDL's mouse and touch events into one stream of down, move and up calls on the sink.
 * Handle sorts events by type, and owner_ records who holds the pointer, so a release is passed on
 * only from the holder whose press was. Positions are scaled with the sizes last given to
 * SetSizes, which therefore has to follow every change of the window.
 */
#include "app/window/window_pointer.h"

#include <algorithm>

namespace mf {

void WindowPointer::SetSizes(Vec2 window_points, Vec2 drawable_pixels) {
    // A minimised window reports nothing: keep the last sizes.
    if (window_points.x >= 1 && window_points.y >= 1) window_ = window_points;
    if (drawable_pixels.x >= 1 && drawable_pixels.y >= 1) drawable_ = drawable_pixels;
}

bool WindowPointer::Handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
            HandleMouse(event);
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION:
            HandleFinger(event);
            return true;
        default:
            return false;
    }
}

void WindowPointer::HandleMouse(const SDL_Event& event) {
    // Mouse events that SDL makes from touches would double every finger.
    if (event.type == SDL_MOUSEMOTION) {
        if (event.motion.which == SDL_TOUCH_MOUSEID) return;
        // Hovering moves the pointer too, as long as no finger holds it.
        if (owner_ != Owner::Finger) sink_->PointerMove(FromMouse(event.motion.x, event.motion.y));
        return;
    }
    if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) return;
    const Vec2 at = FromMouse(event.button.x, event.button.y);
    // A click made while a finger holds the pointer is dropped whole: the owner is not the mouse
    // when the button comes up, so that release is ignored as well.
    if (event.type == SDL_MOUSEBUTTONDOWN && owner_ == Owner::None) {
        owner_ = Owner::Mouse;
        sink_->PointerDown(at);
    } else if (event.type == SDL_MOUSEBUTTONUP && owner_ == Owner::Mouse) {
        owner_ = Owner::None;
        sink_->PointerUp(at);
    }
}

void WindowPointer::HandleFinger(const SDL_Event& event) {
    const SDL_TouchFingerEvent& finger = event.tfinger;
    const Vec2 at = FromFinger(finger.x, finger.y);
    if (event.type == SDL_FINGERDOWN) {
        if (owner_ != Owner::None) return;
        owner_ = Owner::Finger;
        finger_ = finger.fingerId;
        sink_->PointerDown(at);
        return;
    }
    // A second finger does not inherit the pointer when the first lifts; it has to touch down
    // again.
    if (owner_ != Owner::Finger || finger.fingerId != finger_) return;
    if (event.type == SDL_FINGERMOTION) {
        sink_->PointerMove(at);
    } else {
        owner_ = Owner::None;
        sink_->PointerUp(at);
    }
}

Vec2 WindowPointer::FromMouse(int x, int y) const {
    // Neither divisor can be zero: the sizes start at 1 and SetSizes refuses sides below 1.
    const float sx = drawable_.x / window_.x;
    const float sy = drawable_.y / window_.y;
    // SDL counts y downwards, the game upwards. With a window of 540x960 points and 1080x1920
    // pixels, the mouse at (100, 60) becomes (200, 1800).
    return OnScreen({static_cast<float>(x) * sx, drawable_.y - static_cast<float>(y) * sy});
}

Vec2 WindowPointer::FromFinger(float x, float y) const {
    return OnScreen({x * drawable_.x, (1 - y) * drawable_.y});
}

Vec2 WindowPointer::OnScreen(Vec2 pixels) const {
    // A captured mouse reports points past the edges while a button is held; NaN reads as 0.
    auto clamp = [](float v, float high) { return v > 0 ? std::min(v, high) : 0.0f; };
    return {clamp(pixels.x, drawable_.x), clamp(pixels.y, drawable_.y)};
}

}  // namespace mf
