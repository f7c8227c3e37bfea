/*
 * Moves an object through simple procedural clips. Play picks a clip by name and remembers the
 * rest pose, OnFrame advances the time, and ApplyPose computes the pose from the rest pose and the
 * share of the clip that has passed. The posed object is `target` when it is set, otherwise the
 * animator's own.
 */
#include "platform/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {

// An unknown name returns false and leaves the current clip running. Playing the current clip
// again restarts it from 0.
bool Animator::Play(std::string_view name) {
    for (std::size_t i = 0; i < clips.size(); ++i) {
        if (clips[i].name != name) continue;
        // Captured once, at the first successful Play. A later Play may start in mid-motion, and
        // capturing then would make that offset part of the rest pose.
        if (!rest_captured_) {
            rest_position_ = posed().transform().local_position();
            rest_rotation_ = posed().transform().local_rotation();
            rest_captured_ = true;
        }
        current_ = static_cast<int>(i);
        time_ = 0;
        ApplyPose();
        return true;
    }
    return false;
}

// The object stays in its last pose; nothing moves it back to rest.
void Animator::Stop() {
    current_ = -1;
}

const AnimationClip* Animator::Find(std::string_view name) const {
    for (const AnimationClip& clip : clips)
        if (clip.name == name) return &clip;
    return nullptr;
}

float Animator::ClipLength(std::string_view name) const {
    const AnimationClip* clip = Find(name);
    return clip ? clip->length : 0;
}

const AnimationClip* Animator::current() const {
    return current_ >= 0 && current_ < static_cast<int>(clips.size()) ? &clips[current_] : nullptr;
}

bool Animator::playing() const {
    const AnimationClip* clip = current();
    return clip && (clip->loop || time_ < clip->length);
}

float Animator::normalized_time() const {
    const AnimationClip* clip = current();
    if (!clip || clip->length <= 0) return 0;
    return time_ / clip->length;
}

void Animator::OnFrame() {
    const AnimationClip* clip = current();
    if (!clip) return;
    time_ += world().time().delta() * speed;
    // A loop wraps and keeps the remainder: 1.2 s into a 1 s clip becomes 0.2 s. Without a loop
    // the time runs on, so normalized_time can exceed 1.
    if (clip->loop && clip->length > 0) time_ = std::fmod(time_, clip->length);
    ApplyPose();
}

SceneObject& Animator::posed() const {
    SceneObject* t = target.get();
    return t ? *t : object();
}

namespace {

constexpr float kToppleShare = 0.35f;

}  // namespace

void Animator::ApplyPose() {
    const AnimationClip* clip = current();
    if (!clip) return;
    // A clip without length goes straight to its end pose.
    float u = clip->length > 0 ? time_ / clip->length : 1;
    if (u > 1) u = 1;
    Vec3 offset{};
    Quat turn{};
    switch (clip->motion) {
        case ClipMotion::Still:
            break;
        case ClipMotion::Bob:
            // Rises from 0 to the full amplitude at u = 0.5 and returns to 0, so a loop has no
            // jump.
            offset.y = clip->amplitude * 0.5f * (1 - std::cos(2 * kPi * u));
            break;
        case ClipMotion::Lunge:
            offset.z = clip->amplitude * std::sin(kPi * u);
            break;
        case ClipMotion::Jump:
            offset.y = 2 * clip->amplitude * std::sin(kPi * u);
            break;
        case ClipMotion::Fall: {
            // Over in the first third, faster as it goes, then lying still: a death that
            // stops its animator before the clip ends still leaves the body down.
            const float down = std::min(1.0f, u / kToppleShare);
            // The square makes the fall speed up: halfway through it, `down` is 0.5 and the tilt
            // is 22.5 of 90 degrees.
            turn = Quat::Euler({90 * down * down, 0, 0});
            break;
        }
    }
    Transform& t = posed().transform();
    // Built from the rest pose, not the current one, so offsets do not add up from frame to frame.
    t.set_local_position(rest_position_ + offset);
    t.set_local_rotation(rest_rotation_ * turn);
}

}  // namespace mf
