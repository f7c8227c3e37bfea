#pragma once

#include "engine/pointer_input.h"
#include "platform/math.h"

namespace mf {

// Where the window's pointer goes: screen pixels of the drawable area, origin bottom-left,
// as the game's pointer reads them. The game's pointer takes them directly; a recorder can
// stand in between and pass them on.
class PointerSink {
public:
    virtual ~PointerSink() = default;
    virtual void PointerDown(Vec2 position) = 0;
    virtual void PointerMove(Vec2 position) = 0;
    virtual void PointerUp(Vec2 position) = 0;
};

// Straight into the game's pointer, which folds a press and release between two frames into
// the next frame's sample.
class DirectPointerSink final : public PointerSink {
public:
    explicit DirectPointerSink(PointerInput& input) : input_(input) {}
    void PointerDown(Vec2 position) override { input_.PointerDown(position); }
    void PointerMove(Vec2 position) override { input_.PointerMove(position); }
    void PointerUp(Vec2 position) override { input_.PointerUp(position); }

private:
    PointerInput& input_;
};

}  // namespace mf
