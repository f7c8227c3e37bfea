#pragma once

#include <cstdint>

namespace mf {

// One row of the stat table: the stats of one kind at one tier.
struct dic_item {
    int32_t damage = 0;  // dealt by one attack
    int32_t hp = 0;      // hit points at spawn
};

}  // namespace mf
