#pragma once

#include <string>
#include <vector>

#include "data/enemy_data.h"

namespace mf {

// One level of the campaign.
struct level {
    std::string name;  // the designer's label; the game never reads it
    // In placement order: the first enemy takes the first enemy slot of the field.
    std::vector<enemy_data> enemies;
};

}  // namespace mf
