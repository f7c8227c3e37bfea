// Merging two equal units into the next tier, and moving a unit's saved entry with it.
#include <algorithm>

#include "board/grid_selection.h"
#include "board/level_control.h"
#include "board/tutorial_guide.h"
#include "combat/ally.h"
#include "feedback/sound_control.h"
#include "feedback/vibration.h"
#include "platform/scene_object.h"
#include "platform/world.h"

namespace mf {
namespace {

// Merging replaces two equal units with one of the next tier on the first unit's cell; moving
// rewrites the cell index of a saved entry. Both edit currentTeam.positions, whose entries are
// found by cell index, and then call SaveTeam. Merge raises the profile's tier first, then takes
// both units off the roster and out of the saved team before it spawns the result.
void RemoveFirst(std::vector<team_position>& positions, int index_pos) {
    auto found = std::find_if(positions.begin(), positions.end(),
                              [&](const team_position& p) { return p.index_pos == index_pos; });
    if (found != positions.end()) positions.erase(found);
}

}  // namespace

// The profile keeps the highest tier of each kind as the enum value plus one, so reaching value 3
// stores 4. A tier already reached returns early, which keeps the sound and popup to new records.
void LevelControl::RaiseTier(animal_type kind, evolution reached) {
    const int32_t reached_number = static_cast<int32_t>(reached) + 1;
    const bool human = kind == animal_type::human;
    if (!human && kind != animal_type::animal) return;
    PlayerProfile player = profile();
    const int32_t highest = human ? player.human_level() : player.animal_level();
    if (highest >= reached_number) return;
    SoundControl::Play(&SoundControl::newlevel, 0.7f);
    if (Popup* screen = new_level_popup.get())
        screen->Show(std::vector<int32_t>{human ? 1 : 0, static_cast<int32_t>(reached)});
    if (human)
        player.set_human_level(reached_number);
    else
        player.set_animal_level(reached_number);
}

void LevelControl::Merge(Ally& a1, Ally& a2, animal_type animalType) {
    // Only two distinct equal units below the top tier make one of the next tier.
    if (&a1 == &a2 || a1.evolution != a2.evolution || a1.animalType != a2.animalType) return;
    if (a1.evolution >= kTopEvolution || a1.evolution < evolution::e1) return;
    const auto next = static_cast<evolution>(static_cast<int32_t>(a1.evolution) + 1);
    RaiseTier(animalType, next);

    Ref<SceneObject> cell = a1.grid;
    // Off the lists at once: the merged unit's cell must read free in this very frame.
    auto drop = [this](Ally& unit) {
        roster.DropAlly(unit);
        unit.object().Destroy();
    };
    drop(a1);
    drop(a2);
    const int idx1 = CellIndex(a1.grid.get());
    const int idx2 = CellIndex(a2.grid.get());
    RemoveFirst(currentTeam.positions, idx1);
    RemoveFirst(currentTeam.positions, idx2);
    SaveTeam();

    SoundControl::Play(&SoundControl::merge, 0.7f);
    if (SceneObject* target = cell.get()) SpawnAlly(*target, next, animalType, true, false);
    // Prices grow with the profile's level, which RaiseTier may just have raised: from level 3 to
    // 4 the power part goes from 8 to 16.
    UpdatePrice();
    Guide().OnMerge();
    Vibration::Vibrate(world(), 100);
}

// Changes only the saved entry, not the unit. With no entry for the old cell nothing is saved, yet
// the guide still hears of the move.
void LevelControl::MoveAllyToNewGrid(SceneObject& oldGrid, SceneObject& newGrid) {
    const int old_idx = CellIndex(&oldGrid);
    const int new_idx = CellIndex(&newGrid);
    auto found = std::find_if(currentTeam.positions.begin(), currentTeam.positions.end(),
                              [&](const team_position& p) { return p.index_pos == old_idx; });
    if (found != currentTeam.positions.end()) {
        found->index_pos = new_idx;
        SaveTeam();
    }
    Guide().OnMoveAlly();
}

}  // namespace mf
