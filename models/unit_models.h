#pragma once

#include "platform/mesh.h"

// The builders behind ModelLibrary's units; each call builds a new mesh.
namespace mf::unit_models {

MeshPtr BuildAnimal(bool player_side, int tier);
MeshPtr BuildHuman(bool player_side, int tier);

}  // namespace mf::unit_models
