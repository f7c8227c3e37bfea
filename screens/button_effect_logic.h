#pragma once

#include "platform/button.h"
#include "platform/event_list.h"
#include "platform/math.h"

namespace mf {

// The game's button: shrinks a little while pressed and springs back on release, with four
// event lists besides the click.
class ButtonEffectLogic : public Button {
public:
    static constexpr float kPressedScale = 0.9f;
    static constexpr float kEffectSeconds = 0.1f;

    bool hasEffect = true;
    EventList onEnter;
    EventList onDown;
    EventList onExit;
    EventList onUp;
    // The rest scale, read once when the button is made.
    Vec3 initScale = Vec3::One();

    void OnPointerDown() override;
    void OnPointerUp() override;
    void OnPointerEnter() override;
    void OnPointerExit() override;

    void EffectDown() { ScaleUp(); }
    void EffectUp() { ScaleDown(); }

protected:
    void OnCreate() override;

private:
    // Named for the designers' menu: ScaleUp is the press, which makes the button smaller.
    void ScaleUp();
    void ScaleDown();
};

}  // namespace mf
