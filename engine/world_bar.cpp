/*
 * While follow is set, every frame places this object at the target's position plus offset;
 * otherwise its position is untouched.
 */
#include "platform/world_bar.h"

#include "platform/scene_object.h"

namespace mf {

Vec3 WorldBar::anchor_position() const {
    if (SceneObject* target = follow.get()) return target->transform().position() + offset;
    return transform().position();
}

void WorldBar::OnFrame() {
    if (follow) transform().set_position(anchor_position());
}

}  // namespace mf
