#pragma once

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
bool Shown(const SceneObject* object);
bool Shown(const Ref<SceneObject>& object);

}  // namespace board_reading
}  // namespace mf
