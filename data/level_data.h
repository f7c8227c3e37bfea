#pragma once

#include <vector>

#include "data/level.h"

namespace mf {

class AnimalLevelData;

// The level table. Index 0 is the first level; the profile's level_unlock indexes it.
struct LevelData {
    // The designer's link to the stat table; the level flow holds its own reference.
    const mf::AnimalLevelData* AnimalLevelData = nullptr;
    std::vector<level> levels;
};

}  // namespace mf
