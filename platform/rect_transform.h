#pragma once

#include <cstdint>
#include <span>

#include "platform/component.h"
#include "platform/math.h"

namespace mf {

// An axis-aligned rectangle; min is the lower-left corner.
struct Rect {
    Vec2 min{};
    Vec2 max{};

    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
};

// The rectangle of an interface element, placed against its parent's rectangle: anchors and
// pivot in 0..1 of the parent, the anchored position of the pivot from the anchor point, and
// the size added to the anchors' span (offsets of the corners).
//
// Layout is in canvas units (the canvas's reference pixels); the object's local scale scales
// the rectangle and its children about the pivot. Rotation does not take part in layout.
class RectTransform : public Component {
public:
    Vec2 anchor_min{0.5f, 0.5f};
    Vec2 anchor_max{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchored_position{};
    Vec2 size_delta{100, 100};

    // Offsets of the lower-left and upper-right corners from their anchors.
    Vec2 offset_min() const;
    Vec2 offset_max() const;
    void set_offset_min(Vec2 offset);
    void set_offset_max(Vec2 offset);

    // Stretches the rectangle over the whole parent.
    void Stretch();
    // The parent's rectangle, or nullptr at the root of a canvas (or outside one).
    RectTransform* parent_rect() const;
    // Where the rectangle lies in its canvas, scales of the chain applied; canvas units with
    // the origin at the canvas's lower-left corner.
    Rect CanvasRect() const;
    // The same in screen pixels (bottom-left origin), through the canvas's scale factor.
    Rect ScreenRect() const;
    // The canvas rectangles of several children of this rectangle, its chain walked once: for
    // each, bit for bit what its CanvasRect gives (a null one gives an empty rectangle; one
    // not below this rectangle, or a canvas itself, is walked on its own). For a frame step
    // that tests a handful of siblings every frame.
    void ChildCanvasRects(std::span<const RectTransform* const> children,
                          std::span<Rect> out) const;
    // For a walk that reads the rectangles of many elements of an interface that does not
    // change meanwhile (a hit test): bit for bit CanvasRect, with each rectangle up the chains
    // placed once per pass however many elements lie below it. A pass is a number from
    // NewPass, new to every rectangle.
    static uint64_t NewPass();
    Rect CanvasRect(uint64_t pass) const;

private:
    // Canvas point = local point * scale + offset, per axis.
    struct Mapping {
        Vec2 scale{1, 1};
        Vec2 offset{};
        Vec2 Apply(Vec2 p) const { return {p.x * scale.x + offset.x, p.y * scale.y + offset.y}; }
    };
    struct Placed {
        // The rectangle before this object's own scale, in the space its parent lays out in.
        Rect layout;
        // From that space to the canvas, the scales of the chain applied.
        Mapping to_canvas;
    };
    // Both in one walk up the chain.
    Placed Place() const;
    // The same below a parent already placed (null: no parent rectangle).
    Placed PlaceUnder(const Placed* up) const;
    static Rect ToCanvas(const Placed& placed);
    // Place within a pass: what the pass placed already, or placed now and kept for it.
    const Placed& Place(uint64_t pass) const;
    mutable uint64_t placed_pass_ = 0;
    mutable Placed placed_{};
};

}  // namespace mf
