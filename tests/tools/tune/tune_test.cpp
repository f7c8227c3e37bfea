// The tuner's parts without a process: the target file, the tables it may write and the
// spread over seeds its report and chart show.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/tune/tune_report.h"
#include "tools/tune/tune_tables.h"
#include "tools/tune/tune_target.h"

namespace mf {
namespace {

// There is no open check: a missing file comes back as an empty string, so a caller has to assert
// on the parse that follows.
std::string ReadContent(const char* name) {
    std::ifstream in(std::string(MF_CONTENT_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `level` counts from 0, and `seconds` is the level's total over all its tries. The spread divides
// it by `tries`, so 30 seconds over 2 tries counts as 15.
LevelRecord Record(int32_t level, int32_t tries, bool won, double seconds, int32_t coins) {
    LevelRecord record;
    record.level = level;
    record.tries = tries;
    record.won = won;
    record.battle_seconds = seconds;
    record.coins_held = coins;
    return record;
}

// One seed's run. Just the levels are filled in; the report's other fields keep their defaults.
CampaignReport Campaign(std::vector<LevelRecord> levels) {
    CampaignReport run;
    run.levels = std::move(levels);
    return run;
}

// Four seeds by hand: level 0 reached by all, level 1 by three (one run stopped early).
TEST(TuneSpread, MinMedianAndMaxOverTheSeedsAreRight) {
    // The figures are out of order from run to run (level 0 takes 1, 2, 4 and 3 tries), so a
    // median is right only if each figure is sorted for itself.
    const std::vector<CampaignReport> runs{
        Campaign({Record(0, 1, true, 12, 100), Record(1, 3, false, 90, 40)}),
        Campaign({Record(0, 2, true, 30, 300), Record(1, 1, true, 20, 700)}),
        Campaign({Record(0, 4, true, 40, 50), Record(1, 2, true, 30, 500)}),
        Campaign({Record(0, 3, true, 9, 200)}),
    };
    // The size is asserted before any indexing. There is one entry per level reached, even though
    // the last run has no record for the second.
    const std::vector<LevelSpreadFigures> spread = SpreadOverSeeds(runs);
    ASSERT_EQ(spread.size(), 2u);

    EXPECT_EQ(spread[0].level, 0);
    EXPECT_EQ(spread[0].runs, 4);
    EXPECT_EQ(spread[0].wins, 4);
    EXPECT_EQ(spread[0].tries.min, 1);
    EXPECT_EQ(spread[0].tries.median, 2.5);  // even count: the middle two's mean
    EXPECT_EQ(spread[0].tries.max, 4);
    // Seconds per try: 12, 15, 10, 3.
    EXPECT_EQ(spread[0].battle_seconds.min, 3);
    // Sorted, the seconds per try are 3, 10, 12 and 15, and the middle two average 11. The median
    // of the undivided totals 9, 12, 30 and 40 would be 21.
    EXPECT_EQ(spread[0].battle_seconds.median, 11);
    EXPECT_EQ(spread[0].battle_seconds.max, 15);
    EXPECT_EQ(spread[0].coins_held.min, 50);
    EXPECT_EQ(spread[0].coins_held.median, 150);
    EXPECT_EQ(spread[0].coins_held.max, 300);
    // The share is pooled over the seeds: 1 + 2 + 4 + 3 = 10 tries, 4 of them wins, so 6 lost.
    // Averaging each seed's own share (0, 1/2, 3/4, 2/3) would give about 0.48 instead.
    EXPECT_DOUBLE_EQ(spread[0].lost_share, 6.0 / 10.0);

    // Just the seeds that reached the level count as runs. The first of them used 3 tries without
    // winning, so wins stay one below runs.
    EXPECT_EQ(spread[1].runs, 3);
    EXPECT_EQ(spread[1].wins, 2);
    EXPECT_EQ(spread[1].tries.median, 2);  // odd count: the middle one
    // Per try: 90 / 3 = 30, 20 / 1 = 20 and 30 / 2 = 15, which puts 20 in the middle.
    EXPECT_EQ(spread[1].battle_seconds.median, 20);
    EXPECT_EQ(spread[1].coins_held.median, 500);
    // The tries of the seed that never won are in the pool too: 3 + 1 + 2 = 6 tries, less 2 wins,
    // leaves 4 lost.
    EXPECT_DOUBLE_EQ(spread[1].lost_share, 4.0 / 6.0);
}

// Bands number levels from 1 while the figures number them from 0, so the checks below step
// `level.level` through 1 and 2 to reach levels 2 and 3. The second band has no "to" and so covers
// level 2 alone.
TEST(TuneJudge, ALevelMeetsItsBandsOrIsOffByTheTriesMissed) {
    TuneTarget target;
    std::string error;
    ASSERT_TRUE(ParseTarget(R"({"levels": 3, "players": {"sensible": {}},
        "bands": [{"from": 1, "to": 2, "player": "sensible", "tries": [1, 2]},
                  {"from": 2, "player": "sensible", "lost_share": [0.2, 0.5]}]})",
                            target, error))
        << error;
    const PlayerSetup& player = target.players[0];
    LevelSpreadFigures level;
    level.runs = level.wins = 4;
    // The figures agree with each other: 5 tries with 4 wins leave 1 lost, a share of 0.2.
    level.total_tries = 5;
    level.tries = {1, 1, 2};
    level.lost_share = 0.2;
    EXPECT_TRUE(Judge(level, target.bands, player).met());
    level.level = 1;  // the lost-share band too
    // 0.2 is exactly the lower end of the band and still meets it: the ends belong to the range.
    EXPECT_TRUE(Judge(level, target.bands, player).met());
    level.lost_share = 0;
    // No losses at all is a miss as well. A band has a lower end, so a level that is too easy
    // fails it just like one that is too hard.
    EXPECT_FALSE(Judge(level, target.bands, player).met());
    level.lost_share = 0.2;
    level.wins = 3;  // one seed never won: one try more than its last, and not a win
    EXPECT_GE(Judge(level, target.bands, player).penalty, 2);
    level.level = 2;  // no band covers level 3
    // The figures still hold the seed that never won, yet with no band over the level there is
    // nothing to miss.
    EXPECT_TRUE(Judge(level, target.bands, player).met());
}

TEST(TuneTarget, OneBotCanBeTunedUnderTwoLabels) {
    TuneTarget target;
    std::string error;
    ASSERT_TRUE(ParseTarget(R"({"levels": 2, "players": {"sensible": {"ads": "skip"},
        "sensible-watch": {"player": "sensible", "ads": "watch"},
        "casual": {"ads": "watch", "retries": 10}},
        "bands": [{"from": 1, "player": "sensible-watch", "tries": [1, 3]},
                  {"from": 2, "player": "sensible", "tries_at_most": 3}]})",
                            target, error))
        << error;
    // The players come out sorted by label, not in the file's order: "casual" is written last but
    // is at index 0. The JSON library keeps an object's keys sorted, so the indexes below rely on
    // that.
    ASSERT_EQ(target.players.size(), 3u);
    EXPECT_EQ(target.players[0].model, "casual");
    EXPECT_EQ(target.players[0].retries, 10);
    // Without a "player" key the label itself names the bot; "sensible-watch" needs the key
    // because no bot has that name.
    EXPECT_EQ(target.players[1].model, "sensible");
    EXPECT_EQ(target.players[2].name, "sensible-watch");
    EXPECT_EQ(target.players[2].model, "sensible");
    EXPECT_EQ(target.players[2].ads, "watch");
    // The limit is optional and stays unset when the band doesn't give it, so it has to be tested
    // before it is dereferenced.
    EXPECT_FALSE(target.bands[0].tries_at_most);
    ASSERT_TRUE(target.bands[1].tries_at_most);
    EXPECT_EQ(*target.bands[1].tries_at_most, 3);
}

TEST(TuneTarget, AMalformedFileIsRefusedWithWhereAndWhy) {
    const struct {
        const char* text;
        const char* says;
    } cases[] = {
        {"", "not JSON"},
        {"{\"levels\": 3,", "not JSON"},
        {"[1, 2]", "JSON object"},
        {R"({"players": {"sensible": {}}, "bands": []})", "levels"},
        {R"({"levels": 0, "players": {"sensible": {}}, "bands": []})", "levels"},
        {R"({"levels": 2.5, "players": {"sensible": {}}, "bands": []})", "levels"},
        {R"({"levels": 3, "players": {}, "bands": []})", "players"},
        {R"({"levels": 3, "players": {"sensible": {"ads": "always"}}, "bands": []})",
         "players.sensible.ads"},
        {R"({"levels": 3, "players": {"sensible": {"retries": 0}}, "bands": []})",
         "players.sensible.retries"},
        {R"({"levels": 3, "players": {"sensible": {}}, "bands": [{"from": 1, "player": "sensible", "tries_at_most": 0}]})",
         "bands[0].tries_at_most"},
        // A label that is no bot needs the bot it stands for.
        {R"({"levels": 3, "players": {"watcher": {"ads": "watch"}}, "bands": []})",
         "players.watcher.player"},
        {R"({"levels": 3, "players": {"w": {"player": "expert"}}, "bands": []})",
         "players.w.player"},
        {R"({"levels": 3, "players": {"sensible": {}}, "bands": []})", "bands"},
        {R"({"levels": 3, "players": {"sensible": {}}, "bands": [{"from": 4, "player": "sensible", "tries": [1, 2]}]})",
         "bands[0].from"},
        {R"({"levels": 3, "players": {"sensible": {}}, "bands": [{"from": 2, "to": 1, "player": "sensible", "tries": [1, 2]}]})",
         "bands[0].to"},
        {R"({"levels": 3, "players": {"sensible": {}}, "bands": [{"from": 1, "player": "casual", "tries": [1, 2]}]})",
         "not one of the target's players"},
        {R"({"levels": 3, "players": {"sensible": {}}, "bands": [{"from": 1, "player": "sensible", "tries": [3, 1]}]})",
         "min is above max"},
        {R"({"levels": 3, "players": {"sensible": {}}, "bands": [{"from": 1, "player": "sensible", "tries": 2}]})",
         "bands[0].tries: needs [min, max]"},
        {R"({"levels": 3, "players": {"sensible": {}}, "bands": [{"from": 1, "player": "sensible", "lost_share": [0.1, 1.5]}]})",
         "bands[0].lost_share: must lie within"},
        {R"({"levels": 3, "players": {"sensible": {}}, "bands": [{"from": 1, "player": "sensible"}]})",
         "wants nothing"},
        {R"({"levels": 3, "players": {"sensible": {}}, "bands": [{"from": 1, "player": "sensible", "triez": [1, 2]}]})",
         "unknown key \"triez\""},
        {R"({"levels": 3, "players": {"sensible": {}}, "bands": [{"from": 1, "player": "sensible", "tries": [1, 2]}], "stat_growth": [3]})",
         "stat_growth"},
    };
    // Target and error are made afresh for each case, so a message left by an earlier one cannot
    // satisfy the search. The expectations don't stop the loop, and each prints the text that
    // failed.
    for (const auto& c : cases) {
        TuneTarget target;
        std::string error;
        EXPECT_FALSE(ParseTarget(c.text, target, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << "\n -> " << error;
    }
}

TEST(TuneTables, EveryLineUpTriedKeepsTheTierScheduleAndTheBoardSpaceLimit) {
    LevelTable table;
    for (int32_t k = 0; k < 50; ++k) {
        const std::vector<LineUp> ladder = LineUpLadder(k);
        ASSERT_GE(ladder.size(), 3u) << "level " << k + 1;
        // One slot is added per level, then each rung of its ladder is put there in turn and the
        // whole table checked. The last rung stays behind, so later levels are checked on top of
        // it.
        table.enemies.emplace_back();
        for (const LineUp& line_up : ladder) {
            table.enemies.back() = line_up;
            EXPECT_EQ(CheckLineUps(table), "") << "level " << k + 1;
        }
    }
    // The schedule's levels bring a new tier in, the others keep the last one.
    EXPECT_EQ(ScheduledTopTier(0), 0);
    // Levels and tiers both count from 0 here: 5 is level 6, which brings in tier index 2, while 4
    // still has index 1. Index 10 is the last of the 11 tiers, so it holds from 22 on.
    EXPECT_EQ(ScheduledTopTier(1), 1);
    EXPECT_EQ(ScheduledTopTier(4), 1);
    EXPECT_EQ(ScheduledTopTier(5), 2);
    EXPECT_EQ(ScheduledTopTier(21), 9);
    EXPECT_EQ(ScheduledTopTier(22), 10);
    EXPECT_EQ(ScheduledTopTier(49), 10);
}

TEST(TuneTables, TheShippedTablesReadAndWriteBackUnchanged) {
    StatTables stats;
    LevelTable levels;
    std::string error;
    ASSERT_TRUE(ReadStats(ReadContent("stats.json"), stats, error)) << error;
    ASSERT_TRUE(ReadLevels(ReadContent("levels.json"), levels, error)) << error;
    // A multiplier of 1 for both kinds has to change nothing, so the rounding to two figures must
    // not disturb the shipped rows either.
    EXPECT_EQ(GrowStats(stats, 1, 1), stats);
    StatTables again;
    LevelTable levels_again;
    // The tables are compared after a second parse, not as text, so the written layout may differ
    // from the shipped files as long as the values survive.
    ASSERT_TRUE(ReadStats(StatsJson(stats), again, error)) << error;
    ASSERT_TRUE(ReadLevels(LevelsJson(levels), levels_again, error)) << error;
    EXPECT_EQ(again, stats);
    EXPECT_EQ(levels_again.enemies, levels.enemies);
    EXPECT_EQ(levels_again.names, levels.names);
    // The shipped levels keep the tier schedule and the board-space limit.
    EXPECT_EQ(CheckLineUps(levels), "");
}

TEST(TuneTables, OnceEveryTierIsInALadderLeavesOutTheLevelBeforesLineUp) {
    // Each entry is a kind and a tier counted from 0. `shuffled` has the same entries in another
    // order, while `other_kind` has the same tiers with the first entry's kind changed.
    const LineUp before{{0, 10}, {1, 7}, {0, 3}};
    const LineUp shuffled{{0, 3}, {0, 10}, {1, 7}};
    const LineUp other_kind{{1, 10}, {1, 7}, {0, 3}};
    EXPECT_TRUE(SameLineUp(before, shuffled));
    EXPECT_FALSE(SameLineUp(before, other_kind));
    // A line-up that is merely part of the other is not the same one: the number of entries has to
    // match too.
    EXPECT_FALSE(SameLineUp(before, LineUp{{0, 10}, {1, 7}}));
    const std::vector<LineUp> kept = WithoutRepeat({shuffled, other_kind}, before);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0], other_kind);
    // A ladder of nothing but the repeat keeps it: a level needs a line-up.
    EXPECT_EQ(WithoutRepeat({shuffled}, before).size(), 1u);
}

TEST(TuneTables, AStatShapeGivesEachTierItsE1RowTimesTheGrowthSoFar) {
    // Ten factors serve eleven tiers, since each one leads from a tier to the next and the e1 row
    // is taken as given. Index 3 has the first three behind it: 2 x 2 x 2 = 8, so damage 10
    // becomes 80.
    const std::vector<double> growth{2, 2, 2, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5, 1.5};
    const StatTables stats = ShapedStats({10, 100}, {14, 60}, growth);
    ASSERT_EQ(stats.animal_levels.size(), 11u);
    ASSERT_EQ(stats.human_levels.size(), 11u);
    EXPECT_EQ(stats.animal_levels[0], (StatRow{10, 100}));
    EXPECT_EQ(stats.animal_levels[3], (StatRow{80, 800}));
    EXPECT_EQ(stats.human_levels[3], (StatRow{110, 480}));  // 112 kept to two figures
    // 8 x 1.5^7 = 136.7: from the exact product, not from the rounded row before.
    EXPECT_EQ(stats.animal_levels[10], (StatRow{1400, 14000}));
}

TEST(TuneTarget, AStatShapeIsReadAndItsRangeChecked) {
    TuneTarget target;
    std::string error;
    // A fragment without the outer braces, spliced into the valid target and into each bad one, so
    // that the stats are the only part that differs between them.
    const std::string players = R"("players": {"sensible": {}},
        "bands": [{"from": 1, "player": "sensible", "tries": [1, 3]}])";
    ASSERT_TRUE(ParseTarget(R"({"levels": 1, )" + players + R"(, "stats": {
        "animal_e1": {"damage": 10, "hp": 100}, "human_e1": {"damage": 14, "hp": 60},
        "growth": [2, 2, 2, 2, 2, 2, 2, 2, 2, 2]}})",
                            target, error))
        << error;
    ASSERT_TRUE(target.stats);
    EXPECT_EQ(target.stats->human_hp, 60);
    EXPECT_EQ(target.stats->growth.size(), 10u);
    // Each case spoils one thing in the shape accepted above. In the 32-bit one the e11 damage
    // alone, 10 x 6^10 = 604,661,760, would still fit; it is the product with 121, about 73
    // billion, that does not.
    const struct {
        const char* stats;
        const char* says;
    } cases[] = {
        {R"({"animal_e1": {"damage": 10, "hp": 100}, "human_e1": {"damage": 14, "hp": 60},
             "growth": [2, 2]})",
         "stats.growth"},
        {R"({"animal_e1": {"damage": 10}, "human_e1": {"damage": 14, "hp": 60},
             "growth": [2, 2, 2, 2, 2, 2, 2, 2, 2, 2]})",
         "stats.animal_e1"},
        {R"({"animal_e1": {"damage": 10, "hp": 100}, "human_e1": {"damage": 14, "hp": 60},
             "growth": [2, 2, 2, 2, 2, 2, 2, 2, 2, 0.5]})",
         "stats.growth"},
        // e11 damage 10 x 6^10 x 121 passes what a hit's 32-bit reward holds.
        {R"({"animal_e1": {"damage": 10, "hp": 100}, "human_e1": {"damage": 14, "hp": 60},
             "growth": [6, 6, 6, 6, 6, 6, 6, 6, 6, 6]})",
         "32-bit"},
        {R"({"animal_e1": {"damage": 10, "hp": 100}, "human_e1": {"damage": 14, "hp": 60},
             "growth": [2, 2, 2, 2, 2, 2, 2, 2, 2, 2], "speed": 4})",
         "unknown key"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(ParseTarget(
            std::string(R"({"levels": 1, )") + players + R"(, "stats": )" + c.stats + "}", target,
            error))
            << c.stats;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.stats << " said " << error;
    }
}

TEST(TuneTables, GrowthScalesEachTierByThePowerOfItsIndex) {
    // All rows start out equal, so any difference between tiers afterwards comes from the growth
    // alone.
    StatTables base;
    for (int t = 0; t < 11; ++t) {
        base.animal_levels.push_back({10, 100});
        base.human_levels.push_back({10, 100});
    }
    // The first multiplier is for the animals, the second for the humans. A row is scaled by the
    // multiplier to the power of its index: index 0 by 1, index 3 by 8, index 10 by 1024.
    const StatTables grown = GrowStats(base, 2, 1);
    EXPECT_EQ(grown.animal_levels[0], (StatRow{10, 100}));
    EXPECT_EQ(grown.animal_levels[3], (StatRow{80, 800}));
    EXPECT_EQ(grown.animal_levels[10], (StatRow{10000, 100000}));  // 10240 kept to 2 figures
    EXPECT_EQ(grown.human_levels, base.human_levels);
}

}  // namespace
}  // namespace mf
