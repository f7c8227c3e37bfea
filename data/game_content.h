#pragma once

#include "data/animal_level_data.h"
#include "data/level_data.h"

namespace mf {

// The designer-authored tables, loaded once at start-up. Not copyable: the level table links
// to the stat table beside it.
struct GameContent {
    AnimalLevelData stats;
    LevelData level_data;

    GameContent() = default;
    GameContent(const GameContent&) = delete;
    GameContent& operator=(const GameContent&) = delete;
};

}  // namespace mf
