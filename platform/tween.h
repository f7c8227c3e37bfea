#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/easing.h"
#include "platform/free_list.h"
#include "platform/inplace_function.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace mf {

class Image;
class RectTransform;
class Transform;
class Tweens;

// Whether a tween or timer follows game time (scaled) or real time.
enum class TimeMode : uint8_t { Game, Real };

enum class Axis : uint8_t { X, Y, Z };

using TweenCallback = InplaceFunction<void(), 48>;
using FloatSetter = InplaceFunction<void(float), 48>;

// Names one tween; its setters shape the tween right after it is made. Once the tween has
// ended or been killed the handle is stale and every call on it does nothing.
class TweenHandle {
public:
    TweenHandle() = default;

    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    // Reads the duration as a speed in units per second; the duration then follows from the
    // distance once the tween starts.
    TweenHandle& SetSpeedBased(bool speed_based = true);
    TweenHandle& SetUpdate(TimeMode mode);
    // Runs once when the tween reaches its end; dropped with the tween if its target is gone.
    TweenHandle& OnComplete(TweenCallback callback);

    bool active() const;
    // Stops it where it stands; with complete, jumps to the end value and completes.
    void Kill(bool complete = false);

private:
    friend class Tweens;
    TweenHandle(Tweens* tweens, uint32_t index, uint32_t generation)
        : tweens_(tweens), index_(index), generation_(generation) {}

    Tweens* tweens_ = nullptr;
    uint32_t index_ = 0;
    uint32_t generation_ = 0;
};

// Every running tween of a world, in one pool that is reused: a steady frame allocates
// nothing. Start values are read when a tween starts (after its delay); a tween made during a
// frame first advances in the next frame.
class Tweens {
public:
    Tweens();
    Tweens(const Tweens&) = delete;
    Tweens& operator=(const Tweens&) = delete;

    TweenHandle Move(Transform& target, Vec3 to, float duration);
    TweenHandle LocalMove(Transform& target, Vec3 to, float duration);
    TweenHandle MoveAxis(Transform& target, Axis axis, float to, float duration);
    TweenHandle LocalMoveAxis(Transform& target, Axis axis, float to, float duration);
    // To Euler angles in degrees, along the shortest path.
    TweenHandle Rotate(Transform& target, Vec3 to_degrees, float duration);
    TweenHandle LocalRotate(Transform& target, Vec3 to_degrees, float duration);
    TweenHandle Scale(Transform& target, Vec3 to, float duration);
    TweenHandle Scale(Transform& target, float to, float duration);
    TweenHandle AnchorPos(RectTransform& target, Vec2 to, float duration);
    TweenHandle Fill(Image& target, float to, float duration);
    // Any value through a setter; owner is the target that Kill matches and whose loss drops
    // the tween.
    TweenHandle Value(const Tracked& owner, float from, float to, float duration,
                      FloatSetter setter);

    // Kills every tween whose target is `target` or lies on the scene object `target`.
    // Values stay where they stand unless complete is set. Returns how many were killed.
    int Kill(const Tracked& target, bool complete = false);
    int KillAll(bool complete = false);
    std::size_t running_count() const { return live_count_; }

    // The tween step of the frame loop.
    void Advance(int64_t frame, float game_delta, float real_delta);
    // Frame counter of the current frame, so tweens made in it wait for the next one.
    void SetFrame(int64_t frame) { frame_ = frame; }

private:
    friend class TweenHandle;

    enum class Kind : uint8_t {
        Position,
        LocalPosition,
        PositionAxis,
        LocalPositionAxis,
        Rotation,
        LocalRotation,
        Scale,
        AnchoredPosition,
        Fill,
        Value
    };

    struct Record {
        Ref<Tracked> target;
        uint32_t object_slot = 0;  // slot of the scene object the target belongs to
        Kind kind = Kind::Position;
        Axis axis = Axis::X;
        Ease ease = kDefaultEase;
        TimeMode mode = TimeMode::Game;
        bool speed_based = false;
        bool started = false;
        bool in_use = false;
        bool killed = false;
        float from[4] = {};
        float to[4] = {};
        float duration = 0;
        float delay = 0;
        float elapsed = 0;
        int64_t created_frame = 0;
        FloatSetter setter;
        TweenCallback on_complete;
        uint32_t generation = 1;
        uint32_t next_free = 0;
    };

    TweenHandle Make(Kind kind, const Tracked& target, uint32_t object_slot, float duration);
    Record* Find(uint32_t index, uint32_t generation);
    void Begin(Record& record);
    void Apply(Record& record, float eased);
    void Complete(uint32_t index);
    void Release(uint32_t index);
    static float Distance(const Record& record);

    std::vector<Record> records_;
    std::vector<uint32_t> order_;  // live tweens in the order they were made
    FreeList<Record> free_;
    std::size_t live_count_ = 0;
    std::size_t dead_in_order_ = 0;
    int64_t frame_ = 0;
};

}  // namespace mf
