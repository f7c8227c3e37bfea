#pragma once

#include "platform/scene_registry.h"

namespace mf {

class World;

// Build index 0: the scene every level is played in.
constexpr int kGameSceneIndex = 0;

void BuildGameScene(World& world);
// Registers every scene of the build under its build index.
void RegisterScenes(SceneRegistry& registry);

}  // namespace mf
