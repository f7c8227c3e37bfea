#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/ref.h"

namespace mf {

class SceneObject;

// One interface element under a screen point.
struct UiHit {
    Ref<SceneObject> object;
    int layer = 0;
    int sort_order = 0;  // the canvas's
};

// The interface's side of input: which elements lie under a point, topmost first. The same
// service delivers pointer events to buttons before the frame steps.
class EventSystem {
public:
    virtual ~EventSystem() = default;
    // Replaces hits with every active raycast-target element under the screen point, topmost
    // first: higher canvases first, and in a canvas the later-drawn element first.
    virtual void RaycastAll(Vec2 screen_point, std::vector<UiHit>& hits) const = 0;
};

}  // namespace mf
