#pragma once

#include <cstdint>

#include "platform/component.h"
#include "platform/event_list.h"

namespace mf {

// The interface's standard button. The event system calls the pointer hooks when the primary
// pointer presses, enters, leaves or releases the topmost element under it that belongs to the
// button; a release over the button that was pressed is a click. Derived buttons override the
// hooks and call the base first.
class Button : public Component {
public:
    enum class VisualState : uint8_t { Normal, Highlighted, Pressed, Disabled };

    EventList onClick;
    bool interactable = true;

    VisualState visual_state() const;
    bool pressed() const { return pressed_; }
    bool pointer_inside() const { return inside_; }

    virtual void OnPointerDown();
    virtual void OnPointerUp();
    virtual void OnPointerEnter();
    virtual void OnPointerExit();
    virtual void OnPointerClick();

private:
    bool pressed_ = false;
    bool inside_ = false;
};

}  // namespace mf
