/*
 * Per frame, copies the target's position plus offset onto this object's transform, or leaves the
 * transform alone without a target.
 */
#include "platform/world_text.h"

#include "platform/scene_object.h"

namespace mf {

Vec3 WorldText::anchor_position() const {
    if (SceneObject* target = follow.get()) return target->transform().position() + offset;
    return transform().position();
}

void WorldText::OnFrame() {
    if (follow) transform().set_position(anchor_position());
}

}  // namespace mf
