#include "models/scenery_models.h"

#include "models/mesh_builder.h"

namespace mf::scenery_models {
namespace {

constexpr Color kGrass{0.42f, 0.68f, 0.30f, 1};
constexpr Color kSoil{0.45f, 0.33f, 0.22f, 1};
constexpr Color kLeaves{0.20f, 0.50f, 0.22f, 1};
constexpr Color kBark{0.40f, 0.26f, 0.15f, 1};
constexpr Color kStone{0.55f, 0.55f, 0.57f, 1};
// Bands of mown grass across the field, so that depth reads at a glance.
constexpr int kGroundBands = 8;

}  // namespace

MeshPtr BuildTile(bool lit) {
    MeshBuilder b(lit ? "tile_lit" : "tile");
    // A dark rim and a lighter top a little inside it, so that neighbouring cells read apart;
    // the lit tile glows and stands higher, so it shows over the plain one.
    const Color rim = lit ? Color{1.0f, 0.85f, 0.30f, 1} : Color{0.55f, 0.45f, 0.32f, 1};
    const Color top = lit ? Color{1.0f, 0.97f, 0.70f, 1} : Color{0.80f, 0.72f, 0.55f, 1};
    // Sunk into the ground, so that only a thin slab shows and units' feet stay on top.
    const float rim_top = lit ? 0.3f : 0.15f, face_top = lit ? 0.35f : 0.2f;
    b.Box({0, (rim_top - 0.5f) / 2, 0}, {0.96f, rim_top + 0.5f, 0.96f}, rim);
    b.Box({0, (face_top - 0.5f) / 2, 0}, {0.86f, face_top + 0.5f, 0.86f}, top);
    return b.Finish();
}

MeshPtr BuildGround() {
    MeshBuilder b("ground");
    const float band = 1.0f / kGroundBands;
    for (int i = 0; i < kGroundBands; ++i) {
        const float z = -0.5f + band * (static_cast<float>(i) + 0.5f);
        const Color c = i % 2 == 0 ? kGrass : Shade(kGrass, 0.9f);
        b.Box({0, -0.15f, z}, {1, 0.3f, band}, c);
    }
    b.Box({0, -0.65f, 0}, {1, 0.7f, 1}, kSoil);
    return b.Finish();
}

MeshPtr BuildRock() {
    MeshBuilder b("rock");
    b.Ball({0, 0.35f, 0}, {0.6f, 0.4f, 0.5f}, kStone);
    b.Ball({0.35f, 0.2f, 0.2f}, {0.3f, 0.25f, 0.3f}, Shade(kStone, 0.85f));
    return b.Finish();
}

MeshPtr BuildTree() {
    MeshBuilder b("tree");
    b.Column({0, 0, 0}, 0.16f, 0.12f, 0.9f, 6, kBark);
    b.Column({0, 0.7f, 0}, 0.75f, 0, 1.1f, 7, kLeaves);
    b.Column({0, 1.3f, 0}, 0.55f, 0, 0.9f, 7, Shade(kLeaves, 1.15f));
    return b.Finish();
}

MeshPtr BuildBush() {
    MeshBuilder b("bush");
    b.Ball({0, 0.35f, 0}, {0.45f, 0.38f, 0.45f}, Shade(kLeaves, 1.2f));
    b.Ball({-0.35f, 0.25f, 0.1f}, {0.3f, 0.26f, 0.3f}, kLeaves);
    b.Ball({0.32f, 0.25f, -0.1f}, {0.32f, 0.27f, 0.3f}, Shade(kLeaves, 1.05f));
    return b.Finish();
}

MeshPtr BuildArrow(bool player_side) {
    MeshBuilder b(player_side ? "ally_arrow" : "enemy_arrow");
    const Color feather = player_side ? Color{0.18f, 0.42f, 0.95f, 1} : Color{0.9f, 0.2f, 0.18f, 1};
    b.Box({0, 0, 0}, {0.05f, 0.05f, 0.7f}, kBark);
    // The head points along +z: a cone laid forward.
    b.Column({0, 0, 0.33f}, 0.07f, 0, 0.18f, 4, {0.75f, 0.75f, 0.78f, 1},
             Quat::AngleAxis(90, Vec3::Right()));
    b.Box({0, 0, -0.3f}, {0.02f, 0.14f, 0.14f}, feather);
    b.Box({0, 0, -0.3f}, {0.14f, 0.02f, 0.14f}, feather);
    return b.Finish();
}

MeshPtr BuildGift() {
    MeshBuilder b("gift");
    const Color paper{0.85f, 0.15f, 0.35f, 1};
    const Color ribbon{1.0f, 0.85f, 0.25f, 1};
    b.Box({0, 0.42f, 0}, {0.9f, 0.84f, 0.9f}, paper);
    b.Box({0, 0.9f, 0}, {1.0f, 0.16f, 1.0f}, Shade(paper, 1.1f));  // the lid
    b.Box({0, 0.5f, 0}, {0.16f, 1.0f, 1.02f}, ribbon);
    b.Box({0, 0.5f, 0}, {1.02f, 1.0f, 0.16f}, ribbon);
    for (float side : {-1.0f, 1.0f})
        b.Box({side * 0.14f, 1.06f, 0}, {0.26f, 0.14f, 0.1f}, ribbon,
              Quat::AngleAxis(side * 25, Vec3::Forward()));
    return b.Finish();
}

}  // namespace mf::scenery_models
