#pragma once

#include "platform/component.h"
#include "platform/rect_transform.h"

namespace mf {

class RectExtension {
public:
    // The rectangle transform of the object that holds c; nullptr if it has none.
    static RectTransform* rect(const Component& c);
};

}  // namespace mf
