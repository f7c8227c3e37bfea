#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mf {

// The two authored tables the tuner may change, as content/stats.json and content/levels.json
// hold them; nothing else of the game is its to touch.
struct StatRow {
    int32_t damage = 0;
    int32_t hp = 0;
    bool operator==(const StatRow&) const = default;
};
struct StatTables {
    std::vector<StatRow> animal_levels;
    std::vector<StatRow> human_levels;
    bool operator==(const StatTables&) const = default;
};

struct EnemyEntry {
    int32_t animal_type = 0;  // 0 animal, 1 human
    int32_t evolution = 0;    // tier value, 0 (e1) to 10 (e11)
    bool operator==(const EnemyEntry&) const = default;
};
using LineUp = std::vector<EnemyEntry>;
struct LevelTable {
    std::vector<std::string> names;
    std::vector<LineUp> enemies;
};

bool ReadStats(const std::string& text, StatTables& stats, std::string& error);
bool ReadLevels(const std::string& text, LevelTable& levels, std::string& error);
std::string StatsJson(const StatTables& stats);
std::string LevelsJson(const LevelTable& levels);

// Each kind's row t scaled by multiplier^t, hit points and damage alike, kept to two
// significant figures as a designer writes them; 1 leaves the kind's rows as they are.
StatTables GrowStats(const StatTables& base, double animal, double human);

// The rows of a stat shape: each kind's e1 row times the growth factors up to the tier, each
// kept to two significant figures (from the exact product, so rounding does not compound).
StatTables ShapedStats(StatRow animal_e1, StatRow human_e1, const std::vector<double>& growth);

// The levels (as players number them) at which a new enemy tier comes in, the level strip's
// schedule: level n's strongest enemy is of tier value (entries <= n) - 1.
inline const std::vector<int32_t>& LevelNewEnemy() {
    static const std::vector<int32_t> kLevels{1, 2, 6, 10, 12, 14, 16, 18, 20, 22, 23};
    return kLevels;
}
int32_t ScheduledTopTier(int32_t level_index);

// The board-space limit: a 15-cell board holds about 11 units of the top tier and a tail, so
// no level fields more of its own top tier than that; the field has 15 enemy slots.
constexpr int32_t kMostOfTopTier = 11;
constexpr int32_t kMostEnemies = 15;

// The line-ups the tuner tries at a level, weakest first: the scheduled top tier once or more
// (within the board-space limit) and a tail of lower tiers, kinds mixed by the level's index.
std::vector<LineUp> LineUpLadder(int32_t level_index);

// From the level where every tier is in, the top tier no longer changes from one level to
// the next; so that the last levels are not one fight over and over, a level's ladder leaves
// out the line-up of the level before (the same kinds and tiers in any order).
bool SameLineUp(const LineUp& a, const LineUp& b);
std::vector<LineUp> WithoutRepeat(std::vector<LineUp> ladder, const LineUp& before);

// Empty when every level keeps to the schedule and the board-space limit, else what is wrong.
std::string CheckLineUps(const LevelTable& levels);

}  // namespace mf
