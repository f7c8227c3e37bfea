/*
 * Keeps two records for each cell side by side: the unit standing or lying there, and the entry
 * that the saved team has for it. Place, Join, Leave and Drop follow a unit through its life and
 * touch only the first; LoadTeam, AddEntry and RemoveEntry edit only the second; Move carries
 * both. Edits of entries end in Derive, which rebuilds the team list handed out by team(). Resolve
 * changes nothing: it reads the units and says what a drop would do.
 */
#include "board/board_model.h"

#include <algorithm>

#include "combat/ally.h"

namespace mf {

bool BoardModel::CanMerge(const Ally& target, const Ally& dragged) {
    return &target != &dragged &&
           CanMerge(target.animalType, target.evolution, dragged.animalType, dragged.evolution);
}

bool BoardModel::CanMerge(animal_type kind, evolution tier, animal_type other_kind,
                          evolution other_tier) {
    return kind == other_kind && tier == other_tier && tier >= evolution::e1 &&
           tier < kTopEvolution;
}

void BoardModel::Place(int cell, Ally& unit) {
    if (!OnBoard(cell)) return;
    Cell& c = cells_[static_cast<std::size_t>(cell)];
    c.unit = unit;
    c.arriving = true;
    c.living = false;
}

// Matches by address in both roles, so the cell found may hold the unit only as its fallen one.
// That is why Join and Leave compare c.unit again before they touch the flags.
int BoardModel::CellOf(const Ally& unit) const {
    for (std::size_t i = 0; i < cells_.size(); ++i)
        if (cells_[i].unit.get() == &unit || cells_[i].fallen.get() == &unit)
            return static_cast<int>(i);
    return -1;
}

void BoardModel::Join(const Ally& unit) {
    const int cell = CellOf(unit);
    if (cell < 0) return;
    Cell& c = cells_[static_cast<std::size_t>(cell)];
    if (c.unit.get() != &unit) return;
    c.arriving = false;
    c.living = true;
}

void BoardModel::Leave(const Ally& unit, bool fallen) {
    const int cell = CellOf(unit);
    if (cell < 0) return;
    Cell& c = cells_[static_cast<std::size_t>(cell)];
    if (c.unit.get() != &unit) return;
    // A unit killed before it joined stays arriving, as it stays on the roster's list.
    c.living = false;
    // The fallen reference is apart from the standing one, so a new unit can be placed on the cell
    // without losing the one that lies there.
    if (fallen) c.fallen = c.unit;
}

void BoardModel::Drop(const Ally& unit) {
    for (Cell& c : cells_) {
        if (c.unit.get() == &unit) {
            c.unit.Reset();
            c.arriving = false;
            c.living = false;
        }
        if (c.fallen.get() == &unit) c.fallen.Reset();
    }
}

Ally* BoardModel::At(int cell) const {
    if (!OnBoard(cell)) return nullptr;
    const Cell& c = cells_[static_cast<std::size_t>(cell)];
    Ally* unit = c.unit.get();
    // Leave keeps the reference and clears only the living flag, so a reference alone does not
    // mean the cell is taken: with both flags down it reads as free.
    if (!unit || unit->destroying() || !(c.arriving || c.living)) return nullptr;
    return unit;
}

Ally* BoardModel::Living(int cell) const {
    Ally* unit = At(cell);
    return unit && cells_[static_cast<std::size_t>(cell)].living ? unit : nullptr;
}

bool BoardModel::Fallen(int cell) const {
    return OnBoard(cell) && cells_[static_cast<std::size_t>(cell)].fallen;
}

// For example, an e1 animal dropped on a living e1 animal gives Merge, on an e2 animal Back, and
// on a free cell Move. An empty or off-board `from` also gives Back, because At returns null for
// it.
BoardModel::DropKind BoardModel::Resolve(int from, int to) const {
    const Ally* dragged = At(from);
    if (!dragged || !OnBoard(to) || from == to) return DropKind::Back;
    if (const Ally* target = Living(to))
        return CanMerge(*target, *dragged) ? DropKind::Merge : DropKind::Back;
    // A unit made this frame already holds its cell, though it has not joined yet.
    if (At(to)) return DropKind::Back;
    return DropKind::Move;
}

void BoardModel::LoadTeam(const current_team& team) {
    for (Cell& c : cells_) c.entry.reset();
    for (const team_position& p : team.positions) {
        if (!OnBoard(p.index_pos)) continue;
        std::optional<Entry>& entry = cells_[static_cast<std::size_t>(p.index_pos)].entry;
        // The first entry of a cell holds it, as the saved text is read.
        if (!entry) entry = Entry{p.type, p.evolution, next_order_++};
    }
    Derive();
}

void BoardModel::AddEntry(int cell, animal_type type, evolution tier) {
    if (!OnBoard(cell)) return;
    // Replacing an entry gives it a new order number, so it goes to the end of the saved list.
    cells_[static_cast<std::size_t>(cell)].entry = Entry{type, tier, next_order_++};
    Derive();
}

void BoardModel::RemoveEntry(int cell) {
    if (!OnBoard(cell)) return;
    cells_[static_cast<std::size_t>(cell)].entry.reset();
    Derive();
}

// The target's unit and entry are overwritten unasked, so call this only for a cell that Resolve
// has found free. The unit has already moved when a missing entry makes the result false.
bool BoardModel::Move(int from, int to) {
    if (!OnBoard(from) || !OnBoard(to) || from == to) return false;
    Cell& source = cells_[static_cast<std::size_t>(from)];
    Cell& target = cells_[static_cast<std::size_t>(to)];
    target.unit = source.unit;
    target.arriving = source.arriving;
    target.living = source.living;
    source.unit.Reset();
    source.arriving = source.living = false;
    if (!source.entry) return false;
    // The entry keeps its place in the saved order: a move edits it in place.
    target.entry = source.entry;
    source.entry.reset();
    Derive();
    return true;
}

// Sorts by order of adding, not by cell: entries on cell 2 with order 5 and cell 7 with order 3
// are listed as 7, then 2. The cell index is recovered from the pointer's distance to the first
// cell.
void BoardModel::Derive() {
    std::array<const Cell*, kCellCount> held{};
    std::size_t count = 0;
    for (const Cell& c : cells_)
        if (c.entry) held[count++] = &c;
    std::sort(held.begin(), held.begin() + static_cast<std::ptrdiff_t>(count),
              [](const Cell* a, const Cell* b) { return a->entry->order < b->entry->order; });
    team_.positions.clear();
    for (std::size_t i = 0; i < count; ++i) {
        const Entry& e = *held[i]->entry;
        team_.positions.push_back(
            {e.type, e.evolution, static_cast<int32_t>(held[i] - &cells_[0])});
    }
}

}  // namespace mf
