#pragma once

namespace mf {

// Implemented by components that want to know when a press of the primary pointer begins on
// a collider of their own object: the engine casts the main camera's ray through the pointer
// on the frame it goes down and tells the listeners on the object of the first collider hit,
// after input is sampled and before the frame steps.
class PointerPressListener {
public:
    virtual ~PointerPressListener() = default;
    virtual void OnPointerPressed() = 0;
};

}  // namespace mf
