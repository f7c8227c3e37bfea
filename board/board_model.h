#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "data/current_team.h"
#include "data/team_position.h"
#include "platform/ref.h"

namespace mf {

class Ally;

// The one record of the board: for each of its 15 cells, who stands there (arriving, living or
// fallen) and the saved team's entry for it. Whether a cell is free, what a drop does and the
// saved team are all read from it; nothing else keeps a second copy.
class BoardModel {
public:
    static constexpr int kCellCount = kBoardCellCount;

    enum class DropKind {
        Back,   // the unit goes back to its own cell
        Move,   // the unit moves onto the free cell
        Merge,  // the unit merges with the one standing on the cell
    };

    // Two distinct units of one kind and tier below the top tier make one of the next tier.
    static bool CanMerge(const Ally& target, const Ally& dragged);
    // The same rule on kinds and tiers, for two units known to be distinct.
    static bool CanMerge(animal_type kind, evolution tier, animal_type other_kind,
                         evolution other_tier);
    static bool OnBoard(int cell) { return cell >= 0 && cell < kCellCount; }

    // A unit just made on the cell: arriving until it joins the living.
    void Place(int cell, Ally& unit);
    // The unit joined the living list, left it (fallen when it died), or is going away.
    void Join(const Ally& unit);
    void Leave(const Ally& unit, bool fallen);
    void Drop(const Ally& unit);

    // The unit standing on the cell, living or arriving; nullptr for a free cell.
    Ally* At(int cell) const;
    // A living unit that has joined stands there (an arriving one has not yet).
    Ally* Living(int cell) const;
    bool Free(int cell) const { return OnBoard(cell) && At(cell) == nullptr; }
    // A unit that died there still lies on the cell.
    bool Fallen(int cell) const;
    // What dropping the unit of `from` on `to` does; `to` may be off the board.
    DropKind Resolve(int from, int to) const;

    // The saved team, replaced whole (the level loading) or edited one action at a time.
    void LoadTeam(const current_team& team);
    void AddEntry(int cell, animal_type type, evolution tier);
    void RemoveEntry(int cell);
    // Moves the unit and its saved entry; false when the cell had no entry to move.
    bool Move(int from, int to);
    // The saved team in the order its entries were added: what the store keeps.
    const current_team& team() const { return team_; }

private:
    struct Entry {
        animal_type type = animal_type::animal;
        mf::evolution evolution = mf::evolution::e1;
        // When it was added: the saved team lists its entries in this order.
        uint64_t order = 0;
    };
    struct Cell {
        Ref<Ally> unit;
        bool arriving = false;
        bool living = false;
        Ref<Ally> fallen;
        std::optional<Entry> entry;
    };

    int CellOf(const Ally& unit) const;
    // The derived team, rebuilt after every change of an entry.
    void Derive();

    std::array<Cell, kCellCount> cells_;
    uint64_t next_order_ = 0;
    current_team team_;
};

}  // namespace mf
