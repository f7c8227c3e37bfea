#pragma once

#include <SDL.h>

#include "app/window/pointer_sink.h"
#include "platform/math.h"

namespace mf {

// Turns the window's mouse and touch events into the one primary pointer: the left mouse
// button or the first finger, whichever went down first, owns it until it lifts; other
// buttons and fingers are ignored. Points become drawable pixels (HiDPI-scaled), origin
// bottom-left, kept on the screen so that every point is one a script can replay.
class WindowPointer {
public:
    explicit WindowPointer(PointerSink& sink) : sink_(&sink) {}

    // The window's size in SDL's points and its drawable size in pixels; mouse events come in
    // points, fingers as 0..1 of the window.
    void SetSizes(Vec2 window_points, Vec2 drawable_pixels);
    void set_sink(PointerSink& sink) { sink_ = &sink; }

    // True when the event was a pointer event (used or ignored).
    bool Handle(const SDL_Event& event);
    bool held() const { return owner_ != Owner::None; }

private:
    enum class Owner { None, Mouse, Finger };

    Vec2 FromMouse(int x, int y) const;
    Vec2 FromFinger(float x, float y) const;
    Vec2 OnScreen(Vec2 pixels) const;
    void HandleMouse(const SDL_Event& event);
    void HandleFinger(const SDL_Event& event);

    PointerSink* sink_;
    Vec2 window_{1, 1};
    Vec2 drawable_{1, 1};
    Owner owner_ = Owner::None;
    SDL_FingerID finger_ = 0;
};

}  // namespace mf
