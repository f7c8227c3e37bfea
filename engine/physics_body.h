#pragma once

#include <btBulletCollisionCommon.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/physics.h"
#include "platform/ref.h"
#include "platform/transform.h"

namespace mf {

// The engine side of one collider: its collision object and its shape, kept in place so
// that reshaping (a tweened scale) never allocates. Bodies are pooled by the physics world
// and outlive their colliders, so that pair records may point at them safely; the serial
// tells whether a body still stands for the collider a record was made for.
// What a sync that finds nothing changed reads of the body comes first and fills one cache
// line, the most touched of it: every joined body is synced at every fixed step and ray cast.
struct alignas(64) PhysicsBody final : TransformWatch {
    PhysicsBody();
    ~PhysicsBody();
    PhysicsBody(const PhysicsBody&) = delete;
    PhysicsBody& operator=(const PhysicsBody&) = delete;

    // Places the collision object where the collider's transform and shape say; nothing to
    // do when neither changed since the last time (false). Forced after joining.
    bool Sync();
    void ForceSync() {
        synced_ = false;
        Sync();
    }
    void BuildShape(ColliderKind kind, const btVector3& dimensions);
    bool joined() const { return serial != 0; }
    // Puts the body on the physics world's list of bodies to sync, once.
    void TransformChanged() override {
        if (changed_listed || !changed) return;
        changed_listed = true;
        changed->push_back(this);
    }

    Collider* collider = nullptr;  // null while pooled
    // Order of joining, never reused; 0 while not in the collision world.
    uint32_t serial = 0;
    // In the collision world: joined, or parked there while its collider is off, so that
    // switching it back on (an arrow at every shot) costs Bullet no allocation.
    bool in_world = false;
    // The broad phase's box may be out of date: the collision object moved, was reshaped or
    // (re)entered the world since the box was last worked out. See CollisionWorld.
    bool aabb_stale = true;
    // On the collision world's list of stale bodies.
    bool stale_listed = false;
    // The narrow-phase pass before which the collision object last moved or was reshaped.
    uint32_t moved_pass = 0;
    // When the collision object last entered the collision world; pairs are tested in this
    // order (see LayeredDispatcher).
    uint32_t added = 0;
    // On the list of bodies to sync (the physics world's, set when the body is made).
    bool changed_listed = false;
    std::vector<PhysicsBody*>* changed = nullptr;
    // The transform watched while joined.
    Transform* owner_transform = nullptr;

private:
    bool synced_ = false;

public:
    int layer = 0;

private:
    // What the last sync read: the transform's world version and the shape's fields.
    uint64_t synced_version_ = 0;
    std::array<float, 8> synced_shape_{};

public:
    Ref<Collider> collider_ref;
    Ref<SceneObject> owner;
    btCollisionObject object;

private:
    // The part of a sync that found a change, apart: the test before it runs for every body
    // at every step, and most find nothing.
    void Place(const Transform& t);
    void DestroyShape();

    static constexpr std::size_t kShapeStorage = sizeof(btSphereShape) > sizeof(btCapsuleShape)
                                                     ? (sizeof(btSphereShape) > sizeof(btBoxShape)
                                                            ? sizeof(btSphereShape)
                                                            : sizeof(btBoxShape))
                                                     : (sizeof(btCapsuleShape) > sizeof(btBoxShape)
                                                            ? sizeof(btCapsuleShape)
                                                            : sizeof(btBoxShape));
    alignas(16) unsigned char shape_storage_[kShapeStorage];
    btCollisionShape* shape_ = nullptr;
    ColliderKind shape_kind_ = ColliderKind::Sphere;
    btVector3 dimensions_{-1, -1, -1};
};

}  // namespace mf
