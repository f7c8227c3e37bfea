#pragma once

#include "platform/component.h"
#include "platform/event_list.h"
#include "platform/pointer_press_listener.h"

namespace mf {

// A 3D object that acts as a button. Whoever finds the collider under a press (the board's
// pointer ray) calls OnMouseDown; a press that lands on the interface does nothing here.
class ButtonCollider : public Component, public PointerPressListener {
public:
    EventList onClick;

    void OnMouseDown();
    void OnPointerPressed() override { OnMouseDown(); }
};

}  // namespace mf
