#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/block_allocator.h"
#include "platform/component.h"
#include "platform/ref.h"
#include "platform/transform.h"

namespace mf {

class ContactListener;

class World;

// A node of the scene: name, tag, layer, active flag, transform, ordered children and
// components. Made and destroyed through the World; destruction takes effect at the end of
// the frame, and until then every field stays readable.
class SceneObject final : public Tracked {
public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject() override;

    // From the pool that components take theirs from, for the same reason.
    static void* operator new(std::size_t size);
    static void operator delete(void* block, std::size_t size) noexcept;

    World& world() const { return *world_; }
    // Order of making within its world.
    uint64_t serial() const { return serial_; }

    const std::string& name() const { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void set_tag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void set_layer(int layer) {
        if (layer == layer_) return;
        layer_ = layer;
        transform_.TellWatches();
    }

    bool active_self() const { return active_self_; }
    bool active_in_hierarchy() const { return active_in_hierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    SceneObject* parent() const { return parent_; }
    // Keeps the world position, rotation and scale unless keep_world is false.
    void SetParent(SceneObject* parent, bool keep_world = true);
    std::size_t child_count() const { return children_.size(); }
    SceneObject& child(std::size_t index) const;
    using ChildList = std::vector<SceneObject*, BlockAllocator<SceneObject*>>;
    const ChildList& children() const { return children_; }
    std::size_t sibling_index() const;
    void SetSiblingIndex(std::size_t index);
    // A direct child by name, or a path of names separated by '/'; nullptr if none.
    SceneObject* Find(std::string_view path) const;
    SceneObject& root();

    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>, "AddComponent takes a Component type");
        static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__,
                      "components come from blocks aligned as operator new aligns: give an "
                      "over-aligned member its own allocation");
        auto made = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *made;
        // A type that derives from ContactListener has its definition in sight here.
        if constexpr (std::is_base_of_v<ContactListener, T>)
            ref.contact_listener_ = static_cast<ContactListener*>(&ref);
        Attach(std::move(made));
        return ref;
    }
    // Components destroyed this frame are still found: their fields stay readable until the
    // end of the frame.
    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (T* found = ComponentAs<T>(c.get())) return found;
        return nullptr;
    }
    // This object first, then its descendants depth first; inactive ones only if asked.
    template <class T>
    T* GetComponentInChildren(bool include_inactive = false) const {
        if (!include_inactive && !active_in_hierarchy_) return nullptr;
        if (T* own = GetComponent<T>()) return own;
        for (SceneObject* c : children_)
            if (T* found = c->GetComponentInChildren<T>(include_inactive)) return found;
        return nullptr;
    }
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (T* found = o->GetComponent<T>()) return found;
        return nullptr;
    }
    std::size_t component_count() const { return components_.size(); }
    Component& component(std::size_t index) const { return *components_[index]; }
    // The components that listen to this object's contacts, in component order.
    std::size_t contact_listener_count() const { return contact_listeners_.size(); }
    Component& contact_listener(std::size_t index) const { return *contact_listeners_[index]; }

    // Destroyed at the end of this frame, with its children and components.
    void Destroy();
    bool destroying() const { return destroying_; }
    // This object's tree survives scene loads (applied to its root).
    void KeepAcrossLoads();
    bool kept_across_loads() const;

private:
    friend class World;
    SceneObject(World& world, uint64_t serial, std::string name);

    void Attach(std::unique_ptr<Component> component);
    void UpdateActiveInHierarchy(bool parent_active);

    World* world_;
    uint64_t serial_;  // order of making, for the world's kind lists
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_self_ = true;
    bool active_in_hierarchy_ = true;
    bool destroying_ = false;
    bool deleting_ = false;
    bool keep_across_loads_ = false;
    Transform transform_{*this};
    SceneObject* parent_ = nullptr;
    ChildList children_;
    std::vector<std::unique_ptr<Component>, BlockAllocator<std::unique_ptr<Component>>> components_;
    // Those of components_ that are contact listeners, so that the contact reports do not
    // look through every component of a unit for the one that listens.
    std::vector<Component*> contact_listeners_;
};

}  // namespace mf
