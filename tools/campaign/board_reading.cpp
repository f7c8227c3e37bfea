/*
 * Copies the level's living allies and free cells into plain values, a snapshot that goes stale
 * once a unit moves, merges or dies. RoomOf joins both readings, while TopTier and HasUnit work
 * only on a list already read.
 */
#include "tools/campaign/board_reading.h"

#include <algorithm>

#include "board/grid_selection.h"
#include "board/level_control.h"
#include "combat/ally.h"
#include "platform/scene_object.h"
#include "tools/scenario/game_view.h"
#include "tools/scenario/level_units.h"

namespace mf::board_reading {

std::vector<Unit> Units(const LevelControl& level) {
    std::vector<Unit> units;
    ForEachAlly(level, [&](const Ally& ally) {
        if (ally.dead) return;
        units.push_back(
            {ally.animalType, static_cast<int>(ally.evolution), game_view::CellOf(level, ally)});
    });
    return units;
}

// A level without a grid gives an empty list, just like a full board, so Room::Fits then accepts
// only a unit that merges.
std::vector<int> FreeCellIndices(const LevelControl& level) {
    std::vector<int> free;
    const GridSelection* board = level.grid.get();
    if (!board) return free;
    for (SceneObject* cell : level.FreeCells()) free.push_back(board->IndexOf(cell));
    return free;
}

int TopTier(const std::vector<Unit>& units, animal_type kind) {
    int top = 0;
    // Adding 1 keeps 0 free to mean none: tiers 0 and 2 give 3.
    for (const Unit& u : units)
        if (u.kind == kind) top = std::max(top, u.tier + 1);
    return top;
}

// Takes the tier counted from 0, unlike TopTier's result: a top of 3 is tier 2 here.
bool HasUnit(const std::vector<Unit>& units, animal_type kind, int tier) {
    return std::any_of(units.begin(), units.end(),
                       [&](const Unit& u) { return u.kind == kind && u.tier == tier; });
}

Room RoomOf(const LevelControl& level) {
    return Room{Units(level), FreeCellIndices(level).size()};
}

bool Shown(const SceneObject* object) {
    return object && object->active_in_hierarchy();
}

bool Shown(const Ref<SceneObject>& object) {
    return Shown(object.get());
}

}  // namespace mf::board_reading
