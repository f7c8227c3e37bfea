#pragma once

#include <string>

namespace mf {

class World;

// A few readable lines on the level being played: caption, coins, prices, the board and the
// enemy line-up. Empty when no level is loaded.
std::string LevelSummary(World& world);

}  // namespace mf
