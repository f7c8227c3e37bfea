#include "screens/button_effect_logic.h"

#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {

void ButtonEffectLogic::OnCreate() {
    initScale = transform().local_scale();
}

void ButtonEffectLogic::OnPointerDown() {
    Button::OnPointerDown();
    onDown.Invoke();
    ScaleUp();
}

void ButtonEffectLogic::OnPointerEnter() {
    Button::OnPointerEnter();
    onEnter.Invoke();
    ScaleUp();
}

void ButtonEffectLogic::OnPointerUp() {
    Button::OnPointerUp();
    onUp.Invoke();
    ScaleDown();
}

void ButtonEffectLogic::OnPointerExit() {
    Button::OnPointerExit();
    onExit.Invoke();
    ScaleDown();
}

// Neither effect stops the other: the release starts later and lasts as long, so it ends last
// and the button settles at rest.
void ButtonEffectLogic::ScaleUp() {
    if (!hasEffect) return;
    transform().set_local_scale(initScale);
    world()
        .tweens()
        .Scale(transform(), initScale * kPressedScale, kEffectSeconds)
        .SetEase(Ease::InBounce);
}

void ButtonEffectLogic::ScaleDown() {
    if (!hasEffect) return;
    transform().set_local_scale(initScale);
    world().tweens().Scale(transform(), initScale, kEffectSeconds).SetEase(Ease::OutBounce);
}

}  // namespace mf
