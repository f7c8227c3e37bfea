#include "scene/game_scene.h"

#include <string>

#include "board/grid_selection.h"
#include "board/level.h"
#include "board/level_control.h"
#include "data/evolution.h"
#include "framework/scene_data.h"
#include "framework/tag_define.h"
#include "models/model_library.h"
#include "platform/assert.h"
#include "platform/camera.h"
#include "platform/layer_names.h"
#include "platform/light.h"
#include "platform/mesh_renderer.h"
#include "platform/particle_effect.h"
#include "platform/physics.h"
#include "platform/world.h"
#include "scene/scene_content.h"
#include "scene/scene_parts.h"
#include "screens/button_collider.h"
#include "services/ads_adapter.h"
#include "services/fire_base_remote.h"

namespace mf {
namespace {

struct ParticleEffectDef {
    ParticleShape shape;
    Color color;
    float duration;
    int count;
    float size;
};

// The board: cells in board order, each with its highlight sprite; the cell visuals apart,
// so that hiding them at the battle start leaves the cells in place; the gift object.
GridSelection& BuildBoard(World& world, const Layout& layout) {
    SceneObject& board = world.CreateObject("Board");
    GridSelection& grid = board.AddComponent<GridSelection>();
    SceneObject& visuals = world.CreateObject("grid_obj", &board);
    grid.grid_obj = visuals;
    for (std::size_t i = 0; i < layout.cells.size(); ++i) {
        const std::string n = std::to_string(i);
        SceneObject& cell = world.CreateObject("cell_" + n, &board);
        cell.transform().set_position(layout.cells[i]);
        cell.set_layer(LayerNames::kGrid);
        cell.AddComponent<BoxCollider>(BoxColliderDef{.size = layout.cell_size}).set_static(true);
        SceneObject& sprite = world.CreateObject("sprite", &cell);
        // The cell itself stays unscaled: its collider has the cell's size already.
        sprite.transform().set_local_scale(layout.cell_size);
        sprite.AddComponent<MeshRenderer>(ModelLibrary::LitTile());
        sprite.SetActive(false);
        grid.grid_sprites.emplace_back(sprite);
        SceneObject& tile = world.CreateObject("tile_" + n, &visuals);
        tile.transform().set_position(layout.cells[i]);
        tile.transform().set_local_scale(layout.cell_size);
        tile.AddComponent<MeshRenderer>(ModelLibrary::Tile());
    }
    SceneObject& gift = world.CreateObject("reward", &board);
    gift.transform().set_position(layout.cells[layout.cells.size() - 1] + layout.gift_offset);
    // The look apart from the tap box, so that scaling it to the gift's size leaves the box be.
    SceneObject& gift_model = world.CreateObject("gift_model", &gift);
    gift_model.transform().set_local_scale(layout.gift_size);
    gift_model.AddComponent<MeshRenderer>(ModelLibrary::Gift());
    grid.reward = gift;
    return grid;
}

Level& BuildLevel(World& world, const Layout& layout) {
    SceneObject& object = world.CreateObject("Level");
    Level& level = object.AddComponent<Level>();
    for (std::size_t i = 0; i < layout.slots.size(); ++i) {
        SceneObject& slot = world.CreateObject("slot_" + std::to_string(i), &object);
        slot.transform().set_position(layout.slots[i]);
        world.CreateObject("marker", &slot);
        level.slots.emplace_back(slot);
    }
    level.map_parent = world.CreateObject("map_parent", &object);
    for (int map = 0; map <= LevelControl::kLastMapIndex; ++map)
        level.maps.push_back(MapTemplate(map, layout));
    return level;
}

void BuildField(World& world, const Layout& layout) {
    SceneObject& camera = world.CreateObject("Main Camera");
    camera.set_tag(std::string(TagDefine::MainCamera));
    camera.transform().set_position(layout.camera_position);
    camera.transform().set_euler_angles(layout.camera_euler);
    camera.AddComponent<Camera>(CameraDef{.field_of_view = layout.field_of_view,
                                          .min_horizontal_fov = layout.min_horizontal_fov});
    SceneObject& ground = world.CreateObject("Ground");
    ground.set_tag(std::string(TagDefine::Ground));
    ground.transform().set_position(layout.ground_center);
    ground.set_layer(LayerNames::kGround);
    ground.AddComponent<BoxCollider>(BoxColliderDef{.size = layout.ground_size}).set_static(true);
    // The ground's look comes with each map's scenery (Level::Reload), in the map's colours.
    // Sunlight from behind the player's right shoulder, high enough that units shade their sides.
    SceneObject& sun = world.CreateObject("Sun");
    sun.transform().set_euler_angles({55, -30, 0});
    sun.AddComponent<Light>(LightDef{.color = {1, 0.96f, 0.88f, 1},
                                     .intensity = 1,
                                     .ambient_color = {0.75f, 0.82f, 1, 1},
                                     .ambient_intensity = 0.4f});
    // The ground and the cells are only ever hit by the pointer's rays; units and arrows
    // touching them every step would be tested and told for nothing. So would two bodies of
    // one side (units, their arrows, the gift): only a touch of the other side's is heeded.
    if (Physics* physics = world.services().Find<Physics>()) {
        for (int side : {LayerNames::kDefault, LayerNames::kEnemy}) {
            physics->SetLayerCollision(side, LayerNames::kGround, false);
            physics->SetLayerCollision(side, LayerNames::kGrid, false);
            physics->SetLayerCollision(side, side, false);
        }
    }
}

void AddUnitTemplates(LevelControl& level, const Layout& layout) {
    for (int tier = 0; tier < kEvolutionCount; ++tier) {
        level.animal_evolutions.push_back(UnitTemplate(true, animal_type::animal, tier, layout));
        level.human_evolutions.push_back(UnitTemplate(true, animal_type::human, tier, layout));
        level.enemy_animal_evolutions.push_back(
            UnitTemplate(false, animal_type::animal, tier, layout));
        level.enemy_human_evolutions.push_back(
            UnitTemplate(false, animal_type::human, tier, layout));
    }
}

// The field's middle between the board and the enemy line: where the victory goes off.
Vec3 FieldMiddle(const Layout& layout) {
    Vec3 sum{};
    for (const Vec3& cell : layout.cells) sum = sum + cell;
    for (const Vec3& slot : layout.slots) sum = sum + slot;
    return sum * (1.0f / static_cast<float>(layout.cells.size() + layout.slots.size()));
}

ParticleEffect& FieldEffect(World& world, const char* name, ParticleEffectDef def) {
    SceneObject& object = world.CreateObject(name);
    ParticleEffect& effect = object.AddComponent<ParticleEffect>();
    effect.shape = def.shape;
    effect.color = def.color;
    effect.duration = def.duration;
    effect.particle_count = def.count;
    effect.size = def.size;
    return effect;
}

// The victory's confetti over the field and the merge's burst on the merged unit's cell.
void AddLevelEffects(World& world, const Layout& layout, LevelControl& level) {
    ParticleEffect& win = FieldEffect(
        world, "win_par", {ParticleShape::Confetti, {1, 0.85f, 0.2f, 1}, 2.6f, 110, 1.3f});
    win.transform().set_position(FieldMiddle(layout));
    level.win_par = win;
    level.merge_par = FieldEffect(world, "merge_par",
                                  {ParticleShape::Burst, {1, 0.95f, 0.55f, 1}, 0.55f, 28, 1.8f});
}

}  // namespace

void BuildGameScene(World& world) {
    const SceneContent* content = world.services().Find<SceneContent>();
    MF_ASSERT(content != nullptr,
              "the game scene needs its content: load it with SceneContent::Load and provide it "
              "with world.services().Provide<SceneContent>(...) before booting");
    const Layout& layout = content->layout;
    BuildField(world, layout);
    // The first facade stays for the whole process; the copy of every later load removes itself.
    world.CreateObject("AdsAdapter").AddComponent<AdsAdapter>();
    world.CreateObject("FireBaseRemote").AddComponent<FireBaseRemote>();
    BuildSoundControl(world, *content);
    GridSelection& grid = BuildBoard(world, layout);
    Level& scenery = BuildLevel(world, layout);
    // A tap on the gift object opens the gift screen.
    if (SceneObject* gift = grid.reward.get()) {
        gift->AddComponent<BoxCollider>(
                BoxColliderDef{.center = {0, layout.gift_size.y / 2, 0}, .size = layout.gift_size})
            .set_static(true);
        Ref<Level> level_ref(scenery);
        gift->AddComponent<ButtonCollider>().onClick.AddListener([level_ref] {
            if (Level* level = level_ref.get()) level->OnClickGift();
        });
    }

    SceneObject& object = world.CreateObject("LevelControl");
    LevelControl& level = object.AddComponent<LevelControl>();
    level.levelobj = scenery;
    level.grid = grid;
    grid.level = level;
    level.level_data = &content->game.level_data;
    level.animal_level_data = &content->game.stats;
    AddUnitTemplates(level, layout);
    BuildLevelInterface(world, *content, level);
    AddLevelEffects(world, layout, level);
}

void RegisterScenes(SceneRegistry& registry, StartScene start) {
    if (start == StartScene::Game) {
        registry.Register(kGameSceneIndex, "game", BuildGameScene);
        return;
    }
    registry.Register(static_cast<int>(SceneEnum::Splash), "splash", BuildSplashScene);
    registry.Register(static_cast<int>(SceneEnum::Home), "game", BuildGameScene);
}

}  // namespace mf
