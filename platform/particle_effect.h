#pragma once

#include <cstdint>

#include "platform/component.h"
#include "platform/math.h"

namespace mf {

// Confetti: paper shot up from both sides of the origin that flutters down over the field,
// in the party colours (the effect's colour is the first of them).
enum class ParticleShape : uint8_t { Burst, Smoke, Sparkle, Coins, Confetti };

// A short particle effect: Play(position) moves it there and runs it for its duration; the
// renderer draws the particles from the shape, the colour and the time played.
class ParticleEffect : public Component {
public:
    ParticleShape shape = ParticleShape::Burst;
    Color color{};
    float duration = 1;
    int particle_count = 16;
    // How far the particles go and how large they are, 1 for a unit's own effects.
    float size = 1;
    bool loop = false;

    void Play();
    void Play(Vec3 position);
    void Stop();
    bool playing() const { return playing_; }
    float time() const { return time_; }

protected:
    void OnFrame() override;

private:
    bool playing_ = false;
    float time_ = 0;
};

}  // namespace mf
