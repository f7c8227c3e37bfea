#include "scene/game_scene.h"

#include "framework/tag_define.h"
#include "platform/world.h"

namespace mf {

void BuildGameScene(World& world) {
    SceneObject& camera = world.CreateObject("Main Camera");
    camera.set_tag(std::string(TagDefine::MainCamera));
    camera.transform().set_position({0, 14, -12});
    camera.transform().set_euler_angles({50, 0, 0});
    world.CreateObject("Game");
}

void RegisterScenes(SceneRegistry& registry) {
    registry.Register(kGameSceneIndex, "game", BuildGameScene);
}

}  // namespace mf
