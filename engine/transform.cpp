/*
 * Keeps an object's world position, rotation and scale as a cache derived from its local values
 * and its parent's world values. Changes mark the cache stale down the tree and tell watches.
 * World setters convert into the parent's space and store local values, so those remain the
 * source.
 */
#include "platform/transform.h"

#include "platform/scene_object.h"

namespace mf {

Transform* Transform::parent() const {
    SceneObject* p = owner_->parent();
    return p ? &p->transform() : nullptr;
}

void Transform::Derive() const {
    const Transform* p = parent();
    if (!p) {
        world_ = {local_position_, local_rotation_, local_scale_};
    } else {
        const WorldValues& up = p->world_values();
        // Scale, then rotate, then shift: with an unrotated parent at x 10 and scale 2, local x 3
        // lands at 16.
        world_.position = up.rotation * mf::Scale(up.scale, local_position_) + up.position;
        world_.rotation = up.rotation * local_rotation_;
        world_.scale = mf::Scale(up.scale, local_scale_);
    }
    world_valid_ = true;
}

void Transform::Invalidate() {
    world_valid_ = false;
    ++world_version_;
    TellWatches();
    // Deriving a child first makes its parent valid, so a stale child has no valid descendants and
    // its branch can be skipped.
    for (SceneObject* child : owner_->children())
        if (Transform& below = child->transform(); below.world_valid_) below.Invalidate();
}

void Transform::AddWatch(TransformWatch& watch) {
    // The link lives in the watch itself, so a watch can be in only one list at a time.
    watch.next_watch_ = watches_;
    watches_ = &watch;
}

void Transform::RemoveWatch(TransformWatch& watch) {
    for (TransformWatch** at = &watches_; *at; at = &(*at)->next_watch_) {
        if (*at != &watch) continue;
        *at = watch.next_watch_;
        watch.next_watch_ = nullptr;
        return;
    }
}

void Transform::set_position(Vec3 world) {
    const Transform* p = parent();
    if (!p) return set_local_position(world);
    // Setting the same world point again under an unmoved parent reuses the stored local position,
    // with no second inverse.
    if (p != placed_under_ || p->world_version_ != placed_version_ || !Same(world, placed_world_)) {
        placed_local_ = p->InverseTransformPoint(world);
        // After the inverse transform, which leaves the parent's world values valid.
        placed_under_ = p;
        placed_version_ = p->world_version_;
        placed_world_ = world;
    }
    set_local_position(placed_local_);
}

void Transform::set_rotation(Quat world) {
    const Transform* p = parent();
    set_local_rotation(p ? p->rotation().Inverse() * world : world);
}

Vec3 Transform::TransformPoint(Vec3 local) const {
    return rotation() * mf::Scale(lossy_scale(), local) + position();
}

Mat4 Transform::LocalToWorldMatrix() const {
    const Quat r = rotation();
    const Vec3 s = lossy_scale();
    const Vec3 axes[3] = {r * Vec3{s.x, 0, 0}, r * Vec3{0, s.y, 0}, r * Vec3{0, 0, s.z}};
    const Vec3 p = position();
    Mat4 m;
    for (int column = 0; column < 3; ++column) {
        m.at(0, column) = axes[column].x;
        m.at(1, column) = axes[column].y;
        m.at(2, column) = axes[column].z;
    }
    m.at(0, 3) = p.x;
    m.at(1, 3) = p.y;
    m.at(2, 3) = p.z;
    return m;
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
    Vec3 unrotated = rotation().Inverse() * (world - position());
    Vec3 s = lossy_scale();
    // An axis scaled to zero has no inverse; it yields 0 instead of dividing by zero.
    auto safe = [](float v, float by) { return by != 0 ? v / by : 0.0f; };
    return {safe(unrotated.x, s.x), safe(unrotated.y, s.y), safe(unrotated.z, s.z)};
}

void Transform::LookAt(Vec3 world_target) {
    Vec3 dir = (world_target - position()).Normalized();
    if (dir.Length() == 0) return;
    float yaw = std::atan2(dir.x, dir.z) * kRadToDeg;
    // Positive pitch tips forward down, hence the minus: a target straight up gives -90.
    float pitch = -std::asin(dir.y) * kRadToDeg;
    set_rotation(Quat::Euler({pitch, yaw, 0}));
}

}  // namespace mf
