#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "platform/component.h"
#include "platform/engine_system.h"
#include "platform/math.h"
#include "platform/tween.h"  // Axis

namespace mf {

class Collider;
class Physics;
class SceneObject;
class World;
struct PhysicsBody;

// A layer mask is 1 shifted left by the layer's number (0 to 31).
constexpr uint32_t LayerMask(int layer) {
    return 1u << static_cast<uint32_t>(layer & 31);
}
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;

enum class ColliderKind : uint8_t { Sphere, Capsule, Box };

// Shapes are given in the object's local space: the collider follows its object's world
// position and rotation and is scaled by its lossy scale.
struct SphereColliderDef {
    Vec3 center{};
    float radius = 0.5f;
};

// Height is end to end, caps included, along the direction axis; a height below two radii
// makes a sphere.
struct CapsuleColliderDef {
    Vec3 center{};
    float radius = 0.5f;
    float height = 2.0f;
    Axis direction = Axis::Y;
};

struct BoxColliderDef {
    Vec3 center{};
    Vec3 size = Vec3::One();
};

// A shape on a scene object that touches other colliders and is hit by ray casts. It takes
// part while it is enabled and its object is active; its tag and layer are its object's. The
// shape fields may be changed at any time; after changing them call Reshaped, and the next
// fixed step or ray cast uses them.
class Collider : public Component {
public:
    ~Collider() override;
    ColliderKind kind() const { return kind_; }

    // A static collider is one its scene never means to move (cells, the ground). Two static
    // colliders are never tested against each other, so they never touch; a static collider
    // still touches every collider that is not static, is hit by ray casts and follows its
    // transform if it is moved after all.
    bool is_static() const { return static_; }
    void set_static(bool value);

    // The shape fields changed: the physics follows only the colliders it is told about.
    void Reshaped();

protected:
    explicit Collider(ColliderKind kind) : kind_(kind) {}
    void OnActivate() override;
    void OnDeactivate() override;
    void OnDestroy() override;
    void OnDestroying() override;

private:
    friend class Physics;
    ColliderKind kind_;
    bool static_ = false;
    Physics* physics_ = nullptr;
    PhysicsBody* body_ = nullptr;
};

class SphereCollider final : public Collider {
public:
    explicit SphereCollider(SphereColliderDef def = {})
        : Collider(ColliderKind::Sphere), shape(def) {}
    SphereColliderDef shape;
};

class CapsuleCollider final : public Collider {
public:
    explicit CapsuleCollider(CapsuleColliderDef def = {})
        : Collider(ColliderKind::Capsule), shape(def) {}
    CapsuleColliderDef shape;
};

class BoxCollider final : public Collider {
public:
    explicit BoxCollider(BoxColliderDef def = {}) : Collider(ColliderKind::Box), shape(def) {}
    BoxColliderDef shape;
};

// One point where two colliders touch, in world space. The normal points from the other
// collider toward the receiving one; separation is zero or negative (penetration depth).
struct ContactPoint {
    Vec3 point{};
    Vec3 normal{};
    float separation = 0;
};

// What a listener is told about one touching pair, seen from its own side. The pointers are
// valid during the call only (keep a Ref to hold on). On a begin or stay report all three are
// set. On an end report a side whose collider is already gone (destroyed, or its object
// destroyed) reads as null, and there are no points.
struct Contact {
    static constexpr int kMaxPoints = 4;

    Collider* collider = nullptr;
    Collider* other_collider = nullptr;
    SceneObject* other = nullptr;
    int point_count = 0;
    std::array<ContactPoint, kMaxPoints> points{};
};

// Implemented by components that want the contacts of the colliders on their own object.
// Reports arrive in the fixed steps; a begin comes in the first step two colliders overlap, a
// stay in every later step they still do (the begin step excluded), and an end in the first
// step they no longer do. A collider that is disabled, deactivated or destroyed stops
// touching at once: no report names it as touching after that, and its pairs end in the next
// fixed step, told to the listeners still there on each side that was told the begin.
class ContactListener {
public:
    virtual ~ContactListener() = default;
    virtual void OnContactBegin(const Contact& contact) { static_cast<void>(contact); }
    virtual void OnContactStay(const Contact& contact) { static_cast<void>(contact); }
    virtual void OnContactEnd(const Contact& contact) { static_cast<void>(contact); }
};

struct RaycastHit {
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
    Vec3 point{};
    Vec3 normal{};
    float distance = 0;
};

// Collision detection for the colliders of one world, on the engine's collision library (no
// dynamics: colliders go where their transforms are). It takes part in the frame loop as an
// engine system and is reachable as a service: world.services().Get<Physics>(). Make it
// before the scene builds; colliders made earlier join when it is made.
//
// Each fixed step: colliders are synced from their transforms, overlaps detected, and reports
// made in a fixed order: ends first, then begins and stays, each ordered by the two colliders'
// join order. The step allocates nothing once its pair lists have grown to the largest count.
class Physics final : public EngineSystem {
public:
    explicit Physics(World& world);
    Physics(const Physics&) = delete;
    Physics& operator=(const Physics&) = delete;
    ~Physics() override;

    void FixedStep(float seconds) override;

    // The nearest collider on a layer of the mask that the ray meets within max_distance.
    // Colliders are taken where their transforms are now, not as of the last fixed step.
    std::optional<RaycastHit> Raycast(Vec3 origin, Vec3 direction, float max_distance,
                                      uint32_t layer_mask = kAllLayers);
    // Only the object of that collider, for a caller that needs no point: boxes are met by
    // an exact test, cheaper than the cast Raycast makes (which may differ from it within
    // its tolerance, a hair from a box's edge).
    SceneObject* RaycastObject(Vec3 origin, Vec3 direction, float max_distance,
                               uint32_t layer_mask = kAllLayers);

    // Whether colliders on these two layers touch (all pairs do unless told otherwise).
    void SetLayerCollision(int layer_a, int layer_b, bool collide);
    bool LayersCollide(int layer_a, int layer_b) const;

    // Colliders taking part now.
    int collider_count() const;
    // Touching pairs found by the last fixed step.
    int contact_count() const;
    // Colliders the last sync looked at: those that moved, were reshaped, changed layers or
    // were destroyed since the sync before.
    int synced_count() const;

private:
    friend class Collider;
    class Impl;
    void Join(Collider& collider);
    void Leave(Collider& collider);
    void Release(Collider& collider);
    void Refilter(Collider& collider);

    World& world_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace mf
