/*
 * Passes a press on to onClick unless the pointer is over the interface.
 */
#include "screens/button_collider.h"

#include "screens/utils.h"

namespace mf {

void ButtonCollider::OnMouseDown() {
    if (Utils::IsPointerOverUIElement(world())) return;
    onClick.Invoke();
}

}  // namespace mf
