#pragma once

#include <cstdint>
#include <cstring>

#include "platform/math.h"

namespace mf {

class SceneObject;
class Transform;

// A system that keeps its own copy of what a transform places (the physics, for a collider)
// and is told when that may have changed, so that it need not look at every transform it
// follows at every step. Told once for the first change after the watcher last read the
// world values (reading them is what arms the next notice), and when the object's layer
// changes.
class TransformWatch {
public:
    virtual void TransformChanged() = 0;

protected:
    TransformWatch() = default;
    TransformWatch(const TransformWatch&) = default;
    TransformWatch& operator=(const TransformWatch&) = default;
    ~TransformWatch() = default;

private:
    friend class Transform;
    TransformWatch* next_watch_ = nullptr;
};

// Position, rotation and scale of a scene object, local to its parent. World values are
// derived from the parent chain, so a moved parent carries its children along; they are kept
// from one read to the next until this transform or one above it changes.
class Transform {
public:
    explicit Transform(SceneObject& owner) : owner_(&owner) {}

    SceneObject& object() const { return *owner_; }
    Transform* parent() const;

    Vec3 local_position() const { return local_position_; }
    void set_local_position(Vec3 p) {
        if (Same(local_position_, p)) return;
        local_position_ = p;
        Changed();
    }
    Quat local_rotation() const { return local_rotation_; }
    void set_local_rotation(Quat r) {
        if (Same(local_rotation_, r)) return;
        local_rotation_ = r;
        Changed();
    }
    Vec3 local_euler_angles() const { return local_rotation_.EulerAngles(); }
    void set_local_euler_angles(Vec3 degrees) { set_local_rotation(Quat::Euler(degrees)); }
    Vec3 local_scale() const { return local_scale_; }
    void set_local_scale(Vec3 s) {
        if (Same(local_scale_, s)) return;
        local_scale_ = s;
        Changed();
    }

    Vec3 position() const { return world_values().position; }
    void set_position(Vec3 world);
    Quat rotation() const { return world_values().rotation; }
    void set_rotation(Quat world);
    Vec3 euler_angles() const { return rotation().EulerAngles(); }
    void set_euler_angles(Vec3 degrees) { set_rotation(Quat::Euler(degrees)); }
    // Product of the scales up the chain (exact without rotated non-uniform parents).
    Vec3 lossy_scale() const { return world_values().scale; }

    // Changes whenever the world values may have changed since they were last read, so that
    // a system can tell whether to read them again.
    uint64_t world_version() const { return world_version_; }

    Vec3 forward() const { return rotation() * Vec3::Forward(); }
    Vec3 TransformPoint(Vec3 local) const;
    // The matrix of TransformPoint (lossy scale, then rotation, then position), for a renderer.
    Mat4 LocalToWorldMatrix() const;
    Vec3 InverseTransformPoint(Vec3 world) const;
    void LookAt(Vec3 world_target);

    // A watcher is told of changes until removed; it must be removed before it or this
    // transform goes.
    void AddWatch(TransformWatch& watch);
    void RemoveWatch(TransformWatch& watch);
    // Tells the watchers at once: something they read besides the world values changed.
    void TellWatches() {
        for (TransformWatch* w = watches_; w; w = w->next_watch_) w->TransformChanged();
    }

private:
    friend class SceneObject;

    struct WorldValues {
        Vec3 position{};
        Quat rotation{};
        Vec3 scale = Vec3::One();
    };

    // Bit for bit, so that writing back the value a transform holds (or -0 over 0) is seen
    // for what it is.
    // Word by word: WebAssembly has no inline memcmp, and a call of it costs more than the test.
    template <class T>
    static bool Same(const T& a, const T& b) {
        static_assert(sizeof(T) % sizeof(uint32_t) == 0);
        constexpr std::size_t kWords = sizeof(T) / sizeof(uint32_t);
        uint32_t x[kWords];
        uint32_t y[kWords];
        std::memcpy(x, &a, sizeof(T));
        std::memcpy(y, &b, sizeof(T));
        for (std::size_t i = 0; i < kWords; ++i)
            if (x[i] != y[i]) return false;
        return true;
    }
    const WorldValues& world_values() const {
        if (!world_valid_) Derive();
        return world_;
    }
    void Derive() const;
    // The world values of this transform and those below it are stale. A transform with
    // valid world values has valid ones all the way up, so the walk down stops at the first
    // one already stale.
    void Changed() {
        if (world_valid_) Invalidate();
    }
    void Invalidate();
    // For a new parent: also forgets the last set_position.
    void ParentChanged() {
        placed_under_ = nullptr;
        Changed();
    }

    SceneObject* owner_;
    TransformWatch* watches_ = nullptr;
    Vec3 local_position_{};
    Quat local_rotation_{};
    Vec3 local_scale_ = Vec3::One();
    mutable WorldValues world_;
    mutable bool world_valid_ = false;
    uint64_t world_version_ = 0;
    // The last set_position under a parent: the point asked for, the parent's world version
    // then, and the local position it made, so that asking the same again (an anchor that
    // follows a unit standing still) skips the inverse transform.
    const Transform* placed_under_ = nullptr;
    uint64_t placed_version_ = 0;
    Vec3 placed_world_{};
    Vec3 placed_local_{};
};

}  // namespace mf
