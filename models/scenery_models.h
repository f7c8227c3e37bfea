#pragma once

#include <cstdint>

#include "platform/math.h"
#include "platform/mesh.h"

// The builders behind ModelLibrary's board, field and props; each call builds a new mesh.
namespace mf::scenery_models {

enum class TreeShape : uint8_t { Round, Pine, Cactus };

// The look of one map: the field's grass and soil, the props' colours and the trees' shape.
struct MapPalette {
    Color grass;
    Color soil;
    Color leaves;
    Color bark;
    Color stone;
    TreeShape tree = TreeShape::Round;
    // Snow on pines and rocks, blossom on round trees; none when alpha is 0.
    Color topping{0, 0, 0, 0};
};

// The palette of a theme, 0 .. ModelLibrary::kMapThemes - 1.
const MapPalette& Palette(int theme);

MeshPtr BuildTile(bool lit);
MeshPtr BuildGround(const MapPalette& palette);
MeshPtr BuildRock(const MapPalette& palette);
MeshPtr BuildTree(const MapPalette& palette);
MeshPtr BuildBush(const MapPalette& palette);
MeshPtr BuildArrow(bool player_side);
MeshPtr BuildGift();

}  // namespace mf::scenery_models
