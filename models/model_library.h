#pragma once

#include <cstdint>

#include "data/animal_type.h"
#include "platform/mesh.h"

namespace mf {

// The props a map's scenery is made of.
enum class PropKind : uint8_t { rock, tree, bush };
constexpr int kPropKindCount = 3;

// The game's procedural low-poly models. Each is built the first time it is asked for and
// then shared for the rest of the process, so building a scene (or a second one) makes no
// geometry once every model has been asked for. Models stand on y = 0 and face +z.
class ModelLibrary {
public:
    // The unit of a side, kind and tier (0 for e1 .. 10 for e11; out-of-range tiers read as
    // the nearest one). Higher tiers are at least as tall and wide, carry more props and
    // change colour; the side shows in the trim (player blue, enemy red).
    static const MeshPtr& Unit(bool player_side, animal_type kind, int tier);
    // A board cell's tile, one unit across on x and z, to be scaled to the cell: a slab sunk
    // in the ground with its top a fifth of a unit above y = 0. The lit one is brighter and
    // stands a little higher, so that it shows over the plain one.
    static const MeshPtr& Tile();
    static const MeshPtr& LitTile();
    // How many looks the maps' sceneries come in; a map index past them wraps round.
    static constexpr int kMapThemes = 11;
    // The field of a map theme: one unit across, its top at y = 0 and one unit deep, to be
    // scaled to the ground's size. Theme 0 is the first map's meadow.
    static const MeshPtr& Ground(int theme = 0);
    // A prop in a map theme's colours and shapes.
    static const MeshPtr& Prop(PropKind kind, int theme = 0);
    // A unit's arrow along +z, its fletching in the side's colour.
    static const MeshPtr& Arrow(bool player_side);
    // The gift box, one unit on each side, standing on y = 0.
    static const MeshPtr& Gift();

    // How many meshes this process has built so far.
    static int built_count();
};

}  // namespace mf
