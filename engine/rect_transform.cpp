/*
 * Turns anchors, offsets, pivots and local scales into rectangles in canvas units, and from there
 * into screen ones. Place climbs to the nearest canvas or topmost rectangle, then PlaceUnder works
 * back down, carrying an unscaled layout and a separate mapping that gathers the scales. ToCanvas
 * joins the two at the end. The overloads taking a pass number keep each placement for that pass,
 * so relatives asked about together share their ancestors' work.
 */
#include "platform/rect_transform.h"

#include <algorithm>

#include "platform/canvas.h"
#include "platform/scene_object.h"

namespace mf {

// With the anchors spanning (anchor_max - anchor_min) of the parent, the rectangle's corners
// sit at the anchors plus these offsets; size_delta and the anchored position say the same.
Vec2 RectTransform::offset_min() const {
    // Position 10, size 100 and pivot 0.5 give a minimum of -40 and a maximum of 60.
    return {anchored_position.x - size_delta.x * pivot.x,
            anchored_position.y - size_delta.y * pivot.y};
}

Vec2 RectTransform::offset_max() const {
    return {anchored_position.x + size_delta.x * (1 - pivot.x),
            anchored_position.y + size_delta.y * (1 - pivot.y)};
}

void RectTransform::set_offset_min(Vec2 offset) {
    // Read before size_delta changes, because the far edge depends on it. From -40..60 with pivot
    // 0.5, a new minimum of -20 gives size 80 and position 20, so the maximum stays 60.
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

namespace mf {

void RectTransform::Stretch() {
    anchor_min = {0, 0};
    anchor_max = {1, 1};
    anchored_position = {};
    size_delta = {};
}

RectTransform* RectTransform::parent_rect() const {
    // A canvas starts its own layout, so a rectangle above it does not count as a parent.
    if (object().GetComponent<Canvas>()) return nullptr;
    SceneObject* parent = object().parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

RectTransform::Placed RectTransform::Place() const {
    // The root of a canvas is the canvas itself: its own scale is the scale factor's business.
    if (const Canvas* canvas = object().GetComponent<Canvas>())
        return {{{0, 0}, canvas->canvas_size()}, {}};
    const SceneObject* parent_object = object().parent();
    const RectTransform* parent =
        parent_object ? parent_object->GetComponent<RectTransform>() : nullptr;
    // Only the direct parent object is asked; one without a RectTransform ends the climb.
    if (!parent) return PlaceUnder(nullptr);
    const Placed up = parent->Place();
    return PlaceUnder(&up);
}

RectTransform::Placed RectTransform::PlaceUnder(const Placed* above) const {
    const bool has_parent = above != nullptr;
    Placed placed;
    Rect& r = placed.layout;
    if (!has_parent) {
        r = {offset_min(), offset_max()};
    } else {
        const Placed& up = *above;
        const Rect& p = up.layout;
        Vec2 span = p.size();
        // Anchors are fractions of the parent's unscaled layout: a parent spanning 0..200 with
        // both anchors at 0.5 puts them at 100, and offsets -40 and 60 give 60..160.
        Vec2 a_min{p.min.x + span.x * anchor_min.x, p.min.y + span.y * anchor_min.y};
        Vec2 a_max{p.min.x + span.x * anchor_max.x, p.min.y + span.y * anchor_max.y};
        r = {a_min + offset_min(), a_max + offset_max()};
        placed.to_canvas = up.to_canvas;
    }
    // Scaling leaves the pivot point in place: for 60..160 with pivot 0.5 it is 110, and scale 2
    // maps the edges to 10 and 210.
    Vec2 p{r.min.x + r.size().x * pivot.x, r.min.y + r.size().y * pivot.y};
    Vec3 s = object().transform().local_scale();
    // own(q) = p + (q - p) * s
    Mapping own{{s.x, s.y}, {p.x - p.x * s.x, p.y - p.y * s.y}};
    if (!has_parent) {
        placed.to_canvas = own;
    } else {
        const Mapping up = placed.to_canvas;
        // The own mapping applies first and the parent's second, so scales multiply and the own
        // offset passes through the parent's mapping.
        placed.to_canvas = {{up.scale.x * own.scale.x, up.scale.y * own.scale.y},
                            up.Apply(own.offset)};
    }
    return placed;
}

Rect RectTransform::CanvasRect() const {
    return ToCanvas(Place());
}

uint64_t RectTransform::NewPass() {
    static uint64_t last = 0;  // the interface lives on the main thread
    // Numbers start at 1, so 0 never names a pass.
    return ++last;
}

const RectTransform::Placed& RectTransform::Place(uint64_t pass) const {
    // A layout change made after the first request in a pass stays unseen until a new pass number
    // is used.
    if (placed_pass_ == pass) return placed_;
    // As Place does, step for step, with the parents' placements from the pass.
    if (const Canvas* canvas = object().GetComponent<Canvas>()) {
        placed_ = {{{0, 0}, canvas->canvas_size()}, {}};
    } else {
        const SceneObject* parent_object = object().parent();
        const RectTransform* parent =
            parent_object ? parent_object->GetComponent<RectTransform>() : nullptr;
        placed_ = parent ? PlaceUnder(&parent->Place(pass)) : PlaceUnder(nullptr);
    }
    placed_pass_ = pass;
    return placed_;
}

Rect RectTransform::CanvasRect(uint64_t pass) const {
    return ToCanvas(Place(pass));
}

void RectTransform::ChildCanvasRects(std::span<const RectTransform* const> children,
                                     std::span<Rect> out) const {
    // The shared parent is placed once for the whole list, instead of once per child.
    const Placed up = Place();
    for (std::size_t i = 0; i < children.size() && i < out.size(); ++i) {
        const RectTransform* child = children[i];
        if (child == nullptr) {
            out[i] = {};
            continue;
        }
        const SceneObject* parent = child->object().parent();
        // PlaceUnder is right only for a direct child without its own canvas; others take the full
        // climb.
        const bool below = parent != nullptr && parent->GetComponent<RectTransform>() == this &&
                           child->object().GetComponent<Canvas>() == nullptr;
        out[i] = below ? ToCanvas(child->PlaceUnder(&up)) : child->CanvasRect();
    }
}

Rect RectTransform::ToCanvas(const Placed& placed) {
    const Rect& r = placed.layout;
    const Mapping& m = placed.to_canvas;
    // A negative scale swaps the corners, so they are sorted again: scale -1 about 110 sends 60 to
    // 160 and 160 to 60.
    Vec2 a = m.Apply(r.min);
    Vec2 b = m.Apply(r.max);
    return {{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
}

Rect RectTransform::ScreenRect() const {
    Rect r = CanvasRect();
    const Canvas* canvas = object().GetComponentInParent<Canvas>();
    // With no canvas found there is no screen conversion, and the rectangle is returned as it is.
    if (!canvas) return r;
    return {canvas->CanvasToScreen(r.min), canvas->CanvasToScreen(r.max)};
}

}  // namespace mf
