#pragma once

#include "platform/math.h"

namespace mf {

// The primary pointer (mouse button or first finger) as sampled for this frame. Positions are
// screen pixels with the origin at the bottom-left corner.
struct PointerState {
    bool pressed = false;   // went down this frame
    bool held = false;      // down at the end of this frame
    bool released = false;  // went up this frame
    Vec2 position{};
};

// What the game reads of the player's input; the host feeds it once per frame, before the
// frame steps.
class Input {
public:
    virtual ~Input() = default;
    virtual const PointerState& pointer() const = 0;

    bool GetPointerDown() const { return pointer().pressed; }
    bool GetPointer() const { return pointer().held; }
    bool GetPointerUp() const { return pointer().released; }
    Vec2 pointer_position() const { return pointer().position; }
};

}  // namespace mf
