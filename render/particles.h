#pragma once

#include "render/mesh_pass.h"
#include "render/sprite_batch.h"

namespace mf {

class ParticleEffect;
class World;

// The particles of every playing effect, as camera-facing discs in world space. Each
// particle's path follows from the effect's own state alone (shape, colour, count, time
// played, duration and which effect it is), never from the game's random numbers, so a
// frame drawn twice is drawn the same.
void AddParticles(const World& world, const CameraView& view, SpriteBatch& batch);
void AddParticles(const ParticleEffect& effect, const CameraView& view, SpriteBatch& batch);

}  // namespace mf
