#include "engine/physics_body.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/wasm_inline.h"
#include "platform/math.h"
#include "platform/scene_object.h"

namespace mf {
namespace {

// Degenerate shapes confuse the narrow phase; a collider scaled to zero stays a speck.
constexpr float kMinExtent = 1e-4f;

btVector3 ToBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
btQuaternion ToBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}

Vec3 Abs(Vec3 v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}
float MaxOf(Vec3 v) {
    return std::max({v.x, v.y, v.z});
}
float AxisValue(Vec3 v, Axis axis) {
    return axis == Axis::X ? v.x : axis == Axis::Y ? v.y : v.z;
}

// Capsules are built along y; this turns y onto the collider's direction axis.
Quat AxisTurn(Axis axis) {
    if (axis == Axis::X) return Quat::AngleAxis(-90, {0, 0, 1});
    if (axis == Axis::Z) return Quat::AngleAxis(90, {1, 0, 0});
    return Quat::Identity();
}

struct Placement {
    Vec3 center{};
    Quat turn{};
    btVector3 dimensions{0, 0, 0};
};

Placement PlaceShape(const Collider& collider, Vec3 scale) {
    Vec3 s = Abs(scale);
    switch (collider.kind()) {
        case ColliderKind::Sphere: {
            const auto& shape = static_cast<const SphereCollider&>(collider).shape;
            float r = std::max(kMinExtent, std::fabs(shape.radius) * MaxOf(s));
            return {shape.center, Quat::Identity(), {r, r, r}};
        }
        case ColliderKind::Capsule: {
            const auto& shape = static_cast<const CapsuleCollider&>(collider).shape;
            float across = shape.direction == Axis::X   ? std::max(s.y, s.z)
                           : shape.direction == Axis::Y ? std::max(s.x, s.z)
                                                        : std::max(s.x, s.y);
            float r = std::max(kMinExtent, std::fabs(shape.radius) * across);
            float length = std::fabs(shape.height) * AxisValue(s, shape.direction);
            float cylinder = std::max(0.0f, length - 2 * r);
            return {shape.center, AxisTurn(shape.direction), {r, cylinder, r}};
        }
        case ColliderKind::Box: {
            const auto& shape = static_cast<const BoxCollider&>(collider).shape;
            Vec3 half = Scale(Abs(shape.size), s) * 0.5f;
            return {shape.center,
                    Quat::Identity(),
                    {std::max(kMinExtent, half.x), std::max(kMinExtent, half.y),
                     std::max(kMinExtent, half.z)}};
        }
    }
    return {};
}

// The shape's fields as the sync reads them, kind included.
std::array<float, 8> ShapeFields(const Collider& collider) {
    std::array<float, 8> fields{};
    fields[0] = static_cast<float>(collider.kind());
    switch (collider.kind()) {
        case ColliderKind::Sphere: {
            const auto& shape = static_cast<const SphereCollider&>(collider).shape;
            fields = {fields[0], shape.center.x, shape.center.y, shape.center.z, shape.radius};
            break;
        }
        case ColliderKind::Capsule: {
            const auto& shape = static_cast<const CapsuleCollider&>(collider).shape;
            fields = {fields[0],
                      shape.center.x,
                      shape.center.y,
                      shape.center.z,
                      shape.radius,
                      shape.height,
                      static_cast<float>(shape.direction)};
            break;
        }
        case ColliderKind::Box: {
            const auto& shape = static_cast<const BoxCollider&>(collider).shape;
            fields = {fields[0],    shape.center.x, shape.center.y, shape.center.z,
                      shape.size.x, shape.size.y,   shape.size.z};
            break;
        }
    }
    return fields;
}

bool SameBits(float now, float synced) {
    return FloatBits(now) == FloatBits(synced);
}
bool SameBits(Vec3 now, const std::array<float, 8>& synced, std::size_t at) {
    return SameBits(now.x, synced[at]) && SameBits(now.y, synced[at + 1]) &&
           SameBits(now.z, synced[at + 2]);
}

// Whether the shape's fields are, bit for bit, what ShapeFields gave at the last sync: read
// in place, one field at a time, as a sync that finds nothing changed does for every body at
// every step. A field written back with the value it holds changes nothing.
bool SameShape(const Collider& collider, const std::array<float, 8>& synced) {
    if (!SameBits(static_cast<float>(collider.kind()), synced[0])) return false;
    switch (collider.kind()) {
        case ColliderKind::Sphere: {
            const auto& shape = static_cast<const SphereCollider&>(collider).shape;
            return SameBits(shape.center, synced, 1) && SameBits(shape.radius, synced[4]);
        }
        case ColliderKind::Capsule: {
            const auto& shape = static_cast<const CapsuleCollider&>(collider).shape;
            return SameBits(shape.center, synced, 1) && SameBits(shape.radius, synced[4]) &&
                   SameBits(shape.height, synced[5]) &&
                   SameBits(static_cast<float>(shape.direction), synced[6]);
        }
        case ColliderKind::Box: {
            const auto& shape = static_cast<const BoxCollider&>(collider).shape;
            return SameBits(shape.center, synced, 1) && SameBits(shape.size, synced, 4);
        }
    }
    return false;
}

}  // namespace

PhysicsBody::PhysicsBody() {
    object.setUserPointer(this);
}

PhysicsBody::~PhysicsBody() {
    DestroyShape();
}

// Every body at every step: in WebAssembly, folded into the physics world's loop over them,
// with the placing (when the body moved) kept apart.
MF_WASM_INLINE bool PhysicsBody::Sync() {
    // Through the object, inline: the collider's own transform() is a call.
    const SceneObject& host = collider->object();
    const Transform& t = host.transform();
    layer = host.layer();
    if (synced_ && t.world_version() == synced_version_ && SameShape(*collider, synced_shape_))
        return false;
    Place(t);
    return true;
}

MF_WASM_OUTLINE void PhysicsBody::Place(const Transform& t) {
    const std::array<float, 8> shape = ShapeFields(*collider);
    aabb_stale = true;
    Vec3 position = t.position();
    Quat rotation = t.rotation();
    Vec3 scale = t.lossy_scale();
    Placement place = PlaceShape(*collider, scale);
    if (!shape_ || shape_kind_ != collider->kind() || dimensions_ != place.dimensions)
        BuildShape(collider->kind(), place.dimensions);
    // After the reads above, which leave the world values valid.
    synced_ = true;
    synced_version_ = t.world_version();
    synced_shape_ = shape;
    Vec3 center = position + rotation * Scale(scale, place.center);
    // A broken transform must not reach the broad phase: the collider stays where it was.
    if (!std::isfinite(center.x + center.y + center.z) ||
        !std::isfinite(rotation.w + rotation.x + rotation.y + rotation.z))
        return;
    object.setWorldTransform(btTransform(ToBt(rotation * place.turn), ToBt(center)));
}

void PhysicsBody::BuildShape(ColliderKind kind, const btVector3& dimensions) {
    // Rebuilt in place: the collision object keeps the same shape pointer and its pairs.
    DestroyShape();
    switch (kind) {
        case ColliderKind::Sphere:
            shape_ = new (shape_storage_) btSphereShape(dimensions.x());
            break;
        case ColliderKind::Capsule:
            shape_ = new (shape_storage_) btCapsuleShape(dimensions.x(), dimensions.y());
            break;
        case ColliderKind::Box:
            shape_ = new (shape_storage_) btBoxShape(dimensions);
            break;
    }
    shape_kind_ = kind;
    dimensions_ = dimensions;
    object.setCollisionShape(shape_);
}

void PhysicsBody::DestroyShape() {
    if (!shape_) return;
    shape_->~btCollisionShape();
    shape_ = nullptr;
}

}  // namespace mf
