/*
 * Builds the text from the level's own state, the coins in the stored profile and the units on the
 * field. It grows in one string, and both sides name their units through the same helper.
 */
#include "app/sim/level_summary.h"

#include <fmt/format.h>

#include "board/grid_selection.h"
#include "board/level_view.h"
#include "data/player_profile.h"
#include "platform/text.h"
#include "platform/world.h"
#include "tools/scenario/level_units.h"

namespace mf {
namespace {

// Tiers print counting from one: a stored 0 reads as e1.
std::string UnitName(animal_type kind, evolution tier) {
    return fmt::format("{} e{}", kind == animal_type::animal ? "animal" : "human",
                       static_cast<int>(tier) + 1);
}

}  // namespace

std::string LevelSummary(World& world) {
    const LevelControl* level = LevelView::Of(world).get();
    // Level 0 counts as loaded; a negative number, or no level control, gives the empty text.
    if (!level || level->loaded_level() < 0) return {};
    PlayerProfile profile(world.services().Get<KeyValueStore>());
    Text* caption = level->txt_level.get();
    std::string out =
        fmt::format("{}: {} coins; ", caption ? caption->text : "level", profile.coin());
    // A new player's first lesson opens the shop through the tutorial: no prices yet.
    if (level->price_animal == 0 && level->price_human == 0)
        out += "the shop is not open yet\n";
    else
        out += fmt::format("an animal costs {}, a human {}\n", level->price_animal,
                           level->price_human);
    out += "board:";
    bool empty = true;
    ForEachAlly(*level, [&](const Ally& ally) {
        // The cell prints as -1 when the level has no grid to look it up in.
        out += fmt::format(" {} on cell {};", UnitName(ally.animalType, ally.evolution),
                           level->grid ? level->grid->IndexOf(ally.grid.get()) : -1);
        empty = false;
    });
    if (empty) out += " empty";
    out += "\nenemies:";
    ForEachEnemy(*level, [&](const Enemy& enemy) {
        out += " " + UnitName(enemy.animalType, enemy.evolution) + ";";
    });
    out += "\n";
    return out;
}

}  // namespace mf
