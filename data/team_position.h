#pragma once

#include <cstdint>

#include "data/animal_type.h"
#include "data/evolution.h"

namespace mf {

constexpr int32_t kBoardCellCount = 15;

// One unit of the saved team: its kind, tier and board cell (0 to kBoardCellCount - 1).
struct team_position {
    animal_type type = animal_type::animal;
    mf::evolution evolution = mf::evolution::e1;
    int32_t index_pos = 0;

    bool operator==(const team_position&) const = default;
};

}  // namespace mf
