/*
 * Keeps press and hover flags from pointer events; `visual_state` ranks disabled over pressed over
 * highlighted.
 */
#include "platform/button.h"

namespace mf {

Button::VisualState Button::visual_state() const {
    if (!interactable) return VisualState::Disabled;
    if (pressed_) return VisualState::Pressed;
    return inside_ ? VisualState::Highlighted : VisualState::Normal;
}

void Button::OnPointerDown() {
    pressed_ = true;
}

void Button::OnPointerUp() {
    pressed_ = false;
}

void Button::OnPointerEnter() {
    inside_ = true;
}

void Button::OnPointerExit() {
    inside_ = false;
}

void Button::OnPointerClick() {
    // The flags change even while the button is disabled; only the click is gated.
    if (interactable && active_and_enabled()) onClick.Invoke();
}

}  // namespace mf
