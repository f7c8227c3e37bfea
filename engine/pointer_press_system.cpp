/*
 * Carries a press from the input through the main camera's ray and the physics raycast to the
 * components of the object hit. A frame with no press, camera or hit object ends early and tells
 * nobody.
 */
#include "engine/pointer_press_system.h"

#include "platform/camera.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/pointer_press_listener.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {

PointerPressSystem::PointerPressSystem(World& world, const Input& input, Physics& physics)
    : world_(world), input_(input), physics_(physics) {}

PointerPressSystem::~PointerPressSystem() {
    // The world, input and physics are held by reference, so the world must still exist here.
    world_.RemoveSystem(*this);
}

void PointerPressSystem::SampleInput() {
    if (!input_.GetPointerDown()) return;
    const Camera* camera = Camera::main(world_);
    if (!camera) return;
    Ray ray = camera->ScreenPointToRay(input_.pointer_position());
    std::optional<RaycastHit> hit =
        physics_.Raycast(ray.origin, ray.direction, camera->def.far_clip_plane, kAllLayers);
    if (!hit || !hit->object) return;
    SceneObject& object = *hit->object;
    // By index: a listener may add components to its object while it is told.
    for (std::size_t i = 0; i < object.component_count(); ++i) {
        Component& component = object.component(i);
        // Tested just before each call, so a component that an earlier listener disabled is
        // skipped.
        if (component.destroying() || !component.active_and_enabled()) continue;
        if (auto* listener = dynamic_cast<PointerPressListener*>(&component))
            listener->OnPointerPressed();
    }
}

}  // namespace mf
