/*
 * Keeps each model in a static slot that starts empty and is filled through Cached on first
 * request. Getters with arguments reduce them to a slot index, clamping tiers and wrapping themes
 * first so that the index stays inside its array, and the matching builder is passed as a callable
 * that runs only for an empty slot. Later requests return a reference to the same shared mesh.
 */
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
    // Four blocks of tiers: player animals, player humans, enemy animals, enemy humans. With 11
    // tiers an enemy human of tier 3 lands in slot (2 + 1) * 11 + 3 = 36.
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

namespace {

int Theme(int theme) {
    // C++ remainders keep the sign, hence the added count: with 11 themes, -1 becomes 10 and 12
    // becomes 1.
    return ((theme % ModelLibrary::kMapThemes) + ModelLibrary::kMapThemes) %
           ModelLibrary::kMapThemes;
}

}  // namespace

const MeshPtr& ModelLibrary::Ground(int theme) {
    static std::array<MeshPtr, kMapThemes> fields;
    theme = Theme(theme);
    return Cached(fields[static_cast<std::size_t>(theme)],
                  [&] { return scenery_models::BuildGround(scenery_models::Palette(theme)); });
}

const MeshPtr& ModelLibrary::Prop(PropKind kind, int theme) {
    static std::array<MeshPtr, kPropKindCount * kMapThemes> props;
    theme = Theme(theme);
    // Three slots per theme: a tree in theme 2 uses 2 * 3 + 1 = 7.
    const int k = kind == PropKind::rock ? 0 : (kind == PropKind::tree ? 1 : 2);
    const scenery_models::MapPalette& palette = scenery_models::Palette(theme);
    return Cached(props[static_cast<std::size_t>(theme * kPropKindCount + k)], [&] {
        switch (kind) {
            case PropKind::rock:
                return scenery_models::BuildRock(palette);
            case PropKind::tree:
                return scenery_models::BuildTree(palette);
            case PropKind::bush:
                break;
        }
        return scenery_models::BuildBush(palette);
    });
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

// Grows only when Cached fills a slot, so repeated requests for the same model leave it unchanged.
int ModelLibrary::built_count() {
    return built;
}

}  // namespace mf
