#include "engine/ui_event_system.h"

#include <algorithm>

#include "platform/button.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "platform/world.h"

namespace mf {
namespace {

bool IsRaycastTarget(const SceneObject& object) {
    if (const Image* image = object.GetComponent<Image>())
        if (image->raycast_target && image->enabled()) return true;
    if (const Text* text = object.GetComponent<Text>())
        if (text->raycast_target && text->enabled()) return true;
    return false;
}

}  // namespace

void UiEventSystem::RaycastAll(Vec2 screen_point, std::vector<UiHit>& hits) const {
    hits.clear();
    world_.FindComponents(canvases_);
    std::stable_sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
        return a->sort_order > b->sort_order;
    });
    for (const Canvas* canvas : canvases_) {
        if (!canvas->enabled()) continue;
        std::size_t first = hits.size();
        Collect(canvas->object(), *canvas, canvas->ScreenToCanvas(screen_point), hits);
        // Collected in drawing order; the last drawn lies on top.
        std::reverse(hits.begin() + static_cast<std::ptrdiff_t>(first), hits.end());
    }
}

void UiEventSystem::Collect(SceneObject& object, const Canvas& canvas, Vec2 canvas_point,
                            std::vector<UiHit>& hits) const {
    if (!object.active_in_hierarchy() || object.destroying()) return;
    if (IsRaycastTarget(object))
        if (const RectTransform* rect = object.GetComponent<RectTransform>())
            if (rect->CanvasRect().Contains(canvas_point))
                hits.push_back({Ref<SceneObject>(object), object.layer(), canvas.sort_order});
    for (SceneObject* child : object.children())
        if (!child->GetComponent<Canvas>()) Collect(*child, canvas, canvas_point, hits);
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
