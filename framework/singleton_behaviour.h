#pragma once

#include "framework/event_behaviour.h"
#include "platform/ref.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {

// The one T of the loaded scenes, found when first asked for. A T made while one is known
// removes its own object; one made before anybody asked stays, and the first ask finds
// whichever the scene search meets first. The known T reads as empty once it is destroyed
// (a scene load), and the next ask searches again.
template <class T>
class SingletonBehivour : public EventBehaviour {
public:
    // May be nullptr: no T in the loaded scenes.
    static T* Instance(const World& world) {
        if (instance == nullptr) instance = world.FindComponent<T>();
        return instance.get();
    }

protected:
    void OnCreate() override {
        if (instance != nullptr && instance.get() != this) object().Destroy();
    }

    static inline Ref<T> instance;
};

// The one T, set by the first T made, which then stays across scene loads; every later T
// removes its object. Nothing is searched or made when it is empty.
template <class T>
class SingletonDontDestroy : public EventBehaviour {
public:
    static inline Ref<T> Instance;

protected:
    void OnCreate() override {
        if (Instance != nullptr && Instance.get() != this) {
            object().Destroy();
            return;
        }
        Instance = static_cast<T*>(this);
        object().KeepAcrossLoads();
    }
};

}  // namespace mf
