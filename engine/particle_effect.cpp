/*
 * Runs a playback clock: Play restarts it and activates the object, and OnFrame advances it until
 * it ends or wraps. Neither ending deactivates the object.
 */
#include "platform/particle_effect.h"

#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {

void ParticleEffect::Play() {
    playing_ = true;
    time_ = 0;
    object().SetActive(true);
}

void ParticleEffect::Play(Vec3 position) {
    transform().set_position(position);
    Play();
}

void ParticleEffect::Stop() {
    playing_ = false;
}

void ParticleEffect::OnFrame() {
    if (!playing_) return;
    time_ += world().time().delta();
    if (time_ < duration) return;
    // Subtracting keeps the overshoot: 2.5 in a loop of 2 becomes 0.5. A zero duration would never
    // leave the while, so it ends as if not looping.
    if (loop && duration > 0) {
        while (time_ >= duration) time_ -= duration;
        return;
    }
    playing_ = false;
}

}  // namespace mf
