#include <string>

#include "combat/ally.h"
#include "combat/enemy.h"
#include "platform/animator.h"
#include "platform/physics.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "platform/world_bar.h"
#include "scene/layout.h"
#include "scene/scene_parts.h"

namespace mf {
namespace {

std::vector<AnimationClip> UnitClips(animal_type kind) {
    std::vector<AnimationClip> clips = {
        {"idle", 1.0f, true, ClipMotion::Still, 0},
        {"walk", 0.6f, true, ClipMotion::Bob, 0.15f},
        {"attack1", 0.5f, false, ClipMotion::Lunge, 0.3f},
        {"attack2", 0.6f, false, ClipMotion::Lunge, 0.4f},
        {"die", 1.0f, false, ClipMotion::Fall, 0},
    };
    // Humans hold still when their side wins; animals cheer.
    if (kind == animal_type::animal)
        clips.push_back({"victory", 0.8f, true, ClipMotion::Jump, 0.4f});
    return clips;
}

struct UnitParts {
    SceneObject* body;
    Animator* anim;
    WorldBar* bar;
};

UnitParts BuildUnit(SceneObject& root, bool player_side, animal_type kind, int tier,
                    float body_scale, float bar_height) {
    World& world = root.world();
    root.set_tag(player_side ? "ally" : "enemy");
    SceneObject& body = world.CreateObject("body", &root);
    body.transform().set_local_scale({body_scale, body_scale, body_scale});
    // Enemies face the player's side.
    if (!player_side) body.transform().set_local_euler_angles({0, 180, 0});
    SceneObject& model =
        world.CreateObject(kind == animal_type::animal ? "animal" : "human", &body);
    (void)tier;

    Animator& anim = root.AddComponent<Animator>();
    anim.clips = UnitClips(kind);
    anim.target = model;

    SceneObject& bar_object = world.CreateObject("hp_bar", &root);
    WorldBar& bar = bar_object.AddComponent<WorldBar>();
    bar.follow = root;
    bar.offset = {0, bar_height * body_scale, 0};
    if (!player_side) bar.fill_color = {0.9f, 0.2f, 0.2f, 1};
    return {&body, &anim, &bar};
}

// The selection collider first (touches land on it on the board), the battle collider
// second; both stand on the unit's root, which sits on the ground.
void AddAllyColliders(SceneObject& root, float body_scale) {
    const Vec3 center{0, body_scale, 0};
    root.AddComponent<BoxCollider>(
        BoxColliderDef{.center = center, .size = Vec3{1.6f, 2.0f, 1.6f} * body_scale});
    root.AddComponent<CapsuleCollider>(CapsuleColliderDef{
        .center = center, .radius = 0.5f * body_scale, .height = 2.0f * body_scale});
}

}  // namespace

std::string UnitName(bool player_side, animal_type kind, int tier) {
    return std::string(player_side ? "ally_" : "enemy_") +
           (kind == animal_type::animal ? "animal" : "human") + "_e" + std::to_string(tier + 1);
}

Template UnitTemplate(bool player_side, animal_type kind, int tier, const Layout& layout) {
    // Higher tiers stand a little taller.
    const float scale = layout.body_scale * (1 + layout.scale_per_tier * static_cast<float>(tier));
    const float bar_height = layout.hp_bar_height;
    return {UnitName(player_side, kind, tier), [=](SceneObject& root) {
                UnitParts parts = BuildUnit(root, player_side, kind, tier, scale, bar_height);
                const auto ev = static_cast<evolution>(tier);
                if (player_side) {
                    AddAllyColliders(root, scale);
                    Ally& ally = root.AddComponent<Ally>();
                    ally.animalType = kind;
                    ally.evolution = ev;
                    ally.body = parts.body;
                    ally.anim = parts.anim;
                    ally.hp_fill = parts.bar;
                } else {
                    Enemy& enemy = root.AddComponent<Enemy>();
                    enemy.animalType = kind;
                    enemy.evolution = ev;
                    enemy.body = parts.body;
                    enemy.anim = parts.anim;
                    enemy.hp_fill = parts.bar;
                }
            }};
}

Template MapTemplate(int map_index, const Layout& layout) {
    const Vec3 center = layout.ground_center;
    const Vec3 size = layout.ground_size;
    return {"map_" + std::to_string(map_index), [=](SceneObject& root) {
                // A few props along both edges of the field, placed from the map index so
                // that every map looks its own way and the same every time.
                World& world = root.world();
                const char* kinds[] = {"rock", "tree", "bush"};
                for (int k = 0; k < 8; ++k) {
                    const int pick = (map_index * 7 + k * 3) % 3;
                    SceneObject& prop = world.CreateObject(
                        std::string(kinds[pick]) + "_" + std::to_string(k), &root);
                    const float side = k % 2 == 0 ? -1.0f : 1.0f;
                    const float x = side * (size.x * 0.5f - 1.0f -
                                            static_cast<float>((map_index + k) % 3) * 0.4f);
                    const float z = center.z + static_cast<float>(k / 2) * (size.z * 0.1f) +
                                    static_cast<float>(map_index % 4) * 0.5f;
                    prop.transform().set_local_position({x, 0, z});
                    const float s = 0.6f + static_cast<float>((map_index + 2 * k) % 5) * 0.15f;
                    prop.transform().set_local_scale({s, s, s});
                }
            }};
}

}  // namespace mf
