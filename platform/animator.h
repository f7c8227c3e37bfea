#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"
#include "platform/ref.h"

namespace mf {

class SceneObject;

// What a procedural clip does to the animated transform over its length.
enum class ClipMotion : uint8_t {
    Still,  // holds the rest pose (idle, victory when nothing moves)
    Bob,    // up and down once per length: a walk
    Lunge,  // forward and back once: a strike
    Fall,   // tips over forward and stays: a death
    Jump,   // up and down once, higher: a cheer
};

struct AnimationClip {
    std::string name;
    float length = 1;  // seconds at speed 1
    bool loop = false;
    ClipMotion motion = ClipMotion::Still;
    float amplitude = 0.2f;  // metres for Bob, Lunge and Jump; ignored by Fall (90 degrees)
};

// Plays one named clip at a time on a target transform (the model under the unit's root, so
// that the pose never fights the unit's own movement). Clip lengths are real numbers that the
// game reads to time its hits.
class Animator : public Component {
public:
    std::vector<AnimationClip> clips;
    float speed = 1;
    // The object that is posed; empty poses the animator's own object.
    Ref<SceneObject> target;

    // Starts the clip from its beginning; false when no clip has that name.
    // The rest pose is read from the posed object at the first Play.
    bool Play(std::string_view name);
    void Stop();
    const AnimationClip* Find(std::string_view name) const;
    // The clip's length in seconds at speed 1; 0 for an unknown name.
    float ClipLength(std::string_view name) const;
    const AnimationClip* current() const;
    bool playing() const;
    // Seconds into the current clip, and that over its length (past 1 once ended).
    float time() const { return time_; }
    float normalized_time() const;

protected:
    void OnFrame() override;

private:
    SceneObject& posed() const;
    void ApplyPose();

    int current_ = -1;
    float time_ = 0;
    Vec3 rest_position_{};
    Quat rest_rotation_{};
    bool rest_captured_ = false;
};

}  // namespace mf
