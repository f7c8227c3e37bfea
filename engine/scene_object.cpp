/*
 * Keeps the tree of objects in a world: parent and child links, the active state that flows down
 * them, and the components each object owns. An object counts as active only when its own flag and
 * those of its ancestors are on; that result is cached, so SetActive and SetParent both end in
 * UpdateActiveInHierarchy to refresh it. The world hears of each component attached or switched,
 * and is asked to carry out destruction.
 */
#include "platform/scene_object.h"

#include <algorithm>

#include "engine/block_pool.h"
#include "platform/world.h"

namespace mf {

void* SceneObject::operator new(std::size_t size) {
    return TheScenePool().Take(size);
}

void SceneObject::operator delete(void* block, std::size_t size) noexcept {
    TheScenePool().Give(block, size);
}

SceneObject::SceneObject(World& world, uint64_t serial, std::string name)
    : world_(&world), serial_(serial), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

void SceneObject::SetActive(bool active) {
    if (active_self_ == active) return;
    active_self_ = active;
    UpdateActiveInHierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
}

// A subtree is skipped when the combined state stays the same: switching a parent on changes
// nothing below a child whose own flag is off.
void SceneObject::UpdateActiveInHierarchy(bool parent_active) {
    bool now = parent_active && active_self_;
    if (now == active_in_hierarchy_) return;
    active_in_hierarchy_ = now;
    // Indices, not iterators: a step may add components or children.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component& c = *components_[i];
        if (now)
            world_->ComponentActivated(c);
        else
            world_->ComponentDeactivated(c);
    }
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->UpdateActiveInHierarchy(now);
}

void SceneObject::SetParent(SceneObject* parent, bool keep_world) {
    MF_ASSERT(parent != this, "an object cannot be its own parent");
    // Walks up from the new parent; meeting this object there would close a loop, and walks to the
    // root would never end.
    for (SceneObject* p = parent; p; p = p->parent_)
        MF_ASSERT(p != this, "SetParent would make a cycle: the new parent is a descendant");
    MF_ASSERT(!parent || parent->world_ == world_, "parent and child must be in one world");
    if (parent == parent_) return;
    // The world pose is read while the old parent still applies, since relinking changes what it
    // is measured against.
    Vec3 position = transform_.position();
    Quat rotation = transform_.rotation();
    Vec3 scale = transform_.lossy_scale();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    transform_.ParentChanged();
    if (keep_world) {
        transform_.set_position(position);
        transform_.set_rotation(rotation);
        // A world scale of 6 under a parent scale of 2 becomes a local 3. An axis where the parent
        // is 0 keeps its value undivided.
        Vec3 parent_scale = parent_ ? parent_->transform_.lossy_scale() : Vec3::One();
        auto safe = [](float v, float by) { return by != 0 ? v / by : v; };
        transform_.set_local_scale({safe(scale.x, parent_scale.x), safe(scale.y, parent_scale.y),
                                    safe(scale.z, parent_scale.z)});
    }
    UpdateActiveInHierarchy(parent_ ? parent_->active_in_hierarchy_ : true);
}

SceneObject& SceneObject::child(std::size_t index) const {
    MF_ASSERT(index < children_.size(), "child index out of range: check child_count() first");
    return *children_[index];
}

std::size_t SceneObject::sibling_index() const {
    if (!parent_) return 0;
    auto& siblings = parent_->children_;
    return static_cast<std::size_t>(std::find(siblings.begin(), siblings.end(), this) -
                                    siblings.begin());
}

void SceneObject::SetSiblingIndex(std::size_t index) {
    if (!parent_) return;
    auto& siblings = parent_->children_;
    std::erase(siblings, this);
    // Clamped after the removal: with three siblings two remain, so index 5 becomes 2, the end.
    index = std::min(index, siblings.size());
    siblings.insert(siblings.begin() + static_cast<std::ptrdiff_t>(index), this);
}

// Takes one direct child per path segment, the first with that name, and never goes back to try a
// twin. An empty path gives null, not this object.
SceneObject* SceneObject::Find(std::string_view path) const {
    const SceneObject* at = this;
    while (!path.empty() && at) {
        std::size_t slash = path.find('/');
        std::string_view name = path.substr(0, slash);
        const SceneObject* next = nullptr;
        for (SceneObject* c : at->children_)
            if (c->name_ == name) {
                next = c;
                break;
            }
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<SceneObject*>(at == this ? nullptr : at);
}

SceneObject& SceneObject::root() {
    SceneObject* at = this;
    while (at->parent_) at = at->parent_;
    return *at;
}

// The owner is set before the world is told. The reference stays good after the move because only
// the pointer moves, not the component.
void SceneObject::Attach(std::unique_ptr<Component> component) {
    MF_ASSERT(!destroying_, "adding a component to an object that is being destroyed");
    component->object_ = this;
    Component& added = *component;
    // Room for the few components an object has at once, instead of growing one by one.
    if (components_.empty()) components_.reserve(4);
    components_.push_back(std::move(component));
    if (added.contact_listener()) contact_listeners_.push_back(&added);
    world_->ComponentAttached(added);
}

void SceneObject::Destroy() {
    if (destroying_) return;
    world_->MarkDestroyed(*this);
}

// The flag sits on the root, so a whole tree is kept together, and an object moved elsewhere
// answers by its new root.
void SceneObject::KeepAcrossLoads() {
    root().keep_across_loads_ = true;
}

bool SceneObject::kept_across_loads() const {
    const SceneObject* at = this;
    while (at->parent_) at = at->parent_;
    return at->keep_across_loads_;
}

}  // namespace mf
