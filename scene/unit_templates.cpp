#include <string>

#include "combat/ally.h"
#include "combat/arrow.h"
#include "combat/enemy.h"
#include "models/model_library.h"
#include "platform/animator.h"
#include "platform/layer_names.h"
#include "platform/mesh_renderer.h"
#include "platform/particle_effect.h"
#include "platform/physics.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "platform/world_bar.h"
#include "platform/world_text.h"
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
    ParticleEffect* hit_flash;
    ParticleEffect* wreck_smoke;
};

constexpr int kArrowsPerShooter = 4;
constexpr int kMoneyTexts = 3;
// Reference pixels; the money text's scale grows from 0.02 to 0.04, full size at the end.
constexpr float kMoneyTextSize = 46;
constexpr float kMoneyTextRim = 3.5f;
constexpr float kMoneyTextFullScale = 0.04f;

ParticleEffect& Effect(SceneObject& root, const char* name, ParticleShape shape, Color color,
                       float duration) {
    SceneObject& object = root.world().CreateObject(name, &root);
    ParticleEffect& effect = object.AddComponent<ParticleEffect>();
    effect.shape = shape;
    effect.color = color;
    effect.duration = duration;
    return effect;
}

// Every unit carries the same shared parts whatever its side; the names are the ones the
// combat code reads.
void FillCombatant(Combatant& unit, const UnitParts& parts, animal_type kind, evolution tier) {
    unit.animalType = kind;
    unit.evolution = tier;
    unit.body = parts.body;
    unit.anim = parts.anim;
    unit.hp_fill = parts.bar;
    unit.atk_par = parts.hit_flash;
    unit.machine_dead_par = parts.wreck_smoke;
    unit.idle = "idle";
    unit.walk = "walk";
    unit.die = "die";
    if (kind == animal_type::animal) unit.victory = "victory";
    unit.attacks = {"attack1", "attack2"};
}

// A shooter's own arrows, inactive until launched, and the point they leave from.
void AddBow(Combatant& unit, SceneObject& root, float body_scale, const MeshPtr& arrow_model) {
    World& world = root.world();
    SceneObject& launch = world.CreateObject("throw_position", &root);
    launch.transform().set_local_position({0, 1.2f * body_scale, 0.5f * body_scale});
    unit.throw_position = launch;
    for (int i = 0; i < kArrowsPerShooter; ++i) {
        SceneObject& arrow = world.CreateObject("arrow_" + std::to_string(i), &root);
        // Deeper than the shaft, so that an arrow coming down at a unit's feet meets its body.
        arrow.set_layer(root.layer());
        arrow.AddComponent<BoxCollider>(BoxColliderDef{.center = {}, .size = {0.3f, 0.6f, 0.8f}});
        arrow.AddComponent<MeshRenderer>(arrow_model);
        unit.throw_objects.emplace_back(arrow.AddComponent<Arrow>());
        arrow.SetActive(false);
    }
}

UnitParts BuildUnit(SceneObject& root, bool player_side, animal_type kind, const MeshPtr& look,
                    float body_scale, float bar_height) {
    World& world = root.world();
    root.set_tag(player_side ? "ally" : "enemy");
    // Its arrows take the root's layer (AddBow).
    if (!player_side) root.set_layer(LayerNames::kEnemy);
    SceneObject& body = world.CreateObject("body", &root);
    body.transform().set_local_scale({body_scale, body_scale, body_scale});
    // Enemies face the player's side.
    if (!player_side) body.transform().set_local_euler_angles({0, 180, 0});
    SceneObject& model =
        world.CreateObject(kind == animal_type::animal ? "animal" : "human", &body);
    // On the posed object, so that the clips move what the player sees.
    model.AddComponent<MeshRenderer>(look);

    Animator& anim = root.AddComponent<Animator>();
    anim.clips = UnitClips(kind);
    anim.target = model;

    SceneObject& bar_object = world.CreateObject("hp_bar", &root);
    WorldBar& bar = bar_object.AddComponent<WorldBar>();
    bar.follow = root;
    bar.offset = {0, bar_height * body_scale, 0};
    if (!player_side) bar.fill_color = {0.9f, 0.2f, 0.2f, 1};
    ParticleEffect& flash =
        Effect(root, "atk_par", ParticleShape::Burst, {1, 0.85f, 0.3f, 1}, 0.3f);
    ParticleEffect& smoke =
        Effect(root, "machine_dead_par", ParticleShape::Smoke, {0.3f, 0.3f, 0.3f, 1}, 1.0f);
    return {&body, &anim, &bar, &flash, &smoke};
}

// The body that touches the other side's bodies and catches arrows; on the unit's root,
// which sits on the ground.
void AddBattleCollider(SceneObject& root, float body_scale) {
    // A sphere, not a capsule: thirty bodies pressing together test sphere pairs in closed
    // form, where capsule pairs would each run the general convex search. It rests on the
    // ground, so an arrow aimed at the unit's feet still meets it.
    root.AddComponent<SphereCollider>(
        SphereColliderDef{.center = {0, 0.6f * body_scale, 0}, .radius = 0.6f * body_scale});
}

// The selection collider first (touches land on it on the board), the battle collider
// second.
void AddAllyColliders(SceneObject& root, float body_scale) {
    root.AddComponent<BoxCollider>(
        BoxColliderDef{.center = {0, body_scale, 0}, .size = Vec3{1.6f, 2.0f, 1.6f} * body_scale});
    AddBattleCollider(root, body_scale);
}

// The texts that float up over an enemy when a hit pays, each with its shadow as its one
// child: large gold digits in a dark rim, popping from half size as the text's scale grows,
// and kept from covering each other when several show at once.
void AddMoneyTexts(Enemy& enemy, SceneObject& root, float height) {
    World& world = root.world();
    SceneObject& display = world.CreateObject("money", &root);
    display.transform().set_local_position({0, height + 0.3f, 0});
    for (int i = 0; i < kMoneyTexts; ++i) {
        SceneObject& shadow_holder = world.CreateObject("txt_money_" + std::to_string(i), &display);
        WorldText& text = shadow_holder.AddComponent<WorldText>();
        text.offset = {};
        text.color = {1, 0.88f, 0.18f, 1};
        text.font_size = kMoneyTextSize;
        text.outline_color = {0.28f, 0.13f, 0.02f, 1};
        text.outline_size = kMoneyTextRim;
        text.scale_reference = kMoneyTextFullScale;
        text.stack = true;
        // The rim gives the contrast a shadow gave; the child text the money text needs stays,
        // clear, so that thirty texts over a full fight draw half the glyphs.
        SceneObject& shadow_object = world.CreateObject("shadow", &shadow_holder);
        WorldText& shadow = shadow_object.AddComponent<WorldText>();
        shadow.offset = {0, -0.02f, 0};
        shadow.color = {0, 0, 0, 0};
        shadow.behind_parent = true;
        enemy.txt_moneys.emplace_back(text);
        shadow_holder.SetActive(false);
    }
}

}  // namespace

std::string UnitName(bool player_side, animal_type kind, int tier) {
    return std::string(player_side ? "ally_" : "enemy_") +
           (kind == animal_type::animal ? "animal" : "human") + "_e" + std::to_string(tier + 1);
}

Template UnitTemplate(bool player_side, animal_type kind, int tier, const Layout& layout) {
    // Higher tiers stand a little taller. The look is larger than the body by model_scale;
    // what touches and shoots keeps the body's size.
    const float scale = layout.body_scale * (1 + layout.scale_per_tier * static_cast<float>(tier));
    const float look_scale = scale * layout.model_scale;
    const float bar_height = layout.hp_bar_height;
    return {UnitName(player_side, kind, tier), [=](SceneObject& root) {
                // Asked for by the first unit of its side, kind and tier, not when the scene
                // makes its templates: the first frame builds only the looks it shows, and
                // every later unit of that side, kind and tier shares the one mesh.
                const MeshPtr& look = ModelLibrary::Unit(player_side, kind, tier);
                UnitParts parts = BuildUnit(root, player_side, kind, look, look_scale, bar_height);
                const auto ev = static_cast<evolution>(tier);
                Combatant* unit = nullptr;
                if (player_side) {
                    AddAllyColliders(root, scale);
                    unit = &root.AddComponent<Ally>();
                } else {
                    AddBattleCollider(root, scale);
                    Enemy& enemy = root.AddComponent<Enemy>();
                    AddMoneyTexts(enemy, root, bar_height * look_scale);
                    unit = &enemy;
                }
                FillCombatant(*unit, parts, kind, ev);
                if (kind == animal_type::human)
                    AddBow(*unit, root, scale, ModelLibrary::Arrow(player_side));
            }};
}

Template MapTemplate(int map_index, const Layout& layout) {
    const Vec3 center = layout.ground_center;
    const Vec3 size = layout.ground_size;
    return {"map_" + std::to_string(map_index), [=](SceneObject& root) {
                // The map's meshes are built when it is first shown: a level shows one map of
                // the eleven.
                const MeshPtr& field = ModelLibrary::Ground(map_index);
                const MeshPtr* looks[] = {&ModelLibrary::Prop(PropKind::rock, map_index),
                                          &ModelLibrary::Prop(PropKind::tree, map_index),
                                          &ModelLibrary::Prop(PropKind::bush, map_index)};
                World& world = root.world();
                // The map's own field: its colours tell the player at once that the map is new.
                SceneObject& ground = world.CreateObject("field", &root);
                // Three times the playing field's width, so that a window wider than a phone
                // still sees field to its edges and no sky beside it.
                ground.transform().set_local_position(center);
                ground.transform().set_local_scale({size.x * 3, size.y, size.z});
                ground.AddComponent<MeshRenderer>(field).ground = true;
                // A few props along both edges of the field, placed from the map index so
                // that every map looks its own way and the same every time.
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
                    prop.AddComponent<MeshRenderer>(*looks[pick]);
                }
            }};
}

}  // namespace mf
