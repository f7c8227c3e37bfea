#pragma once

#include <cstdint>
#include <string>

namespace mf {

// The coins a hit on a living enemy pays, and how its floating text shows them.
struct HitReward {
    // The level factor: 0.25 on the first level (and any index below 1), 0.125 on indices 1
    // to 3, 0.7 from index 4 on.
    static float LevelFactor(int32_t level_unlock);
    // factor x (damage x human_level x animal_level), in single precision and truncated
    // toward zero, as the design's examples are computed (0.7 x 10 pays 7). The product is
    // taken wide and, like the reward, saturates at the 32-bit range instead of wrapping.
    static int32_t Coins(int32_t damage, int32_t human_level, int32_t animal_level,
                         int32_t level_unlock);
    // The value the text shows: exact below 5000, then rounded down to thousands, millions
    // or billions.
    static int64_t ShownValue(int32_t coins);
    // "$" and the shown value in full digits, written into `out` (reused: no allocation once
    // it has grown).
    static void WriteText(int32_t coins, std::string& out);
};

}  // namespace mf
