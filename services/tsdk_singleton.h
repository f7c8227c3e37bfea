#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/ref.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {

namespace detail {

// The live T of the loaded scenes, active or not; else a new object named T::kObjectName
// with a T, whose creation step runs at once.
template <class T>
T* FindOrCreateSingleton(World& world) {
    std::vector<T*> found;
    world.FindComponents(found, /*include_inactive=*/true);
    if (!found.empty()) return found.front();
    return &world.CreateObject(std::string(T::kObjectName)).template AddComponent<T>();
}

}  // namespace detail

// The SDK's single instance that lives for the whole process: the first T made keeps its
// object across scene loads and is `_instance`; every later copy destroys its own object in
// its creation step. A derived class's creation step runs after this one either way (and may
// ask `_instance` whether it is the one that stays). T names its object: kObjectName.
template <class T>
class TSDK_PersistentSingleton : public Component {
public:
    static T* Instance(World& world) {
        if (T* live = _instance.get()) return live;
        _instance = detail::FindOrCreateSingleton<T>(world);
        return _instance.get();
    }

protected:
    // One per T, for the whole process; reads as empty once its component is gone.
    static inline Ref<T> _instance;

    void OnCreate() override {
        // Already stored when Instance made it inside a build, whose creation steps wait.
        if (!_instance || _instance.get() == this) {
            _instance = static_cast<T*>(this);
            object().KeepAcrossLoads();
        } else {
            object().Destroy();
        }
    }
};

// The SDK's single instance of the current scene: the latest T made is `_instance`, and an
// earlier one is simply no longer it. T names its object: kObjectName.
template <class T>
class TSDK_Singleton : public Component {
public:
    static T* Instance(World& world) {
        if (T* live = _instance.get()) return live;
        _instance = detail::FindOrCreateSingleton<T>(world);
        return _instance.get();
    }

protected:
    static inline Ref<T> _instance;

    void OnCreate() override { _instance = static_cast<T*>(this); }
};

}  // namespace mf
