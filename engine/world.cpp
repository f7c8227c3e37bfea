#include "platform/world.h"

#include <algorithm>
#include <bit>

#include "platform/key_value_store.h"
#include "platform/log.h"

namespace mf {

// --- SceneLoad

float SceneLoad::progress() const {
    if (!world_) return 0;
    if (done()) return 1;
    return world_->load_.serial == serial_ ? world_->load_.progress : 0;
}

bool SceneLoad::done() const {
    return world_ && serial_ <= world_->loads_completed_;
}

bool SceneLoad::allow_activation() const {
    return world_ && world_->load_.serial == serial_ && world_->load_.allow_activation;
}

void SceneLoad::set_allow_activation(bool allow) {
    if (world_ && world_->load_.serial == serial_) world_->load_.allow_activation = allow;
}

// --- World

World::World(const SceneRegistry* scenes) : scenes_(scenes) {
    objects_.reserve(256);
    frame_list_.reserve(256);
    start_queue_.reserve(64);
}

World::~World() {
    // Tear down like a final scene unload so that destroy steps run and routine frames go.
    for (auto& object : objects_)
        if (!object->parent()) object->Destroy();
    FlushDestroyed();
}

SceneObject& World::CreateObject(std::string name, SceneObject* parent) {
    auto made = std::unique_ptr<SceneObject>(
        new SceneObject(*this, ++next_object_serial_, std::move(name)));
    SceneObject& object = *made;
    objects_.push_back(std::move(made));
    if (parent) object.SetParent(parent, false);
    return object;
}

SceneObject& World::Instantiate(const Template& recipe, SceneObject* parent) {
    BuildScope scope(*this);
    SceneObject& root = CreateObject(recipe.name, parent);
    if (recipe.build) recipe.build(root);
    return root;
}

SceneObject& World::Instantiate(const Template& recipe, Vec3 position, Quat rotation,
                                SceneObject* parent) {
    BuildScope scope(*this);
    SceneObject& root = CreateObject(recipe.name, parent);
    root.transform().set_position(position);
    root.transform().set_rotation(rotation);
    if (recipe.build) recipe.build(root);
    return root;
}

void World::Destroy(Component& component) {
    if (component.destroying_) return;
    MarkDestroyed(component);
}

SceneObject* World::Find(std::string_view path) const {
    std::size_t slash = path.find('/');
    std::string_view head = path.substr(0, slash);
    for (const auto& object : objects_) {
        if (object->destroying() || !object->active_in_hierarchy()) continue;
        if (slash != std::string_view::npos && object->parent()) continue;
        if (object->name() != head) continue;
        if (slash == std::string_view::npos) return object.get();
        SceneObject* found = object->Find(path.substr(slash + 1));
        if (found && found->active_in_hierarchy()) return found;
    }
    return nullptr;
}

std::vector<SceneObject*> World::RootObjects() const {
    std::vector<SceneObject*> roots;
    for (const auto& object : objects_)
        if (!object->parent()) roots.push_back(object.get());
    return roots;
}

void World::RemoveSystem(EngineSystem& system) {
    std::erase(systems_, &system);
}

// --- kind lists

namespace {

constexpr uint32_t kMaxKinds = 64;  // one bit each in a component's kind masks

// The order of World::FindComponents: objects in the order they were made, then each
// object's components in the order they were added.
bool ListedBefore(const Component* a, const Component* b) {
    uint64_t a_object = a->object().serial();
    uint64_t b_object = b->object().serial();
    return a_object != b_object ? a_object < b_object : a->serial() < b->serial();
}

}  // namespace

uint32_t World::NextKindId() {
    static uint32_t next = 0;
    MF_ASSERT(next < kMaxKinds,
              "too many component types asked for with ActiveComponents: "
              "raise kMaxKinds and widen the kind masks of Component");
    return next++;
}

const std::vector<Component*>& World::KindItems(uint32_t kind,
                                                bool (*matches)(const Component&)) const {
    uint64_t bit = uint64_t{1} << kind;
    if ((kinds_in_use_ & bit) == 0) {
        if (kinds_.size() <= kind) kinds_.resize(kind + 1);
        kinds_[kind] = std::make_unique<KindList>();
        kinds_[kind]->matches = matches;
        kinds_in_use_ |= bit;
        // Once, for what exists already; from now on the lifecycle keeps the list.
        for (const auto& object : objects_)
            for (const auto& c : object->components_) Relist(*c);
    }
    return kinds_[kind]->items;
}

void World::Relist(Component& component) const {
    // Every change of the three comes through here (set_enabled on an inactive object
    // changes none of the answer).
    const bool wanted = !component.destroying_ && component.active_and_enabled();
    component.frame_ready_ = wanted;
    if (kinds_in_use_ == 0) return;
    if (!wanted) {
        for (uint64_t bits = component.kinds_listed_; bits != 0; bits &= bits - 1)
            Unlist(component, static_cast<uint32_t>(std::countr_zero(bits)));
        return;
    }
    for (uint64_t bits = kinds_in_use_ & ~component.kinds_listed_; bits != 0; bits &= bits - 1) {
        auto kind = static_cast<uint32_t>(std::countr_zero(bits));
        uint64_t bit = uint64_t{1} << kind;
        KindList& list = *kinds_[kind];
        if ((component.kinds_tested_ & bit) == 0) {
            component.kinds_tested_ |= bit;
            if (list.matches(component)) component.kinds_matched_ |= bit;
        }
        if ((component.kinds_matched_ & bit) == 0) continue;
        auto at = std::lower_bound(list.items.begin(), list.items.end(), &component, ListedBefore);
        list.items.insert(at, &component);
        component.kinds_listed_ |= bit;
    }
}

void World::Unlist(Component& component, uint32_t kind) const {
    std::vector<Component*>& items = kinds_[kind]->items;
    auto at = std::lower_bound(items.begin(), items.end(), &component, ListedBefore);
    MF_ASSERT(at != items.end() && *at == &component, "a kind list lost track of a component");
    items.erase(at);
    component.kinds_listed_ &= ~(uint64_t{1} << kind);
}

// --- component lifecycle

void World::EndBuild() {
    MF_ASSERT(build_depth_ > 0, "BuildScope ended more often than it began");
    if (--build_depth_ > 0) return;
    // Creation steps may build more; those run at once since the scope has ended.
    std::vector<Component*> pending;
    pending.swap(pending_create_);
    for (Component* c : pending)
        if (!c->destroying_) TryCreate(*c);
    // Every scope opened by those steps has ended and run its own, so the list is empty: give
    // it back its room for the next build.
    if (pending_create_.empty()) {
        pending.clear();
        pending_create_.swap(pending);
    }
}

void World::ComponentAttached(Component& component) {
    component.serial_ = ++next_component_serial_;
    Relist(component);
    if (build_depth_ > 0)
        pending_create_.push_back(&component);
    else
        TryCreate(component);
}

void World::TryCreate(Component& component) {
    // An object made inactive gets its creation steps at its first activation.
    if (component.created_ || !component.object_->active_in_hierarchy()) return;
    component.created_ = true;
    component.OnCreate();
    if (component.destroying_ || !component.active_and_enabled()) return;
    component.OnActivate();
    QueueStart(component);
}

void World::QueueStart(Component& component) {
    if (component.started_ || component.in_start_queue_ || component.destroying_) return;
    component.in_start_queue_ = true;
    start_queue_.push_back(&component);
}

void World::ComponentActivated(Component& component) {
    Relist(component);
    if (component.destroying_) return;
    if (!component.created_) {
        TryCreate(component);
        return;
    }
    if (!component.active_and_enabled()) return;
    component.OnActivate();
    QueueStart(component);
}

void World::ComponentDeactivated(Component& component) {
    Relist(component);
    if (!component.created_) return;
    // Routines end with their object's activity, not with the component's enabled flag.
    if (!component.object_->active_in_hierarchy()) component.StopAllRoutines();
    if (component.destroying_) return;
    bool was_enabled =
        component.object_->active_in_hierarchy() ? !component.enabled_ : component.enabled_;
    if (was_enabled) component.OnDeactivate();
}

void World::MarkDestroyed(SceneObject& object) {
    object.destroying_ = true;
    for (auto& c : object.components_) {
        c->destroying_ = true;
        Relist(*c);
        c->OnDestroying();
    }
    for (SceneObject* child : object.children_)
        if (!child->destroying_) MarkDestroyed(*child);
    destroyed_objects_.push_back(&object);
}

void World::MarkDestroyed(Component& component) {
    component.destroying_ = true;
    Relist(component);
    component.OnDestroying();
    destroyed_components_.push_back(&component);
}

// --- frame loop

void World::Step(float real_seconds) {
    MF_ASSERT(!in_frame_, "World::Step called from inside a frame");
    in_frame_ = true;
    time_.Advance(real_seconds);
    routines_.SetClock(time_.frame(), time_.time(), time_.real_time());
    tweens_.SetFrame(time_.frame());
    timers_.SetFrame(time_.frame());

    queue_.Drain();
    RunStarts();
    RunFixedSteps();
    for (EngineSystem* system : systems_) system->SampleInput();
    RunFrameSteps();
    routines_.Resume(time_.frame(), time_.time(), time_.real_time());
    tweens_.Advance(time_.frame(), time_.delta(), time_.unscaled_delta());
    timers_.Advance(time_.frame(), time_.delta(), time_.unscaled_delta());
    FlushDestroyed();
    AdvanceLoads();
    // Last, so that everything one action changed this frame, even in the creation steps of
    // a scene just loaded, reaches disk together. A failure is the store's to report; the
    // game plays on from memory and the next frame tries again.
    CommitProfile(commit_error_);
    in_frame_ = false;
}

bool World::CommitProfile(std::string& error) {
    KeyValueStore* store = services_.Find<KeyValueStore>();
    error.clear();
    return store == nullptr || store->Commit(error);
}

void World::RunStarts() {
    // Indices: a start step may add components, and they start in this same pass.
    for (std::size_t i = 0; i < start_queue_.size(); ++i) {
        Component* c = start_queue_[i];
        c->in_start_queue_ = false;
        if (c->destroying_ || c->started_ || !c->active_and_enabled()) continue;
        c->started_ = true;
        c->OnStart();
        frame_list_.push_back(c);
    }
    start_queue_.clear();
}

void World::RunFixedSteps() {
    fixed_steps_last_frame_ = 0;
    fixed_accumulator_ += time_.delta();
    // A small tolerance keeps frame rates that divide 0.02 s from dropping a step to rounding.
    constexpr double kTolerance = 1e-7;
    while (fixed_accumulator_ + kTolerance >= Time::kFixedStep) {
        fixed_accumulator_ -= Time::kFixedStep;
        ++fixed_steps_last_frame_;
        for (EngineSystem* system : systems_) system->FixedStep(Time::kFixedStep);
    }
}

void World::RunFrameSteps() {
    // Only the start pass adds to frame_list_, so its size is fixed during this loop.
    bool without_step = false;
    for (Component* c : frame_list_) {
#ifndef NDEBUG
        MF_ASSERT(c->frame_ready_ ==
                      (!c->destroying_ && c->enabled_ && c->object_->active_in_hierarchy()),
                  "a component's frame flag lost track of its state");
#endif
        if (!c->frame_ready_) continue;
        c->OnFrame();
        without_step |= c->no_frame_step_;
    }
    // Most components of a scene (meshes, texts, colliders) have no frame step at all.
    if (without_step)
        std::erase_if(frame_list_, [](const Component* c) { return c->no_frame_step_; });
}

void World::FlushDestroyed() {
    // Destroy steps may destroy more; each round takes what the previous one left.
    while (!destroyed_objects_.empty() || !destroyed_components_.empty()) {
        // This round's lists trade places with kept ones, so that a flush allocates nothing
        // once they have grown.
        std::vector<SceneObject*>& objects = flush_objects_;
        std::vector<Component*>& components = flush_components_;
        std::vector<SceneObject*>& doomed = flush_doomed_;
        objects.swap(destroyed_objects_);
        components.swap(destroyed_components_);
        doomed.clear();

        // Every object of this round once, each destroyed root followed by what is below it
        // and not listed yet (the list holds children before their parents). Only this round's
        // objects go now; those destroyed by the steps below wait a round so that their own
        // destroy steps run first.
        for (SceneObject* root : objects) {
            if (root->deleting_) continue;
            std::size_t first = doomed.size();
            doomed.push_back(root);
            root->deleting_ = true;
            for (std::size_t i = first; i < doomed.size(); ++i)
                for (SceneObject* child : doomed[i]->children_) {
                    if (child->deleting_) continue;
                    child->deleting_ = true;
                    doomed.push_back(child);
                }
        }
        // Tweens and timers aimed at these go stale with their handles and drop themselves.
        auto run_destroy_step = [](Component& c) {
            c.StopAllRoutines();
            if (c.created_) {
                c.created_ = false;
                c.OnDestroy();
            }
        };
        for (Component* c : components) run_destroy_step(*c);
        for (SceneObject* object : doomed) {
            for (std::size_t i = 0; i < object->components_.size(); ++i)
                run_destroy_step(*object->components_[i]);
        }

        auto gone = [](Component* c) { return c->destroying_; };
        std::erase_if(frame_list_, gone);
        std::erase_if(start_queue_, gone);
        std::erase_if(pending_create_, gone);

        for (Component* c : components) {
            SceneObject& owner = *c->object_;
            if (owner.deleting_) continue;  // goes with its object below
            if (c->contact_listener_) std::erase(owner.contact_listeners_, c);
            std::erase_if(owner.components_, [c](const auto& held) { return held.get() == c; });
        }
        for (SceneObject* root : objects)
            if (root->parent_ && !root->parent_->deleting_)
                std::erase(root->parent_->children_, root);
        std::erase_if(objects_, [](const auto& o) { return o->deleting_; });
        objects.clear();
        components.clear();
    }
}

// --- scenes

bool World::HasScene(int build_index) const {
    return scenes_ && scenes_->Find(build_index) != nullptr;
}

void World::LoadScene(int build_index) {
    MF_ASSERT(HasScene(build_index),
              "no scene with this build index: register it in the SceneRegistry given to the "
              "World");
    ++load_serial_;
    load_ = PendingLoad{true, false, build_index, 0.9f, true, load_serial_};
}

SceneLoad World::LoadSceneAsync(int build_index) {
    MF_ASSERT(HasScene(build_index),
              "no scene with this build index: register it in the SceneRegistry given to the "
              "World");
    ++load_serial_;
    load_ = PendingLoad{true, true,        build_index, background_load_frames_ <= 0 ? 0.9f : 0.0f,
                        true, load_serial_};
    return SceneLoad(this, load_serial_);
}

void World::BootScene(int build_index) {
    MF_ASSERT(!in_frame_, "BootScene is for hosts before a frame; in a frame use LoadScene");
    MF_ASSERT(HasScene(build_index),
              "no scene with this build index: register it in the SceneRegistry given to the "
              "World");
    PerformLoad(build_index);
}

void World::AdvanceLoads() {
    if (!load_.requested) return;
    if (load_.background && load_.progress < 0.9f) {
        // Held at 0.9 until activation is allowed, as a platform's background load is.
        load_.progress = std::min(0.9f, load_.progress + 0.9f / background_load_frames_);
        return;
    }
    if (!load_.allow_activation) return;
    int index = load_.build_index;
    uint32_t serial = load_.serial;
    load_.requested = false;
    PerformLoad(index);
    loads_completed_ = std::max(loads_completed_, serial);
}

void World::PerformLoad(int build_index) {
    for (auto& object : objects_)
        if (!object->parent() && !object->keep_across_loads_) object->Destroy();
    FlushDestroyed();
    scene_index_ = build_index;
    ++scene_load_count_;
    log::Debug("scene {} loads", build_index);
    BuildScope scope(*this);
    scenes_->Find(build_index)->build(*this);
}

}  // namespace mf
