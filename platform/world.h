#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/engine_system.h"
#include "platform/main_thread_queue.h"
#include "platform/random.h"
#include "platform/routine.h"
#include "platform/scene_object.h"
#include "platform/scene_registry.h"
#include "platform/services.h"
#include "platform/template.h"
#include "platform/time.h"
#include "platform/timers.h"
#include "platform/tween.h"

namespace mf {

class World;

// A read-only view of a list of components the world keeps (World::ActiveComponents).
template <class T>
class ComponentList {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T*;
        using difference_type = std::ptrdiff_t;
        using pointer = T* const*;
        using reference = T*;

        Iterator() = default;
        explicit Iterator(Component* const* at) : at_(at) {}
        T* operator*() const { return static_cast<T*>(*at_); }
        Iterator& operator++() {
            ++at_;
            return *this;
        }
        Iterator operator++(int) {
            Iterator was = *this;
            ++at_;
            return was;
        }
        bool operator==(const Iterator&) const = default;

    private:
        Component* const* at_ = nullptr;
    };

    explicit ComponentList(const std::vector<Component*>& items) : items_(items) {}
    Iterator begin() const { return Iterator(items_.data()); }
    Iterator end() const { return Iterator(items_.data() + items_.size()); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    T* operator[](std::size_t index) const { return static_cast<T*>(items_[index]); }

private:
    const std::vector<Component*>& items_;
};

// A scene load running in the background. Its progress climbs to 0.9 and holds there while
// activation is held back; once activation is allowed the scene switches at the end of that
// frame and the load is done.
class SceneLoad {
public:
    SceneLoad() = default;
    float progress() const;
    bool done() const;
    bool allow_activation() const;
    void set_allow_activation(bool allow);

private:
    friend class World;
    SceneLoad(World* world, uint32_t serial) : world_(world), serial_(serial) {}
    World* world_ = nullptr;
    uint32_t serial_ = 0;
};

// The scene graph, its services and the frame loop. Every host (window, headless, tests)
// drives it with Step; one frame runs, in this order:
//   advance time; drain the main-thread queue; start steps of new components; fixed steps
//   (0.02 s each, as many as the accumulated game time asks); sample input; frame steps;
//   resume routines; advance tweens and timers; destroy what was destroyed; perform a
//   requested scene load; commit the frame's profile changes (one transaction).
class World {
public:
    explicit World(const SceneRegistry* scenes = nullptr);
    World(const World&) = delete;
    World& operator=(const World&) = delete;
    ~World();

    // --- objects
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    SceneObject& Instantiate(const Template& recipe, SceneObject* parent = nullptr);
    SceneObject& Instantiate(const Template& recipe, Vec3 position, Quat rotation,
                             SceneObject* parent = nullptr);
    void Destroy(SceneObject& object) { object.Destroy(); }
    void Destroy(Component& component);
    // The first active object with this name, or a '/'-separated path from a root object.
    SceneObject* Find(std::string_view path) const;
    template <class T>
    T* FindComponent(bool include_inactive = false) const;
    template <class T>
    std::vector<T*> FindComponents(bool include_inactive = false) const;
    // The same into a list the caller keeps, so that a search every frame allocates nothing.
    template <class T>
    void FindComponents(std::vector<T*>& found, bool include_inactive = false) const;
    // The enabled components of type T on active objects, in the order FindComponents finds
    // them. The world keeps the list up to date as components come and go (added, destroyed,
    // enabled, disabled, their objects activated, deactivated or reparented, scenes loaded),
    // so that a system can read it every frame without searching the scene. The first call
    // for a type makes its list. Anything that adds, destroys or (de)activates components may
    // change the list: do not do that while iterating it.
    template <class T>
    ComponentList<T> ActiveComponents() const;
    std::size_t object_count() const { return objects_.size(); }
    std::vector<SceneObject*> RootObjects() const;

    // Defers the creation steps of everything made while it lives until it ends, so that a
    // component's creation step sees its whole template and the fields its builder set.
    class BuildScope {
    public:
        explicit BuildScope(World& world) : world_(world) { ++world_.build_depth_; }
        ~BuildScope() { world_.EndBuild(); }
        BuildScope(const BuildScope&) = delete;
        BuildScope& operator=(const BuildScope&) = delete;

    private:
        World& world_;
    };

    // --- scenes
    // Performed at the end of this frame: every object not kept across loads is destroyed
    // and the scene's builder runs.
    void LoadScene(int build_index);
    SceneLoad LoadSceneAsync(int build_index);
    // For hosts, before the first frame: builds a scene at once.
    void BootScene(int build_index);
    int scene_index() const { return scene_index_; }
    // How many scenes have been built so far, the boot included.
    int scene_load_count() const { return scene_load_count_; }
    // Frames a background load takes to reach 0.9 (0: at once).
    void set_background_load_frames(int frames) { background_load_frames_ = frames; }
    bool HasScene(int build_index) const;

    // --- services
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Random& random() { return random_; }
    Routines& routines() { return routines_; }
    Tweens& tweens() { return tweens_; }
    Timers& timers() { return timers_; }
    MainThreadQueue& main_thread_queue() { return queue_; }
    Services& services() { return services_; }
    const Services& services() const { return services_; }
    void AddSystem(EngineSystem& system) { systems_.push_back(&system); }
    void RemoveSystem(EngineSystem& system);

    // --- loop
    void Step(float real_seconds);
    bool in_frame() const { return in_frame_; }
    // Commits the profile's pending changes, if a store is provided: the end of every frame
    // does, and a host at quit. False, with the reason, when they could not be saved.
    bool CommitProfile(std::string& error);
    int fixed_steps_last_frame() const { return fixed_steps_last_frame_; }

private:
    friend class SceneObject;
    friend class Component;
    friend class SceneLoad;

    struct PendingLoad {
        bool requested = false;
        bool background = false;
        int build_index = -1;
        float progress = 0;
        bool allow_activation = true;
        uint32_t serial = 0;
    };

    // The lists behind ActiveComponents, one per component type asked for, by kind id.
    struct KindList {
        bool (*matches)(const Component&) = nullptr;
        std::vector<Component*> items;  // in object order, then component order
    };
    static uint32_t NextKindId();
    template <class T>
    static uint32_t KindId() {
        static const uint32_t id = NextKindId();
        return id;
    }
    const std::vector<Component*>& KindItems(uint32_t kind,
                                             bool (*matches)(const Component&)) const;
    // Puts the component into, or takes it out of, every kind list as its state now asks.
    void Relist(Component& component) const;
    void Unlist(Component& component, uint32_t kind) const;

    void EndBuild();
    void ComponentAttached(Component& component);
    void TryCreate(Component& component);
    void QueueStart(Component& component);
    void ComponentActivated(Component& component);
    void ComponentDeactivated(Component& component);
    void MarkDestroyed(SceneObject& object);
    void MarkDestroyed(Component& component);

    void RunStarts();
    void RunFixedSteps();
    void RunFrameSteps();
    void FlushDestroyed();
    void AdvanceLoads();
    void PerformLoad(int build_index);

    const SceneRegistry* scenes_;
    Time time_;
    Random random_;
    Routines routines_;
    Tweens tweens_;
    Timers timers_;
    MainThreadQueue queue_;
    Services services_;
    std::vector<EngineSystem*> systems_;

    std::vector<std::unique_ptr<SceneObject>> objects_;
    mutable std::vector<std::unique_ptr<KindList>> kinds_;  // stable, for ComponentList
    mutable uint64_t kinds_in_use_ = 0;                     // bit k: kinds_[k] is made
    uint64_t next_object_serial_ = 0;
    uint64_t next_component_serial_ = 0;
    std::vector<Component*> pending_create_;
    std::vector<Component*> start_queue_;
    std::vector<Component*> frame_list_;
    std::vector<SceneObject*> destroyed_objects_;
    std::vector<Component*> destroyed_components_;
    // FlushDestroyed's working lists, kept with their room from one flush to the next.
    std::vector<SceneObject*> flush_objects_;
    std::vector<Component*> flush_components_;
    std::vector<SceneObject*> flush_doomed_;
    int build_depth_ = 0;

    double fixed_accumulator_ = 0;
    int fixed_steps_last_frame_ = 0;
    bool in_frame_ = false;
    std::string commit_error_;  // reused by the frame's commit

    PendingLoad load_;
    uint32_t load_serial_ = 0;
    uint32_t loads_completed_ = 0;
    int background_load_frames_ = 4;
    int scene_index_ = -1;
    int scene_load_count_ = 0;
};

template <class T>
ComponentList<T> World::ActiveComponents() const {
    static_assert(std::is_base_of_v<Component, T>, "ActiveComponents takes a Component type");
    // Through ComponentAs, which remembers the answer per class; it only reads the component.
    auto matches = [](const Component& c) {
        return ComponentAs<T>(const_cast<Component*>(&c)) != nullptr;
    };
    return ComponentList<T>(KindItems(KindId<T>(), matches));
}

template <class T>
T* World::FindComponent(bool include_inactive) const {
    for (const auto& object : objects_) {
        if (object->destroying() || (!include_inactive && !object->active_in_hierarchy())) continue;
        if (T* found = object->GetComponent<T>()) return found;
    }
    return nullptr;
}

template <class T>
std::vector<T*> World::FindComponents(bool include_inactive) const {
    std::vector<T*> found;
    FindComponents(found, include_inactive);
    return found;
}

template <class T>
void World::FindComponents(std::vector<T*>& found, bool include_inactive) const {
    found.clear();
    for (const auto& object : objects_) {
        if (object->destroying() || (!include_inactive && !object->active_in_hierarchy())) continue;
        for (std::size_t i = 0; i < object->component_count(); ++i)
            if (T* c = ComponentAs<T>(&object->component(i)); c && !c->destroying())
                found.push_back(c);
    }
}

}  // namespace mf
