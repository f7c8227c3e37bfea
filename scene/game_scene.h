#pragma once

#include "platform/scene_registry.h"

namespace mf {

class World;

// Build index 0: the scene the game starts in and every level's end loads again, which is the
// game scene itself, or a splash scene whose loader brings the game scene up.
constexpr int kGameSceneIndex = 0;

// Which scene a build starts in.
enum class StartScene {
    Game,    // the game scene at index 0
    Splash,  // the splash at index 0, the game scene at 1 (its home scene)
};

void BuildGameScene(World& world);
// The splash: the game's name, and the loader that brings the game scene up three seconds
// after it starts, its caption counting the load.
void BuildSplashScene(World& world);
// Registers every scene of the build under its build index.
void RegisterScenes(SceneRegistry& registry, StartScene start = StartScene::Game);

}  // namespace mf
