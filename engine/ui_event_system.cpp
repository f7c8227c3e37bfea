#include "engine/ui_event_system.h"

#include <algorithm>
#include <utility>

#include "platform/button.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "platform/world.h"

namespace mf {
namespace {

// As the interface has always decided it: the object's first image, or else its first text,
// is enabled and a raycast target.
bool IsRaycastTarget(const SceneObject& object) {
    if (const Image* image = object.GetComponent<Image>())
        if (image->raycast_target && image->enabled()) return true;
    if (const Text* text = object.GetComponent<Text>())
        if (text->raycast_target && text->enabled()) return true;
    return false;
}

// The object whose canvas the element belongs to: the nearest one up the chain (itself
// included) that holds a canvas, enabled or not, so that a nested canvas keeps its elements.
const SceneObject* CanvasObjectOf(const SceneObject& element) {
    for (const SceneObject* at = &element; at; at = at->parent())
        if (at->GetComponent<Canvas>()) return at;
    return nullptr;
}

int Depth(const SceneObject* object) {
    int depth = 0;
    for (; object->parent(); object = object->parent()) ++depth;
    return depth;
}

// Drawing order of one canvas tree: a parent before its children, siblings in their order.
bool DrawnBefore(const SceneObject* a, const SceneObject* b) {
    int depth_a = Depth(a);
    int depth_b = Depth(b);
    for (; depth_a > depth_b; --depth_a) {
        a = a->parent();
        if (a == b) return false;  // b is an ancestor of a
    }
    for (; depth_b > depth_a; --depth_b) {
        b = b->parent();
        if (b == a) return true;  // a is an ancestor of b
    }
    if (a == b) return false;
    while (a->parent() != b->parent()) {
        a = a->parent();
        b = b->parent();
    }
    return a->sibling_index() < b->sibling_index();
}

}  // namespace

void UiEventSystem::RaycastAll(Vec2 screen_point, std::vector<UiHit>& hits) const {
    hits.clear();
    // The world keeps the lists of enabled canvases and graphics: nothing here searches the
    // scene, and only the few raycast targets are looked at closely.
    ComponentList<Canvas> canvases = world_.ActiveComponents<Canvas>();
    canvases_.assign(canvases.begin(), canvases.end());
    // Higher orders first, ties in scene order: an insertion sort, stable and in place (the
    // library's stable sort takes a buffer from the heap on every call).
    for (std::size_t i = 1; i < canvases_.size(); ++i)
        for (std::size_t j = i; j > 0 && canvases_[j - 1]->sort_order < canvases_[j]->sort_order;
             --j)
            std::swap(canvases_[j - 1], canvases_[j]);
    // Elements share their parents' rectangles: each is placed once in this test.
    const uint64_t pass = RectTransform::NewPass();
    for (const Canvas* canvas : canvases_) {
        std::size_t first = hits.size();
        Vec2 canvas_point = canvas->ScreenToCanvas(screen_point);
        for (Image* image : world_.ActiveComponents<Image>())
            if (image->raycast_target) Consider(image->object(), *canvas, canvas_point, pass, hits);
        for (Text* text : world_.ActiveComponents<Text>())
            if (text->raycast_target) Consider(text->object(), *canvas, canvas_point, pass, hits);
        // The last drawn lies on top.
        std::sort(hits.begin() + static_cast<std::ptrdiff_t>(first), hits.end(),
                  [](const UiHit& x, const UiHit& y) {
                      return DrawnBefore(y.object.get(), x.object.get());
                  });
    }
}

void UiEventSystem::Consider(SceneObject& object, const Canvas& canvas, Vec2 canvas_point,
                             uint64_t pass, std::vector<UiHit>& hits) const {
    if (object.destroying() || CanvasObjectOf(object) != &canvas.object()) return;
    if (!IsRaycastTarget(object)) return;
    const RectTransform* rect = object.GetComponent<RectTransform>();
    if (!rect || !rect->CanvasRect(pass).Contains(canvas_point)) return;
    // An object with both an image and a text is one element.
    for (const UiHit& hit : hits)
        if (hit.object == &object) return;
    hits.push_back({Ref<SceneObject>(object), object.layer(), canvas.sort_order});
}

Button* UiEventSystem::ButtonAt(Vec2 screen_point) {
    RaycastAll(screen_point, hits_);
    // The topmost element takes the pointer, for its nearest button up the chain; anything
    // above a button blocks it.
    for (const UiHit& hit : hits_) {
        SceneObject* object = hit.object.get();
        if (!object) continue;
        Button* button = object->GetComponentInParent<Button>();
        if (button && button->interactable && button->active_and_enabled()) return button;
        return nullptr;
    }
    return nullptr;
}

void UiEventSystem::SetHovered(Button* button) {
    if (hovered_.get() == button) return;
    if (Button* old = hovered_.get()) old->OnPointerExit();
    hovered_ = button;
    if (button) button->OnPointerEnter();
}

void UiEventSystem::SampleInput() {
    const PointerState& p = input_.pointer();
    if (!p.pressed && !p.held && !p.released) {
        SetHovered(nullptr);
        return;
    }
    Button* under = ButtonAt(p.position);
    SetHovered(under);
    if (p.pressed && under) {
        pressed_ = under;
        under->OnPointerDown();
    }
    if (!p.released) return;
    if (Button* lifted = pressed_.get()) {
        pressed_.Reset();
        lifted->OnPointerUp();
        // A handler above may have destroyed or moved things: look again.
        if (ButtonAt(p.position) == lifted) lifted->OnPointerClick();
    }
    SetHovered(nullptr);
}

}  // namespace mf
