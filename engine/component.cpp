/*
 * Ties a component to the object that owns it: transform, world and activity are all read through
 * object_, memory comes from the shared scene pool, and routines are run by the world on the
 * component's behalf.
 */
#include "platform/component.h"

#include "engine/block_pool.h"
#include "platform/world.h"

namespace mf {

void* Component::operator new(std::size_t size) {
    return TheScenePool().Take(size);
}

void Component::operator delete(void* block, std::size_t size) noexcept {
    TheScenePool().Give(block, size);
}

Transform& Component::transform() const {
    return object_->transform();
}

World& Component::world() const {
    return object_->world();
}

bool Component::active_and_enabled() const {
    return enabled_ && object_->active_in_hierarchy();
}

void Component::set_enabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // On an inactive object only the flag changes, since the component was not active before and
    // is not now.
    if (!object_->active_in_hierarchy()) return;
    if (enabled)
        world().ComponentActivated(*this);
    else
        world().ComponentDeactivated(*this);
}

RoutineHandle Component::StartRoutine(Routine routine) {
    MF_ASSERT(!destroying_, "starting a routine on a component that is being destroyed");
    MF_ASSERT(object_->active_in_hierarchy(),
              "starting a routine on an inactive object: activate the object first");
    return world().routines().Start(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle& handle) {
    world().routines().Stop(handle);
    // Clears the caller's handle so that it no longer names the stopped routine.
    handle = {};
}

void Component::StopAllRoutines() {
    // With a count of zero the world is not asked.
    if (routine_count_ > 0) world().routines().StopAll(*this);
}

}  // namespace mf
