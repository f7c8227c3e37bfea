#pragma once

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace mf {

class SceneObject;

// An interface element that stands in the 3D scene over another object: each frame it keeps
// its own object at the followed object's position plus offset. The renderer projects it to
// the screen with the camera, so the game never needs a camera for it.
class WorldAnchored : public Component {
public:
    Ref<SceneObject> follow;
    Vec3 offset;

    // Where it stands now: the followed object plus offset, or its own position.
    Vec3 anchor_position() const;

protected:
    explicit WorldAnchored(Vec3 default_offset) : offset(default_offset) {}
    void OnFrame() override;
};

}  // namespace mf
