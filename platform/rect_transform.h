#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace mf {

// The rectangle of an interface element, placed against its parent's rectangle: anchors and
// pivot in 0..1 of the parent, the anchored position of the pivot from the anchor point, and
// the size added to the anchors' span (offsets of the corners).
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
};

}  // namespace mf
