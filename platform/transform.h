#pragma once

#include "platform/math.h"

namespace mf {

class SceneObject;

// Position, rotation and scale of a scene object, local to its parent. World values are
// derived from the parent chain on each read, so a moved parent carries its children along.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}

    SceneObject& object() const { return *owner_; }
    Transform* parent() const;

    Vec3 local_position() const { return local_position_; }
    void set_local_position(Vec3 p) { local_position_ = p; }
    Quat local_rotation() const { return local_rotation_; }
    void set_local_rotation(Quat r) { local_rotation_ = r; }
    Vec3 local_euler_angles() const { return local_rotation_.EulerAngles(); }
    void set_local_euler_angles(Vec3 degrees) { local_rotation_ = Quat::Euler(degrees); }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_scale(Vec3 s) { local_scale_ = s; }

    Vec3 position() const;
    void set_position(Vec3 world);
    Quat rotation() const;
    void set_rotation(Quat world);
    Vec3 euler_angles() const { return rotation().EulerAngles(); }
    void set_euler_angles(Vec3 degrees) { set_rotation(Quat::Euler(degrees)); }
    // Product of the scales up the chain (exact without rotated non-uniform parents).
    Vec3 lossy_scale() const;

    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 TransformPoint(Vec3 local) const;
    // The matrix of TransformPoint (lossy scale, then rotation, then position), for a renderer.
    Mat4 LocalToWorldMatrix() const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    void LookAt(Vec3 world_target);

private:
    SceneObject* owner_;
    Vec3 local_position_{};
    Quat local_rotation_{};
    Vec3 local_scale_ = Vec3::One();
};

}  // namespace mf
