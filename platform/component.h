#pragma once

#include <cstddef>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>

#include "platform/ref.h"
#include "platform/routine.h"

namespace mf {

class ContactListener;

class SceneObject;
class Transform;
class World;

// A behaviour attached to a scene object. The engine calls the steps below; a component never
// calls its own steps. Order among components in one step is the order they were added.
class Component : public Tracked {
public:
    ~Component() override = default;

    SceneObject& object() const { return *object_; }
    Transform& transform() const;
    World& world() const;

    bool enabled() const { return enabled_; }
    void set_enabled(bool enabled);
    // Enabled and its object active in the hierarchy: the condition for frame steps.
    bool active_and_enabled() const;
    // Destroy was called on it or on its object; it goes at the end of the frame.
    bool destroying() const { return destroying_; }
    // Order of adding within its world.
    uint64_t serial() const { return serial_; }

    // Components come and go by the thousand with each scene load: their memory comes from a
    // pool kept by size, so that a scene's build reuses the blocks the last one gave back.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    // Runs the routine's first step now, then once per wait until it ends. It stops for good
    // when stopped, or when this component is destroyed or its object deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();

protected:
    Component() = default;

    // Creation: once, when the component is made (after its template is fully built), or at
    // the first activation of an object created inactive.
    virtual void OnCreate() {}
    // Before its first frame step.
    virtual void OnStart() {}
    // Once per frame while active and enabled. A component that does not override it is
    // marked by its first call, and the world calls it no more.
    virtual void OnFrame() { no_frame_step_ = true; }
    // The object became active in the hierarchy, or the component was enabled.
    virtual void OnActivate() {}
    // The object became inactive in the hierarchy, or the component was disabled.
    virtual void OnDeactivate() {}
    // At the end of the frame in which it was destroyed, if its creation step ran.
    virtual void OnDestroy() {}
    // At once when it, or its object, is destroyed; fields stay readable until the end of the
    // frame. For engine systems that must stop using it before its destroy step.
    virtual void OnDestroying() {}

public:
    // The component as a listener of its object's contacts, or nullptr; set when it is added,
    // so the physics finds listeners without a type test per contact.
    ContactListener* contact_listener() const { return contact_listener_; }

private:
    friend class SceneObject;
    friend class World;
    friend class Routines;

    SceneObject* object_ = nullptr;
    ContactListener* contact_listener_ = nullptr;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool in_start_queue_ = false;
    bool no_frame_step_ = false;
    bool destroying_ = false;
    // Enabled, on an active object and not destroyed: kept by the world at every change of
    // those, so that the frame loop reads one flag of the component and not its object.
    bool frame_ready_ = false;
    uint32_t routine_count_ = 0;
    // For the world's kind lists: order of adding, and per kind id whether this component was
    // tested against the kind, is of it, and is in its list now.
    uint64_t serial_ = 0;
    uint64_t kinds_tested_ = 0;
    uint64_t kinds_matched_ = 0;
    uint64_t kinds_listed_ = 0;
};

// The component as a T, or nullptr: dynamic_cast, with the answer for each component class
// remembered, because a cast that fails compares type names up the whole hierarchy and the
// scene searches fail on most components they look at. The answers for the classes met last
// sit in a small table indexed by the class's type_info address, ahead of the map, since the
// interface walks look up the same few classes every frame. A component that is a T is cast
// with static_cast where T has Component as a plain base (same pointer as dynamic_cast
// gives). Main thread only, as the scene is.
template <class T>
T* ComponentAs(Component* component) {
    struct Answer {
        const std::type_info* type = nullptr;
        bool is_a = false;
    };
    static Answer recent[64];
    static std::unordered_map<const std::type_info*, bool> is_a;
    if (component == nullptr) return nullptr;
    const std::type_info* type = &typeid(*component);
    const auto address = reinterpret_cast<std::uintptr_t>(type);
    Answer& slot = recent[((address >> 3) ^ (address >> 9)) & 63];
    if (slot.type != type) {
        auto found = is_a.find(type);
        if (found == is_a.end())
            found = is_a.emplace(type, dynamic_cast<T*>(component) != nullptr).first;
        slot = {type, found->second};
    }
    if (!slot.is_a) return nullptr;
    if constexpr (requires { static_cast<T*>(component); })
        return static_cast<T*>(component);
    else
        return dynamic_cast<T*>(component);
}

}  // namespace mf
