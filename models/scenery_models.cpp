#include "models/scenery_models.h"

#include <iterator>

#include "models/mesh_builder.h"
#include "models/model_library.h"

namespace mf::scenery_models {
namespace {

constexpr Color kBark{0.40f, 0.26f, 0.15f, 1};
constexpr Color kStone{0.55f, 0.55f, 0.57f, 1};
constexpr Color kSnow{0.95f, 0.97f, 1.0f, 1};
// Bands of mown grass across the field, so that depth reads at a glance.
constexpr int kGroundBands = 8;

// One palette per map theme, in the order the campaign meets them: the first map is the
// plain meadow, and each later one changes the ground's colour, so that a new map is seen
// at once under the units.
constexpr MapPalette kPalettes[] = {
    // meadow
    {{0.42f, 0.68f, 0.30f, 1}, {0.45f, 0.33f, 0.22f, 1}, {0.20f, 0.50f, 0.22f, 1}, kBark, kStone},
    // pine forest
    {{0.30f, 0.55f, 0.28f, 1},
     {0.36f, 0.27f, 0.18f, 1},
     {0.12f, 0.38f, 0.20f, 1},
     kBark,
     kStone,
     TreeShape::Pine},
    // autumn
    {{0.62f, 0.62f, 0.28f, 1},
     {0.45f, 0.30f, 0.18f, 1},
     {0.88f, 0.45f, 0.15f, 1},
     kBark,
     {0.60f, 0.55f, 0.50f, 1}},
    // desert
    {{0.90f, 0.78f, 0.50f, 1},
     {0.72f, 0.55f, 0.32f, 1},
     {0.35f, 0.58f, 0.30f, 1},
     kBark,
     {0.80f, 0.55f, 0.35f, 1},
     TreeShape::Cactus},
    // snowfield
    {{0.88f, 0.92f, 0.96f, 1},
     {0.55f, 0.60f, 0.68f, 1},
     {0.16f, 0.36f, 0.30f, 1},
     kBark,
     {0.62f, 0.66f, 0.72f, 1},
     TreeShape::Pine,
     kSnow},
    // swamp
    {{0.36f, 0.45f, 0.26f, 1},
     {0.28f, 0.25f, 0.18f, 1},
     {0.30f, 0.40f, 0.16f, 1},
     {0.30f, 0.24f, 0.16f, 1},
     {0.40f, 0.44f, 0.38f, 1}},
    // savanna
    {{0.80f, 0.72f, 0.36f, 1},
     {0.55f, 0.40f, 0.24f, 1},
     {0.45f, 0.55f, 0.20f, 1},
     kBark,
     {0.65f, 0.55f, 0.45f, 1}},
    // blossom valley
    {{0.50f, 0.72f, 0.38f, 1},
     {0.45f, 0.33f, 0.22f, 1},
     {0.95f, 0.62f, 0.75f, 1},
     {0.35f, 0.22f, 0.18f, 1},
     kStone,
     TreeShape::Round,
     {1.0f, 0.85f, 0.92f, 1}},
    // ash fields
    {{0.40f, 0.38f, 0.38f, 1},
     {0.22f, 0.20f, 0.20f, 1},
     {0.30f, 0.32f, 0.22f, 1},
     {0.20f, 0.16f, 0.14f, 1},
     {0.55f, 0.25f, 0.18f, 1},
     TreeShape::Pine},
    // red canyon
    {{0.78f, 0.48f, 0.32f, 1},
     {0.55f, 0.28f, 0.18f, 1},
     {0.40f, 0.55f, 0.30f, 1},
     kBark,
     {0.70f, 0.38f, 0.25f, 1},
     TreeShape::Cactus},
    // frozen lake
    {{0.70f, 0.84f, 0.92f, 1},
     {0.45f, 0.55f, 0.65f, 1},
     {0.20f, 0.40f, 0.38f, 1},
     kBark,
     {0.80f, 0.86f, 0.92f, 1},
     TreeShape::Pine,
     kSnow},
};

static_assert(std::size(kPalettes) == ModelLibrary::kMapThemes, "one palette per map theme");

}  // namespace

const MapPalette& Palette(int theme) {
    constexpr int count = static_cast<int>(std::size(kPalettes));
    return kPalettes[((theme % count) + count) % count];
}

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

MeshPtr BuildGround(const MapPalette& palette) {
    // Only the faces that can be seen: the bands' tops and outer sides and the soil's sides.
    // Faces between bands, under them or under the field would be rasterised for nothing,
    // and the soil's top under the grass would cost a second pass over the whole field.
    MeshBuilder b("ground");
    const float band = 1.0f / kGroundBands;
    const float grass_low = -0.3f, soil_low = -1.0f;
    auto face = [&](Vec3 a, Vec3 c, Vec3 d, Vec3 e, Vec3 inside, Color color) {
        b.Triangle(a, c, d, inside, color);
        b.Triangle(a, d, e, inside, color);
    };
    for (int i = 0; i < kGroundBands; ++i) {
        const float z0 = -0.5f + band * static_cast<float>(i), z1 = z0 + band;
        const Color c = i % 2 == 0 ? palette.grass : Shade(palette.grass, 0.9f);
        const Vec3 inside{0, grass_low / 2, (z0 + z1) / 2};
        face({-0.5f, 0, z0}, {0.5f, 0, z0}, {0.5f, 0, z1}, {-0.5f, 0, z1}, inside, c);
        for (float x : {-0.5f, 0.5f})
            face({x, grass_low, z0}, {x, 0, z0}, {x, 0, z1}, {x, grass_low, z1}, inside, c);
        if (i == 0 || i == kGroundBands - 1) {
            const float z = i == 0 ? z0 : z1;
            face({-0.5f, grass_low, z}, {-0.5f, 0, z}, {0.5f, 0, z}, {0.5f, grass_low, z}, inside,
                 c);
        }
    }
    const Vec3 inside{0, (grass_low + soil_low) / 2, 0};
    for (float x : {-0.5f, 0.5f})
        face({x, soil_low, -0.5f}, {x, grass_low, -0.5f}, {x, grass_low, 0.5f}, {x, soil_low, 0.5f},
             inside, palette.soil);
    for (float z : {-0.5f, 0.5f})
        face({-0.5f, soil_low, z}, {-0.5f, grass_low, z}, {0.5f, grass_low, z}, {0.5f, soil_low, z},
             inside, palette.soil);
    return b.Finish();
}

MeshPtr BuildRock(const MapPalette& palette) {
    MeshBuilder b("rock");
    b.Ball({0, 0.35f, 0}, {0.6f, 0.4f, 0.5f}, palette.stone);
    b.Ball({0.35f, 0.2f, 0.2f}, {0.3f, 0.25f, 0.3f}, Shade(palette.stone, 0.85f));
    if (palette.topping.a > 0) b.Ball({0, 0.68f, 0}, {0.42f, 0.12f, 0.34f}, palette.topping);
    return b.Finish();
}

MeshPtr BuildTree(const MapPalette& palette) {
    MeshBuilder b("tree");
    const Color leaves = palette.leaves;
    switch (palette.tree) {
        case TreeShape::Round:
            b.Column({0, 0, 0}, 0.16f, 0.12f, 1.0f, 6, palette.bark);
            b.Ball({0, 1.35f, 0}, {0.75f, 0.65f, 0.75f}, leaves);
            b.Ball({0.3f, 1.7f, 0.15f}, {0.45f, 0.4f, 0.45f}, Shade(leaves, 1.12f));
            if (palette.topping.a > 0)
                b.Ball({-0.35f, 1.55f, -0.2f}, {0.32f, 0.3f, 0.32f}, palette.topping);
            break;
        case TreeShape::Pine:
            b.Column({0, 0, 0}, 0.16f, 0.12f, 0.9f, 6, palette.bark);
            b.Column({0, 0.7f, 0}, 0.75f, 0, 1.1f, 7, leaves);
            b.Column({0, 1.3f, 0}, 0.55f, 0, 0.9f, 7, Shade(leaves, 1.15f));
            if (palette.topping.a > 0) b.Column({0, 1.75f, 0}, 0.27f, 0, 0.45f, 7, palette.topping);
            break;
        case TreeShape::Cactus:
            b.Column({0, 0, 0}, 0.22f, 0.2f, 1.6f, 7, leaves);
            b.Ball({0, 1.6f, 0}, {0.2f, 0.16f, 0.2f}, leaves);
            for (float side : {-1.0f, 1.0f}) {
                b.Box({side * 0.32f, 0.75f + side * 0.1f, 0}, {0.36f, 0.16f, 0.16f},
                      Shade(leaves, 0.92f));
                b.Column({side * 0.48f, 0.7f + side * 0.1f, 0}, 0.12f, 0.1f, 0.55f, 6,
                         Shade(leaves, 1.08f));
            }
            break;
    }
    return b.Finish();
}

MeshPtr BuildBush(const MapPalette& palette) {
    MeshBuilder b("bush");
    const Color leaves =
        palette.tree == TreeShape::Cactus ? Shade(palette.leaves, 0.85f) : palette.leaves;
    b.Ball({0, 0.35f, 0}, {0.45f, 0.38f, 0.45f}, Shade(leaves, 1.2f));
    b.Ball({-0.35f, 0.25f, 0.1f}, {0.3f, 0.26f, 0.3f}, leaves);
    b.Ball({0.32f, 0.25f, -0.1f}, {0.32f, 0.27f, 0.3f}, Shade(leaves, 1.05f));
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
