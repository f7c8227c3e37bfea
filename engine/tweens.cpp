/*
 * Animates positions, rotations, scales, fills and plain floats over time. A factory method takes
 * a pooled record through Make and returns a handle, whose setters change the record until the
 * tween ends. Advance waits out the delay, lets Begin read the starting value, then has Apply
 * write the eased mix and Complete run the callback. The Kill methods share those steps, either
 * jumping to the end value or just releasing. A released record stays listed in order_, and its
 * slot is reused only after Advance has swept the list, so loops and callbacks can rely on the
 * indices they hold.
 */
#include "platform/tween.h"

#include <algorithm>
#include <cmath>

#include "platform/image.h"
#include "platform/rect_transform.h"
#include "platform/scene_object.h"

namespace mf {
namespace {

float& Component3(Vec3& v, Axis axis) {
    return axis == Axis::X ? v.x : axis == Axis::Y ? v.y : v.z;
}

void Store(float* out, Vec3 v) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

void Store(float* out, Quat q) {
    out[0] = q.w;
    out[1] = q.x;
    out[2] = q.y;
    out[3] = q.z;
}

Vec3 LoadVec3(const float* in) {
    return {in[0], in[1], in[2]};
}
Quat LoadQuat(const float* in) {
    return {in[0], in[1], in[2], in[3]};
}

}  // namespace

// --- TweenHandle

TweenHandle& TweenHandle::SetEase(Ease ease) {
    // Find gives nothing once the tween has ended, so the setters in a chain on an old handle do
    // nothing.
    if (auto* r = tweens_ ? tweens_->Find(index_, generation_) : nullptr) r->ease = ease;
    return *this;
}

TweenHandle& TweenHandle::SetDelay(float seconds) {
    // A delay set on a tween already under way pauses it for that long; the elapsed time is kept.
    if (auto* r = tweens_ ? tweens_->Find(index_, generation_) : nullptr)
        r->delay = std::max(0.0f, seconds);
    return *this;
}

// Duration is then read as a speed in units per second. Begin converts it once, so this has to be
// set before the tween starts: 3 units at speed 2 take 1.5 seconds.
TweenHandle& TweenHandle::SetSpeedBased(bool speed_based) {
    if (auto* r = tweens_ ? tweens_->Find(index_, generation_) : nullptr)
        r->speed_based = speed_based;
    return *this;
}

TweenHandle& TweenHandle::SetUpdate(TimeMode mode) {
    if (auto* r = tweens_ ? tweens_->Find(index_, generation_) : nullptr) r->mode = mode;
    return *this;
}

TweenHandle& TweenHandle::OnComplete(TweenCallback callback) {
    if (auto* r = tweens_ ? tweens_->Find(index_, generation_) : nullptr)
        r->on_complete = std::move(callback);
    return *this;
}

bool TweenHandle::active() const {
    return tweens_ && tweens_->Find(index_, generation_);
}

void TweenHandle::Kill(bool complete) {
    Tweens::Record* r = tweens_ ? tweens_->Find(index_, generation_) : nullptr;
    if (!r) return;
    if (complete && r->target) {
        // Apply mixes from and to, so from must be read even though the mix ends at to.
        if (!r->started) tweens_->Begin(*r);
        tweens_->Apply(*r, 1);
        tweens_->Complete(index_);
    } else {
        tweens_->Release(index_);
    }
}

// --- Tweens

Tweens::Tweens() {
    records_.resize(1);  // slot 0: the empty handle
    records_.reserve(257);
    order_.reserve(256);
}

Tweens::Record* Tweens::Find(uint32_t index, uint32_t generation) {
    if (index == 0 || index >= records_.size()) return nullptr;
    Record& r = records_[index];
    return r.in_use && !r.killed && r.generation == generation ? &r : nullptr;
}

TweenHandle Tweens::Make(Kind kind, const Tracked& target, uint32_t object_slot, float duration) {
    uint32_t index = free_.Take(records_);
    Record& r = records_[index];
    uint32_t generation = r.generation;
    // Clears the settings of the slot's last tween. The generation is carried over, since starting
    // again from its default could let old handles match.
    r = Record{};
    r.generation = generation;
    r.target = Ref<Tracked>(const_cast<Tracked*>(&target));
    // Kept beside the target so that Kill on an object also finds tweens aimed at its components.
    r.object_slot = object_slot;
    r.kind = kind;
    r.duration = std::max(0.0f, duration);
    r.in_use = true;
    r.created_frame = frame_;
    order_.push_back(index);
    ++live_count_;
    return TweenHandle(this, index, generation);
}

TweenHandle Tweens::Move(Transform& target, Vec3 to, float duration) {
    SceneObject& object = target.object();
    // The target handed to Make is the object and not the transform: Apply casts it back to
    // SceneObject for the transform kinds.
    TweenHandle h = Make(Kind::Position, object, object.slot_index(), duration);
    Store(records_[h.index_].to, to);
    return h;
}

TweenHandle Tweens::LocalMove(Transform& target, Vec3 to, float duration) {
    SceneObject& object = target.object();
    TweenHandle h = Make(Kind::LocalPosition, object, object.slot_index(), duration);
    Store(records_[h.index_].to, to);
    return h;
}

TweenHandle Tweens::MoveAxis(Transform& target, Axis axis, float to, float duration) {
    SceneObject& object = target.object();
    TweenHandle h = Make(Kind::PositionAxis, object, object.slot_index(), duration);
    // One-axis kinds keep their single value in element 0 whichever axis it is; axis picks the
    // component when it is read or written.
    records_[h.index_].axis = axis;
    records_[h.index_].to[0] = to;
    return h;
}

TweenHandle Tweens::LocalMoveAxis(Transform& target, Axis axis, float to, float duration) {
    SceneObject& object = target.object();
    TweenHandle h = Make(Kind::LocalPositionAxis, object, object.slot_index(), duration);
    records_[h.index_].axis = axis;
    records_[h.index_].to[0] = to;
    return h;
}

TweenHandle Tweens::Rotate(Transform& target, Vec3 to_degrees, float duration) {
    SceneObject& object = target.object();
    TweenHandle h = Make(Kind::Rotation, object, object.slot_index(), duration);
    // Kept as an orientation, so the tween turns by Slerp between two rotations and does not run
    // the three angles separately.
    Store(records_[h.index_].to, Quat::Euler(to_degrees));
    return h;
}

TweenHandle Tweens::LocalRotate(Transform& target, Vec3 to_degrees, float duration) {
    SceneObject& object = target.object();
    TweenHandle h = Make(Kind::LocalRotation, object, object.slot_index(), duration);
    Store(records_[h.index_].to, Quat::Euler(to_degrees));
    return h;
}

TweenHandle Tweens::Scale(Transform& target, Vec3 to, float duration) {
    SceneObject& object = target.object();
    TweenHandle h = Make(Kind::Scale, object, object.slot_index(), duration);
    Store(records_[h.index_].to, to);
    return h;
}

TweenHandle Tweens::Scale(Transform& target, float to, float duration) {
    return Scale(target, Vec3{to, to, to}, duration);
}

TweenHandle Tweens::AnchorPos(RectTransform& target, Vec2 to, float duration) {
    TweenHandle h = Make(Kind::AnchoredPosition, target, target.object().slot_index(), duration);
    records_[h.index_].to[0] = to.x;
    records_[h.index_].to[1] = to.y;
    return h;
}

TweenHandle Tweens::Fill(Image& target, float to, float duration) {
    TweenHandle h = Make(Kind::Fill, target, target.object().slot_index(), duration);
    records_[h.index_].to[0] = to;
    return h;
}

TweenHandle Tweens::Value(const Tracked& owner, float from, float to, float duration,
                          FloatSetter setter) {
    MF_ASSERT(static_cast<bool>(setter), "a value tween needs a setter");
    // A component's tween is filed under its object's slot, another owner's under its own.
    const auto* component = dynamic_cast<const Component*>(&owner);
    uint32_t object_slot = component ? component->object().slot_index() : owner.slot_index();
    TweenHandle h = Make(Kind::Value, owner, object_slot, duration);
    Record& r = records_[h.index_];
    r.from[0] = from;
    r.to[0] = to;
    r.setter = std::move(setter);
    return h;
}

// Reads the starting value, except for Value tweens, when the tween first moves and not when it is
// made, so a delayed tween sets out from wherever its target is by then. The target must still be
// alive.
void Tweens::Begin(Record& r) {
    r.started = true;
    Tracked* target = r.target.get();
    auto& object = [&]() -> SceneObject& {
        if (auto* o = dynamic_cast<SceneObject*>(target)) return *o;
        return static_cast<Component*>(target)->object();
    }();
    Transform& t = object.transform();
    switch (r.kind) {
        case Kind::Position:
            Store(r.from, t.position());
            break;
        case Kind::LocalPosition:
            Store(r.from, t.local_position());
            break;
        case Kind::PositionAxis: {
            Vec3 p = t.position();
            r.from[0] = Component3(p, r.axis);
            break;
        }
        case Kind::LocalPositionAxis: {
            Vec3 p = t.local_position();
            r.from[0] = Component3(p, r.axis);
            break;
        }
        case Kind::Rotation:
            Store(r.from, t.rotation());
            break;
        case Kind::LocalRotation:
            Store(r.from, t.local_rotation());
            break;
        case Kind::Scale:
            Store(r.from, t.local_scale());
            break;
        case Kind::AnchoredPosition: {
            Vec2 p = static_cast<RectTransform*>(target)->anchored_position;
            r.from[0] = p.x;
            r.from[1] = p.y;
            break;
        }
        case Kind::Fill:
            r.from[0] = static_cast<Image*>(target)->fill_amount;
            break;
        case Kind::Value:
            break;  // given when made
    }
    if (r.speed_based) {
        float speed = r.duration;
        // A speed of 0 gives duration 0, which ends the tween on its first step instead of
        // dividing by zero.
        r.duration = speed > 0 ? Distance(r) / speed : 0;
    }
}

float Tweens::Distance(const Record& r) {
    switch (r.kind) {
        case Kind::Position:
        case Kind::LocalPosition:
        case Kind::Scale:
            return (LoadVec3(r.to) - LoadVec3(r.from)).Length();
        case Kind::Rotation:
        case Kind::LocalRotation:
            return Angle(LoadQuat(r.from), LoadQuat(r.to));
        case Kind::AnchoredPosition:
            return Vec2{r.to[0] - r.from[0], r.to[1] - r.from[1]}.Length();
        default:
            return std::fabs(r.to[0] - r.from[0]);
    }
}

void Tweens::Apply(Record& r, float eased) {
    Tracked* target = r.target.get();
    if (!target) return;
    if (r.kind == Kind::Value) {
        r.setter(Lerp(r.from[0], r.to[0], eased));
        return;
    }
    if (r.kind == Kind::AnchoredPosition) {
        static_cast<RectTransform*>(target)->anchored_position =
            Lerp(Vec2{r.from[0], r.from[1]}, Vec2{r.to[0], r.to[1]}, eased);
        return;
    }
    if (r.kind == Kind::Fill) {
        static_cast<Image*>(target)->fill_amount = Lerp(r.from[0], r.to[0], eased);
        return;
    }
    // The kinds handled above aim at components or owners; those left were all made with a
    // SceneObject, which makes this cast valid.
    Transform& t = static_cast<SceneObject*>(target)->transform();
    switch (r.kind) {
        case Kind::Position:
            t.set_position(Lerp(LoadVec3(r.from), LoadVec3(r.to), eased));
            break;
        case Kind::LocalPosition:
            t.set_local_position(Lerp(LoadVec3(r.from), LoadVec3(r.to), eased));
            break;
        case Kind::PositionAxis: {
            // The other two axes are read afresh each time, so separate tweens can drive x and y
            // of one object together.
            Vec3 p = t.position();
            Component3(p, r.axis) = Lerp(r.from[0], r.to[0], eased);
            t.set_position(p);
            break;
        }
        case Kind::LocalPositionAxis: {
            Vec3 p = t.local_position();
            Component3(p, r.axis) = Lerp(r.from[0], r.to[0], eased);
            t.set_local_position(p);
            break;
        }
        case Kind::Rotation:
            t.set_rotation(Slerp(LoadQuat(r.from), LoadQuat(r.to), eased));
            break;
        case Kind::LocalRotation:
            t.set_local_rotation(Slerp(LoadQuat(r.from), LoadQuat(r.to), eased));
            break;
        case Kind::Scale:
            t.set_local_scale(Lerp(LoadVec3(r.from), LoadVec3(r.to), eased));
            break;
        default:
            break;
    }
}

void Tweens::Complete(uint32_t index) {
    // The record is released before the callback runs: the callback may make new tweens
    // (and grow the pool) or kill this target's others.
    TweenCallback callback = std::move(records_[index].on_complete);
    // Read before Release, which resets the target; without a live target the callback is dropped.
    bool target_alive = static_cast<bool>(records_[index].target);
    Release(index);
    if (callback && target_alive) callback();
}

// Ends a tween without a callback. The record keeps in_use and is marked killed, so its slot
// cannot be taken again while order_ still lists it; Advance frees it later. A second call returns
// early, which keeps the counts right.
void Tweens::Release(uint32_t index) {
    Record& r = records_[index];
    if (!r.in_use || r.killed) return;
    r.killed = true;
    r.setter.Reset();
    r.on_complete.Reset();
    r.target.Reset();
    ++r.generation;
    --live_count_;
    ++dead_in_order_;
}

int Tweens::Kill(const Tracked& target, bool complete) {
    int killed = 0;
    // Noted before the loop, since a completing callback may destroy the target.
    uint32_t slot = target.slot_index();
    uint32_t generation = target.slot_generation();
    // Index loop: completing callbacks may append tweens, which this call leaves alone.
    std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t index = order_[i];
        Record& r = records_[index];
        if (!r.in_use || r.killed) continue;
        Tracked* aimed = r.target.get();
        // Killing an object also ends, say, the Fill tween of its Image, matched through
        // object_slot. The generation check makes sure the slot still belongs to the object being
        // killed.
        bool match = aimed == &target ||
                     (r.object_slot == slot && detail::SlotTable::Generation(slot) == generation);
        if (!match) continue;
        ++killed;
        // A tween whose target is gone has nothing to write to, so it is released unfinished even
        // when completion is asked for.
        if (complete && aimed) {
            if (!r.started) Begin(r);
            Apply(r, 1);
            Complete(index);
        } else {
            Release(index);
        }
    }
    return killed;
}

int Tweens::KillAll(bool complete) {
    int killed = 0;
    // Tweens made by completing callbacks land past this count and survive, so the loop ends even
    // if each callback makes another.
    std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Record& r = records_[order_[i]];
        if (!r.in_use || r.killed) continue;
        ++killed;
        if (complete && r.target) {
            if (!r.started) Begin(r);
            Apply(r, 1);
            Complete(order_[i]);
        } else {
            Release(order_[i]);
        }
    }
    return killed;
}

void Tweens::Advance(int64_t frame, float game_delta, float real_delta) {
    // Set before any callback runs, so tweens made during this pass bear this frame's number and
    // first move on a later frame.
    frame_ = frame;
    std::size_t count = order_.size();
    for (std::size_t i = 0; i < count; ++i) {
        uint32_t index = order_[i];
        Record& r = records_[index];
        if (!r.in_use || r.killed || r.created_frame >= frame) continue;
        Tracked* target = r.target.get();
        if (!target) {
            Release(index);  // its target is gone: dropped, callback and all
            continue;
        }
        float dt = r.mode == TimeMode::Real ? real_delta : game_delta;
        if (r.delay > 0) {
            r.delay -= dt;
            if (r.delay > 0) continue;
            // With 0.05 s of delay left and a step of 0.08, delay becomes -0.03 and the tween
            // moves on by 0.03 in this frame.
            dt = -r.delay;  // the part of this frame past the delay
            r.delay = 0;
        }
        if (!r.started) Begin(r);
        r.elapsed += dt;
        // A hair of tolerance, so that frame times summed in floats end on the expected frame.
        float t = r.duration > 0 && r.elapsed < r.duration - 1e-5f ? r.elapsed / r.duration : 1.0f;
        Apply(records_[index], Evaluate(r.ease, t));
        // The last value is written before the callback runs, so the callback finds the target
        // already there.
        if (t >= 1) Complete(index);
    }
    // Drop the finished from the order list now and then, keeping the order of the rest.
    if (dead_in_order_ > 0 && dead_in_order_ * 2 >= order_.size()) {
        // The sweep waits until at least half the list is dead: with 10 entries, 4 dead are left
        // and 5 are swept, so its cost is spread over many tweens. It runs after the loop because
        // it shifts the positions the loop counts by.
        std::erase_if(order_, [this](uint32_t index) {
            Record& r = records_[index];
            if (!r.killed) return false;
            r.in_use = false;
            r.killed = false;
            free_.Give(records_, index);
            return true;
        });
        dead_in_order_ = 0;
    }
}

}  // namespace mf
