#include "models/model_library.h"

#include <algorithm>
#include <array>

#include "data/evolution.h"
#include "models/scenery_models.h"
#include "models/unit_models.h"

namespace mf {
namespace {

int built = 0;

// Builds the mesh into its slot the first time; the game is single-threaded, so a plain
// check is enough.
template <class Build>
const MeshPtr& Cached(MeshPtr& slot, Build build) {
    if (!slot) {
        slot = build();
        ++built;
    }
    return slot;
}

}  // namespace

const MeshPtr& ModelLibrary::Unit(bool player_side, animal_type kind, int tier) {
    static std::array<MeshPtr, 2 * kAnimalTypeCount * kEvolutionCount> units;
    // Tiers come from the profile and the content: a bad one shows its nearest neighbour
    // rather than nothing.
    tier = std::clamp(tier, 0, kEvolutionCount - 1);
    const bool animal = kind != animal_type::human;
    const std::size_t slot = static_cast<std::size_t>(
        ((player_side ? 0 : 2) + (animal ? 0 : 1)) * kEvolutionCount + tier);
    return Cached(units[slot], [&] {
        return animal ? unit_models::BuildAnimal(player_side, tier)
                      : unit_models::BuildHuman(player_side, tier);
    });
}

const MeshPtr& ModelLibrary::Tile() {
    static MeshPtr mesh;
    return Cached(mesh, [] { return scenery_models::BuildTile(false); });
}

const MeshPtr& ModelLibrary::LitTile() {
    static MeshPtr mesh;
    return Cached(mesh, [] { return scenery_models::BuildTile(true); });
}

const MeshPtr& ModelLibrary::Ground() {
    static MeshPtr mesh;
    return Cached(mesh, scenery_models::BuildGround);
}

const MeshPtr& ModelLibrary::Prop(PropKind kind) {
    static std::array<MeshPtr, kPropKindCount> props;
    switch (kind) {
        case PropKind::rock:
            return Cached(props[0], scenery_models::BuildRock);
        case PropKind::tree:
            return Cached(props[1], scenery_models::BuildTree);
        case PropKind::bush:
            break;
    }
    return Cached(props[2], scenery_models::BuildBush);
}

const MeshPtr& ModelLibrary::Arrow(bool player_side) {
    static std::array<MeshPtr, 2> arrows;
    return Cached(arrows[player_side ? 0 : 1],
                  [&] { return scenery_models::BuildArrow(player_side); });
}

const MeshPtr& ModelLibrary::Gift() {
    static MeshPtr mesh;
    return Cached(mesh, scenery_models::BuildGift);
}

int ModelLibrary::built_count() {
    return built;
}

}  // namespace mf
