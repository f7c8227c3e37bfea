#include "models/unit_models.h"

#include <cmath>
#include <string>

#include "models/mesh_builder.h"

namespace mf::unit_models {
namespace {

constexpr int kTiers = 11;

// The side shows in the trim: collars, saddles, tunics, shields and banners.
constexpr Color kPlayerTrim{0.18f, 0.42f, 0.95f, 1};
constexpr Color kEnemyTrim{0.90f, 0.20f, 0.18f, 1};
constexpr Color kEye{0.05f, 0.05f, 0.06f, 1};
constexpr Color kWood{0.45f, 0.28f, 0.14f, 1};
constexpr Color kSkin{0.96f, 0.78f, 0.62f, 1};
constexpr Color kGold{1.0f, 0.80f, 0.20f, 1};

// Coats from a plain brown calf to a golden beast, each tier its own at a glance.
constexpr Color kCoats[kTiers] = {
    {0.72f, 0.55f, 0.38f, 1}, {0.85f, 0.70f, 0.45f, 1}, {0.80f, 0.45f, 0.20f, 1},
    {0.55f, 0.55f, 0.58f, 1}, {0.35f, 0.38f, 0.48f, 1}, {0.92f, 0.92f, 0.90f, 1},
    {0.22f, 0.20f, 0.22f, 1}, {0.70f, 0.55f, 0.15f, 1}, {0.50f, 0.30f, 0.65f, 1},
    {0.15f, 0.55f, 0.55f, 1}, {0.95f, 0.75f, 0.25f, 1},
};
// Trousers and sleeves of the humans, the tunic being the side's colour.
constexpr Color kCloth[kTiers] = {
    {0.50f, 0.38f, 0.25f, 1}, {0.40f, 0.45f, 0.30f, 1}, {0.35f, 0.35f, 0.35f, 1},
    {0.55f, 0.30f, 0.20f, 1}, {0.25f, 0.30f, 0.20f, 1}, {0.30f, 0.25f, 0.40f, 1},
    {0.20f, 0.20f, 0.25f, 1}, {0.45f, 0.15f, 0.20f, 1}, {0.15f, 0.25f, 0.35f, 1},
    {0.12f, 0.12f, 0.14f, 1}, {0.95f, 0.92f, 0.85f, 1},
};

Color Trim(bool player_side) {
    return player_side ? kPlayerTrim : kEnemyTrim;
}
// Iron for the low tiers, steel in the middle, gold at the top.
Color Metal(int tier) {
    if (tier >= 9) return kGold;
    if (tier >= 5) return {0.80f, 0.83f, 0.88f, 1};
    return {0.50f, 0.50f, 0.52f, 1};
}
// Every tier is a little bigger than the one below, on top of the unit's own scale.
float Growth(int tier) {
    return 1 + 0.02f * static_cast<float>(tier);
}
std::string Name(const char* kind, bool player_side, int tier) {
    return std::string(player_side ? "ally_" : "enemy_") + kind + "_e" + std::to_string(tier + 1);
}

// Positions below are for a model of growth 1; `g` scales them.
struct Scaled {
    MeshBuilder& b;
    float g;
    void Box(Vec3 c, Vec3 s, Color color, Quat r = {}) { b.Box(c * g, s * g, color, r); }
    void Column(Vec3 base, float r0, float r1, float h, int sides, Color color, Quat r = {}) {
        b.Column(base * g, r0 * g, r1 * g, h * g, sides, color, r);
    }
    void Ball(Vec3 c, Vec3 radii, Color color) { b.Ball(c * g, radii * g, color); }
};

// A four-legged beast: legs, body, head with snout, ears, tail and a collar in the side's
// colour; a tuft (e2), horns from e3 that grow, a saddle in the side's colour (e4), shoulder
// plates (e5), a tail weight (e6), a crest of spikes (e7, longer at e10),
// a head plate (e8), leg armour (e9) and a crown (e11).
void AnimalBody(Scaled& s, Color coat, int tier) {
    const Color dark = Shade(coat, 0.7f);
    for (float x : {-0.25f, 0.25f})
        for (float z : {-0.35f, 0.35f}) s.Box({x, 0.225f, z}, {0.18f, 0.45f, 0.18f}, dark);
    s.Box({0, 0.65f, 0}, {0.7f, 0.5f, 1.1f}, coat);
    s.Box({0, 1.0f, 0.65f}, {0.45f, 0.42f, 0.45f}, coat);
    s.Box({0, 0.92f, 0.95f}, {0.3f, 0.2f, 0.2f}, Shade(coat, 0.85f));
    s.Box({0, 0.96f, 1.06f}, {0.12f, 0.06f, 0.02f}, kEye);  // nose
    for (float x : {-0.12f, 0.12f}) s.Box({x, 1.1f, 0.875f}, {0.07f, 0.07f, 0.02f}, kEye);
    const float ear = 0.12f + 0.01f * static_cast<float>(tier);
    for (float x : {-0.17f, 0.17f}) s.Box({x, 1.21f + ear / 2, 0.58f}, {0.1f, ear, 0.06f}, dark);
    s.Box({0, 0.8f, -0.62f}, {0.08f, 0.08f, 0.3f}, dark, Quat::Euler({-35, 0, 0}));
}

void AnimalProps(Scaled& s, Color trim, int tier) {
    const Color metal = Metal(tier);
    if (tier >= 1) s.Box({0, 1.24f, 0.7f}, {0.12f, 0.08f, 0.2f}, Shade(trim, 0.8f));  // a tuft
    if (tier >= 2) {
        const float horn = 0.15f + 0.05f * static_cast<float>(tier - 2);
        for (float side : {-1.0f, 1.0f})
            s.Column({side * 0.16f, 1.2f, 0.7f}, 0.06f, 0, horn, 5, {0.95f, 0.92f, 0.82f, 1},
                     Quat::Euler({0, 0, -side * 25}));
    }
    s.Box({0, 0.85f, 0.45f}, {0.5f, 0.12f, 0.12f}, trim);
    if (tier >= 3) s.Box({0, 0.91f, -0.05f}, {0.74f, 0.04f, 0.5f}, trim);
    if (tier >= 4)
        for (float x : {-0.37f, 0.37f}) s.Box({x, 0.72f, 0.35f}, {0.04f, 0.3f, 0.3f}, metal);
    if (tier >= 5) s.Box({0, 0.7f, -0.75f}, {0.12f, 0.12f, 0.12f}, metal);  // tail weight
    if (tier >= 6) {
        const int spikes = tier >= 9 ? 5 : 3;
        const float height = tier >= 9 ? 0.3f : 0.2f;
        for (int i = 0; i < spikes; ++i) {
            const float z = -0.4f + 0.7f * static_cast<float>(i) / static_cast<float>(spikes - 1);
            s.Column({0, 0.9f, z}, 0.07f, 0, height, 4, metal);
        }
    }
    if (tier >= 7) s.Box({0, 1.13f, 0.89f}, {0.32f, 0.14f, 0.04f}, metal);
    if (tier >= 8)
        for (float x : {-0.25f, 0.25f})
            for (float z : {-0.35f, 0.35f}) s.Box({x, 0.3f, z}, {0.22f, 0.16f, 0.22f}, metal);
    if (tier >= 10) {
        s.Column({0, 1.21f, 0.65f}, 0.17f, 0.19f, 0.1f, 6, kGold);
        for (int i = 0; i < 4; ++i) {
            const float a = kPi * 0.5f * static_cast<float>(i) + kPi / 4;
            s.Column({0.15f * std::cos(a), 1.31f, 0.65f + 0.15f * std::sin(a)}, 0.04f, 0, 0.1f, 4,
                     kGold);
        }
    }
}

// An archer: legs, a tunic in the side's colour, arms, head and a bow; a hat (e2), quiver
// (e3), shield (e4), shoulder plates (e5), a helmet over the hat (e6), breastplate (e7),
// plume (e8), cape (e9), banner (e10) and a gold crown (e11).
void HumanBody(Scaled& s, Color trim, Color cloth) {
    for (float x : {-0.11f, 0.11f}) s.Box({x, 0.25f, 0}, {0.16f, 0.5f, 0.18f}, cloth);
    s.Box({0, 0.78f, 0}, {0.46f, 0.56f, 0.28f}, trim);
    s.Box({0, 0.55f, 0}, {0.48f, 0.06f, 0.3f}, kWood);  // belt
    for (float x : {-0.31f, 0.31f}) s.Box({x, 0.8f, 0.02f}, {0.12f, 0.5f, 0.14f}, cloth);
    s.Ball({0, 1.25f, 0}, {0.17f, 0.18f, 0.17f}, kSkin);
    for (float x : {-0.06f, 0.06f}) s.Box({x, 1.28f, 0.165f}, {0.04f, 0.04f, 0.02f}, kEye);
    // The bow in the left hand, held upright in front.
    s.Box({-0.36f, 0.85f, 0.22f}, {0.05f, 0.3f, 0.05f}, kWood);
    s.Box({-0.36f, 1.07f, 0.17f}, {0.04f, 0.2f, 0.04f}, kWood, Quat::Euler({-30, 0, 0}));
    s.Box({-0.36f, 0.63f, 0.17f}, {0.04f, 0.2f, 0.04f}, kWood, Quat::Euler({30, 0, 0}));
    s.Box({-0.36f, 0.85f, 0.1f}, {0.01f, 0.6f, 0.01f}, {0.95f, 0.95f, 0.9f, 1});
}

void HumanProps(Scaled& s, Color trim, int tier) {
    const Color metal = Metal(tier);
    if (tier >= 1) {
        s.Column({0, 1.36f, 0}, 0.26f, 0.26f, 0.03f, 8, Shade(trim, 0.6f));
        s.Column({0, 1.38f, 0}, 0.15f, 0.12f, 0.14f, 8, Shade(trim, 0.6f));
    }
    if (tier >= 2)
        s.Box({0.1f, 0.95f, -0.2f}, {0.14f, 0.4f, 0.12f}, kWood, Quat::Euler({0, 0, 20}));
    if (tier >= 3) {
        s.Box({0.4f, 0.8f, 0.08f}, {0.05f, 0.42f, 0.34f}, metal);
        s.Box({0.43f, 0.8f, 0.08f}, {0.02f, 0.26f, 0.2f}, trim);
    }
    if (tier >= 4)
        for (float x : {-0.3f, 0.3f}) s.Box({x, 1.07f, 0}, {0.18f, 0.07f, 0.22f}, metal);
    if (tier >= 5) s.Column({0, 1.3f, 0}, 0.19f, 0.14f, 0.26f, 8, metal);
    if (tier >= 6) s.Box({0, 0.82f, 0.15f}, {0.4f, 0.4f, 0.03f}, metal);
    if (tier >= 7) s.Box({0, 1.62f, -0.05f}, {0.05f, 0.22f, 0.3f}, trim);
    if (tier >= 8) s.Box({0, 0.75f, -0.17f}, {0.44f, 0.6f, 0.03f}, Shade(trim, 0.75f));
    if (tier >= 9) {
        s.Box({0.2f, 1.15f, -0.22f}, {0.03f, 1.1f, 0.03f}, kWood);
        s.Box({0.36f, 1.55f, -0.22f}, {0.3f, 0.22f, 0.02f}, trim);
    }
    if (tier >= 10) {
        s.Column({0, 1.56f, 0}, 0.15f, 0.17f, 0.08f, 6, kGold);
        for (int i = 0; i < 6; ++i) {
            const float a = kPi / 3 * static_cast<float>(i);
            s.Column({0.14f * std::cos(a), 1.64f, 0.14f * std::sin(a)}, 0.03f, 0, 0.08f, 4, kGold);
        }
    }
}

}  // namespace

MeshPtr BuildAnimal(bool player_side, int tier) {
    MeshBuilder builder(Name("animal", player_side, tier));
    Scaled s{builder, Growth(tier)};
    // The other side's coat is a shade darker, so that two equal tiers still differ.
    const Color coat = player_side ? kCoats[tier] : Shade(kCoats[tier], 0.85f);
    AnimalBody(s, coat, tier);
    AnimalProps(s, Trim(player_side), tier);
    return builder.Finish();
}

MeshPtr BuildHuman(bool player_side, int tier) {
    MeshBuilder builder(Name("human", player_side, tier));
    Scaled s{builder, Growth(tier)};
    HumanBody(s, Trim(player_side), kCloth[tier]);
    HumanProps(s, Trim(player_side), tier);
    return builder.Finish();
}

}  // namespace mf::unit_models
