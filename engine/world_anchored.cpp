/*
 * Moves the object each frame to its target's position plus offset; with follow empty, the object
 * stays where it is.
 */
#include "platform/world_anchored.h"

#include "platform/scene_object.h"

namespace mf {

Vec3 WorldAnchored::anchor_position() const {
    if (SceneObject* target = follow.get()) return target->transform().position() + offset;
    return transform().position();
}

void WorldAnchored::OnFrame() {
    if (follow) transform().set_position(anchor_position());
}

}  // namespace mf
