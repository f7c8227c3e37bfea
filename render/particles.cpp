/*
 * Draws playing particle effects as discs in a sprite batch, without storing any particle. Each
 * frame AddParticles turns an effect's time into a progress p from 0 to 1 and its serial into a
 * seed, then calls the function for its shape. That function works out every particle afresh from
 * p, the seed and the particle's index, so a particle moves smoothly because its random draws
 * repeat from frame to frame.
 */
#include "render/particles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/particle_effect.h"
#include "platform/world.h"

namespace mf {
namespace {

// A particle's fixed draws in 0..1: a small integer hash of the effect, the particle and
// which draw (Wellons' lowbias32), so effects differ and a particle keeps its path.
float Draw(uint32_t seed, int particle, int which) {
    // The same three inputs give the same value, so each property of a particle needs its own
    // `which`. Direction takes 0 and 1; shapes that call it start their own draws at 2.
    uint32_t x = seed ^ (static_cast<uint32_t>(particle) * 0x9E3779B9u) ^
                 (static_cast<uint32_t>(which) * 0x85EBCA6Bu);
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    x ^= x >> 16;
    // Keeps the top 24 bits, which a float holds exactly, so the result stays below 1.
    return static_cast<float>(x >> 8) / static_cast<float>(1u << 24);
}

Vec3 Direction(uint32_t seed, int i) {
    // Spread over the upper part of a sphere: bursts and coins leave the ground, not into it.
    const float yaw = Draw(seed, i, 0) * 2 * kPi;
    // Lift runs from 0.15 to 1, and flat is what keeps the vector at unit length: a lift of 0.15
    // leaves about 0.99 sideways.
    const float lift = 0.15f + 0.85f * Draw(seed, i, 1);
    const float flat = std::sqrt(1 - lift * lift);
    return {std::cos(yaw) * flat, lift, std::sin(yaw) * flat};
}

// Blends the colour but keeps the alpha of `a`; fading is left to Faded.
Color Toward(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), a.a};
}

Color Faded(Color c, float alpha) {
    c.a *= std::clamp(alpha, 0.0f, 1.0f);
    return c;
}

// Places one disc facing the camera, spanned by its right and up axes, and skips those with no
// size or alpha. It holds references, so it must not outlive the AddParticles call that makes it.
struct Emit {
    const CameraView& view;
    SpriteBatch& batch;
    void operator()(Vec3 at, float size, float sharpness, Color color) const {
        if (size <= 0 || color.a <= 0) return;
        batch.Disc(at, view.right * size, view.up * size, sharpness, color);
    }
};

void Burst(const ParticleEffect& e, Vec3 origin, float p, uint32_t seed, const Emit& emit) {
    // Fast at first, then slowing: halfway through its life a particle has covered 0.75 of its
    // way.
    const float out = 1 - (1 - p) * (1 - p);
    for (int i = 0; i < e.particle_count; ++i) {
        const float speed = 0.6f + 0.8f * Draw(seed, i, 2);
        const Vec3 at = origin + Direction(seed, i) * (out * speed * 1.2f * e.size);
        emit(at, (0.04f + 0.16f * (1 - p)) * e.size, 2,
             Faded(Toward(e.color, {1, 1, 1, 1}, 0.5f * (1 - p)), 1 - p));
    }
}

void Smoke(const ParticleEffect& e, Vec3 origin, float p, uint32_t seed, const Emit& emit) {
    for (int i = 0; i < e.particle_count; ++i) {
        // Puffs start at different times in the first 0.4 of the effect, yet all end at p = 1.
        // With start 0.4 and p 0.5, the puff's own progress q is 0.1 / 0.6, about 0.17. The
        // divisor stays near 0.6 or above.
        const float start = 0.4f * Draw(seed, i, 2);
        const float q = (p - start) / (1 - start);
        if (q < 0) continue;
        const Vec3 drift{(Draw(seed, i, 0) - 0.5f) * 0.8f, 0.3f + q * 1.8f,
                         (Draw(seed, i, 1) - 0.5f) * 0.8f};
        // Fades in over the first sixth of the puff's life, so it does not pop into view, then
        // thins out to nothing.
        emit(origin + drift, 0.3f + 0.6f * q, 1,
             Faded(e.color, 0.7f * (1 - q) * std::min(1.0f, q * 6)));
    }
}

void Sparkle(const ParticleEffect& e, Vec3 origin, float p, uint32_t seed, const Emit& emit) {
    for (int i = 0; i < e.particle_count; ++i) {
        const Vec3 spot = Direction(seed, i) * (0.3f + 0.7f * Draw(seed, i, 2));
        // Three full pulses over the effect, each particle shifted by its own phase so that they
        // do not blink together.
        const float twinkle = 0.5f + 0.5f * std::sin(2 * kPi * (p * 3 + Draw(seed, i, 3)));
        emit(origin + spot + Vec3{0, 0.5f + p * 0.6f, 0}, 0.04f + 0.12f * twinkle, 3,
             Faded(Toward(e.color, {1, 1, 1, 1}, 0.4f), twinkle * (1 - p * p)));
    }
}

void Coins(const ParticleEffect& e, Vec3 origin, float p, uint32_t seed, const Emit& emit) {
    constexpr float kGravity = 9;
    // Gravity works in seconds, so progress is turned back into time.
    const float t = p * std::max(e.duration, 0.1f);
    for (int i = 0; i < e.particle_count; ++i) {
        const Vec3 d = Direction(seed, i);
        const float rise = 3 + 2 * Draw(seed, i, 2);
        const float spread = 1 + Draw(seed, i, 3);
        // The height is held at 0 once a coin lands: a rise of 3 comes down after 2 * 3 / 9, about
        // 0.67 seconds. The sideways motion goes on.
        const float y = std::max(0.0f, rise * t - 0.5f * kGravity * t * t);
        const Vec3 at = origin + Vec3{d.x * spread * t, 0.3f + y, d.z * spread * t};
        // Full strength until p = 0.75, then a fade over the last quarter.
        emit(at, 0.14f, 6, Faded(e.color, std::min(1.0f, (1 - p) * 4)));
    }
}

// Shot up and inward from two points either side of the origin, slowed by the air, then
// fluttering down at a steady speed while they sway and turn.
void Confetti(const ParticleEffect& e, Vec3 origin, float p, uint32_t seed, const Emit& emit,
              const CameraView& view) {
    constexpr float kGravity = 14;
    constexpr float kFallSpeed = 1.4f;
    constexpr float kDrag = 1.6f;
    const Color palette[] = {e.color,
                             {0.2f, 0.75f, 1, 1},
                             {1, 0.35f, 0.45f, 1},
                             {0.45f, 0.95f, 0.4f, 1},
                             {0.75f, 0.45f, 1, 1}};
    const float t = p * std::max(e.duration, 0.1f);
    const float fade = std::min(1.0f, (1 - p) * 5);
    for (int i = 0; i < e.particle_count; ++i) {
        const float side = i % 2 == 0 ? -1.0f : 1.0f;
        const float rise = (9 + 5 * Draw(seed, i, 0)) * e.size;
        // The sign is opposite to `side`, so both groups fly towards the middle.
        const float across = -side * (1 + 4 * Draw(seed, i, 1)) * e.size;
        const float deep = (Draw(seed, i, 2) - 0.5f) * 5 * e.size;
        // Up until the fall reaches its steady speed, then down at that speed.
        const float turn = (rise + kFallSpeed) / kGravity;
        // At `turn` the upward speed has become exactly -kFallSpeed, so the two parts of the path
        // join without a jerk. With rise 9, turn is 10.4 / 14, about 0.74 seconds, and top about
        // 2.82.
        const float top = rise * turn - 0.5f * kGravity * turn * turn;
        const float y =
            t < turn ? rise * t - 0.5f * kGravity * t * t : top - kFallSpeed * (t - turn);
        // Distance under drag, levelling off at 1 / 1.6 = 0.625. The fastest piece, at 5, covers
        // about 3.1 of the 4 units to the middle, before sway and scaled by size.
        const float drift = (1 - std::exp(-kDrag * t)) / kDrag;
        const float sway = 0.5f * std::sin(3 * t + 6.28f * Draw(seed, i, 3));
        const Vec3 at = origin + Vec3{side * 4 * e.size + across * drift + sway, y, deep * drift};
        // A paper square turning: its width swings with its spin.
        const float spin = std::cos(7 * t + 6.28f * Draw(seed, i, 4));
        const float piece = 0.11f * e.size;
        // Five colours against two sides: each side gets the whole palette.
        const Color color = palette[i % 5];
        if (fade <= 0) continue;
        // Goes to the batch directly because width and height differ, which Emit's single size
        // cannot express. The width stays at a quarter or more, so a piece does not vanish
        // edge-on.
        emit.batch.Disc(at, view.right * (piece * (0.25f + 0.75f * std::fabs(spin))),
                        view.up * piece, 8, Faded(color, fade));
    }
}

}  // namespace

void AddParticles(const ParticleEffect& effect, const CameraView& view, SpriteBatch& batch) {
    if (!effect.playing() || effect.particle_count <= 0) return;
    const float duration = effect.duration > 0 ? effect.duration : 1;
    float t = effect.time();
    // A looping effect wraps: time 2.5 with duration 2 gives 0.5, so p is 0.25. Negative time is
    // raised to 0 first, as fmod would keep its sign.
    if (effect.loop) t = std::fmod(std::max(t, 0.0f), duration);
    const float p = std::clamp(t / duration, 0.0f, 1.0f);
    const uint32_t seed = static_cast<uint32_t>(effect.serial() * 0x2545F491u);
    const Vec3 origin = effect.transform().position();
    const Emit emit{view, batch};
    switch (effect.shape) {
        case ParticleShape::Burst:
            return Burst(effect, origin, p, seed, emit);
        case ParticleShape::Smoke:
            return Smoke(effect, origin, p, seed, emit);
        case ParticleShape::Sparkle:
            return Sparkle(effect, origin, p, seed, emit);
        case ParticleShape::Coins:
            return Coins(effect, origin, p, seed, emit);
        case ParticleShape::Confetti:
            return Confetti(effect, origin, p, seed, emit, view);
    }
}

void AddParticles(const World& world, const CameraView& view, SpriteBatch& batch) {
    for (const ParticleEffect* effect : world.ActiveComponents<ParticleEffect>())
        AddParticles(*effect, view, batch);
}

}  // namespace mf
