#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mf {

// What the campaign bot saw of one level: every try it played there, summed, and the state
// it left. A level the bot gave up on has won false and says what it lacked.
struct LevelRecord {
    // The level's index; players see index + 1.
    int32_t level = 0;
    int32_t tries = 0;
    bool won = false;
    // Battle time of every try, from the start button to the decision, in game seconds.
    double battle_seconds = 0;
    // The longest of those battles.
    double longest_battle_seconds = 0;
    // Coins the level paid over all its tries: hits, bonuses and rewards.
    int64_t coins_earned = 0;
    // The part of it the end screen's bonus paid, over all tries: the rest is hits and rewards.
    int64_t coins_bonus = 0;
    // The stored balance when the bot left the level.
    int32_t coins_held = 0;
    // The highest tier number (1..11, 0 for none) on the board at the last battle's start.
    int32_t top_animal_tier = 0;
    int32_t top_human_tier = 0;
    // The strongest enemy tier of the level, 1..11.
    int32_t enemy_top_tier = 0;
    // Units bought over all tries, with coins or videos.
    int32_t units_bought = 0;
    // The dearer kind's basic price when the bot left the level, from the price rule's
    // inputs in 64 bits (2^tier + 16 x spawns^2, before rounding): a price past the most a
    // balance holds would show here rather than wrap.
    int64_t top_price = 0;
    // Rewarded videos the bot watched to the end over all tries (free units, the bonus, the
    // reinforcement, gifts and the daily double).
    int32_t videos = 0;
    // For a level given up on: what the bot lacked, e.g. "tiers: e5 against e7; coins: 340
    // short of the next animal". Empty for a won level.
    std::string lacked;
    // Lost, and the bot went on to the next level all the same (`--go-on`): the stored level
    // was moved past it.
    bool passed_over = false;
};

// One campaign: the levels in the order played, and what the run cost.
struct CampaignReport {
    uint64_t seed = 1;
    // "watch" or "skip": whether the bot took the rewarded offers.
    std::string ads = "skip";
    int32_t retries = 3;
    // The stored level the run started from (a resumed campaign starts where it stopped).
    int32_t first_level = 0;
    std::vector<LevelRecord> levels;
    // True when the bot stopped on a level it could not win within its retries.
    bool gave_up = false;
    // Whether the bot went on past the levels it could not win (`--go-on`).
    bool go_on = false;
    int64_t frames = 0;
    double game_seconds = 0;
    double cpu_seconds = 0;

    // The levels' figures summed; a battle time that is not a number counts as 0.
    struct Totals {
        int64_t tries = 0;
        double battle_seconds = 0;
        int64_t coins_earned = 0;
        int64_t units_bought = 0;
        int64_t videos = 0;
    };
    Totals totals() const;
    int32_t levels_won() const;
    // Levels won within this many tries.
    int32_t levels_won_within(int32_t tries) const;
    // The levels passed over, as players number them (index + 1), in the order played.
    std::vector<int64_t> passed_over() const;
};

// The CPU time this process has used so far, user and system, in seconds: what a report's
// cpu_seconds counts.
double ProcessCpuSeconds();

// The spread of several campaigns with different seeds, level by level.
struct LevelSpread {
    int32_t level = 0;
    // Of the runs that reached the level.
    int32_t runs = 0;
    int32_t wins = 0;
    int32_t min_tries = 0;
    double median_tries = 0;
    int32_t max_tries = 0;
    // Of those runs, the ones that lost it and went on (counted in the tries, not the wins).
    int32_t passed_over = 0;
};
std::vector<LevelSpread> Spread(const std::vector<CampaignReport>& runs);

// Written as JSON in report_json.h, as a terminal table in report_table.h and as a chart in
// report_chart.h.

}  // namespace mf
