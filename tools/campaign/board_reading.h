#pragma once

#include <cstddef>
#include <vector>

#include "data/animal_type.h"
#include "platform/ref.h"

namespace mf {

class LevelControl;
class SceneObject;

// What both player models read off the board and the interface: the units and their cells,
// the free cells, what shows. Read from the level's kept lists, as a player sees the board.
namespace board_reading {

// The board's rows, from the enemies' side back: animals want the front, archers the back.
constexpr int kColumns = 5;
inline int Row(int cell) {
    return cell / kColumns;
}

struct Unit {
    animal_type kind;
    int tier;  // the evolution value, 0 for e1
    int cell;
};

// The living units on the board.
std::vector<Unit> Units(const LevelControl& level);
std::vector<int> FreeCellIndices(const LevelControl& level);
// The highest tier of a kind on the board, counted from 1 (0 when there is none).
int TopTier(const std::vector<Unit>& units, animal_type kind);
// Whether a unit of that kind and tier stands on the board: one bought then merges at once.
bool HasUnit(const std::vector<Unit>& units, animal_type kind, int tier);

// The board as a purchase finds it. Both players keep one rule for the last free cell: a unit
// goes there only if it merges at once, since a board of units no two of which are equal never
// merges or grows again (and no table could make such a campaign playable).
struct Room {
    std::vector<Unit> units;
    std::size_t free = 0;
    bool Fits(animal_type kind, int tier) const { return free >= 2 || HasUnit(units, kind, tier); }
};
Room RoomOf(const LevelControl& level);
bool Shown(const SceneObject* object);
bool Shown(const Ref<SceneObject>& object);

}  // namespace board_reading
}  // namespace mf
