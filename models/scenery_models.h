#pragma once

#include "platform/mesh.h"

// The builders behind ModelLibrary's board, field and props; each call builds a new mesh.
namespace mf::scenery_models {

MeshPtr BuildTile(bool lit);
MeshPtr BuildGround();
MeshPtr BuildRock();
MeshPtr BuildTree();
MeshPtr BuildBush();
MeshPtr BuildArrow(bool player_side);
MeshPtr BuildGift();

}  // namespace mf::scenery_models
