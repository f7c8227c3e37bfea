#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace mf {

// What a designer wants of the campaign, read from a small JSON file (docs/campaign.md).
struct TuneRange {
    double min = 0;
    double max = 0;
    bool Holds(double value) const { return value >= min && value <= max; }
    // How far outside the range the value lies; 0 inside.
    double Distance(double value) const;
};

// One band of levels (as players number them, from 1) for one player model.
struct TargetBand {
    int32_t from = 1;
    int32_t to = 1;
    std::string player;
    // Each seed's tries at the level; a level not won within the retries counts one more.
    std::optional<TuneRange> tries;
    // Lost tries over all tries of the seeds, 0 to 1.
    std::optional<TuneRange> lost_share;
    // The median over the seeds of the seconds per battle.
    std::optional<TuneRange> battle_seconds;
    // Each seed's coins held after the level.
    std::optional<TuneRange> coins_held;
    // The most tries a seed may need here, and win, in the whole campaigns: what --repairs
    // weakens a level for (the search aims at `tries`, which may be narrower).
    std::optional<int32_t> tries_at_most;
    bool Covers(int32_t shown) const { return shown >= from && shown <= to; }
};

// How one player model plays its campaigns. The name labels it in the bands and the report;
// the model is the bot that plays (`campaign --player`), so that one bot can be tuned with
// and without the videos.
struct PlayerSetup {
    std::string name;
    std::string model;
    std::string ads = "skip";
    int32_t retries = 3;
};

// The stat table written as its shape: each kind's e1 row and the growth from tier to tier
// (row t + 1 is row t times growth[t], hit points and damage alike), so that a designer
// states how fast the tiers grow rather than 44 numbers. Both sides share the table, so a
// factor applied to every row leaves the battles as they are and scales the coins.
struct StatShape {
    double animal_damage = 0;
    double animal_hp = 0;
    double human_damage = 0;
    double human_hp = 0;
    std::vector<double> growth;  // 10 factors, e1 to e2 first
};

struct TuneTarget {
    // Levels tuned, from the first: 1..levels.
    int32_t levels = 0;
    std::vector<PlayerSetup> players;
    std::vector<TargetBand> bands;
    // Multipliers tried on each kind's growth from tier to tier (1: the stat table as it is).
    std::vector<double> stat_growth{1.0};
    // When given, the stat table the search starts from, in place of the content's own.
    std::optional<StatShape> stats;
};

// False with a message that says where the file is wrong (the key and why).
bool ParseTarget(const std::string& text, TuneTarget& target, std::string& error);

}  // namespace mf
