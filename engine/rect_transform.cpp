#include "platform/rect_transform.h"

namespace mf {

// With the anchors spanning (anchor_max - anchor_min) of the parent, the rectangle's corners
// sit at the anchors plus these offsets; size_delta and the anchored position say the same.
Vec2 RectTransform::offset_min() const {
    return {anchored_position.x - size_delta.x * pivot.x,
            anchored_position.y - size_delta.y * pivot.y};
}

Vec2 RectTransform::offset_max() const {
    return {anchored_position.x + size_delta.x * (1 - pivot.x),
            anchored_position.y + size_delta.y * (1 - pivot.y)};
}

void RectTransform::set_offset_min(Vec2 offset) {
    Vec2 max = offset_max();
    size_delta = max - offset;
    anchored_position = {offset.x + size_delta.x * pivot.x, offset.y + size_delta.y * pivot.y};
}

void RectTransform::set_offset_max(Vec2 offset) {
    Vec2 min = offset_min();
    size_delta = offset - min;
    anchored_position = {min.x + size_delta.x * pivot.x, min.y + size_delta.y * pivot.y};
}

}  // namespace mf
