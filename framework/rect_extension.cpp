/*
 * Asks the component's owning object for the rectangle through a component lookup.
 */
#include "framework/rect_extension.h"

#include "platform/scene_object.h"

namespace mf {

RectTransform* RectExtension::rect(const Component& c) {
    return c.object().GetComponent<RectTransform>();
}

}  // namespace mf
