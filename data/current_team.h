#pragma once

#include <vector>

#include "data/team_position.h"

namespace mf {

// The saved team: one entry per unit on the board, in the order the entries were added.
struct current_team {
    std::vector<team_position> positions;

    bool operator==(const current_team&) const = default;
};

}  // namespace mf
