#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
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
    std::vector<Component*> pending_create_;
    std::vector<Component*> start_queue_;
    std::vector<Component*> frame_list_;
    std::vector<SceneObject*> destroyed_objects_;
    std::vector<Component*> destroyed_components_;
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
            if (auto* c = dynamic_cast<T*>(&object->component(i)); c && !c->destroying())
                found.push_back(c);
    }
}

}  // namespace mf
