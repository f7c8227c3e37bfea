/*
 * Reads and writes the stat and level tables as JSON text, and generates the candidates a search
 * can choose from: stat tables grown by a factor and, for one level, a ladder of enemy line-ups of
 * rising strength. The readers check form only; whether line-ups fit the tier schedule and the
 * limits on enemies is left to CheckLineUps. ScheduledTopTier ties the two sides together, since
 * the ladder builds on the same top tier that the check later demands. Tiers are stored from 0,
 * while messages call them e1 and up.
 */
#include "tools/tune/tune_tables.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>

namespace mf {

namespace {

using TablesJson = nlohmann::ordered_json;

// Appends to `rows` as it goes, so a failure can leave some rows behind; ReadStats passes in a
// scratch table for that reason. contains() must come first, because indexing a const JSON object
// with a missing key is undefined.
bool ReadRows(const TablesJson& root, const char* key, std::vector<StatRow>& rows,
              std::string& error) {
    if (!root.contains(key) || !root[key].is_array() || root[key].size() != 11) {
        error = std::string(key) + ": needs 11 rows";
        return false;
    }
    for (const TablesJson& row : root[key]) {
        if (!row.is_object() || !row.contains("hp") || !row.contains("damage") ||
            !row["hp"].is_number_integer() || !row["damage"].is_number_integer()) {
            error = std::string(key) + ": each row needs whole hp and damage";
            return false;
        }
        // StatRow is filled by position, damage first and then hp.
        rows.push_back({row["damage"].get<int32_t>(), row["hp"].get<int32_t>()});
    }
    return true;
}

// Two significant figures, within the stored 32-bit range.
int32_t Rounded(double value) {
    // Written as a negation so that NaN also ends up as 1; no stat drops below 1.
    if (!(value >= 1)) return 1;
    // The place value of the second digit: for 1234 it is 100, and 12.34 rounds to 12, giving
    // 1200.
    const double power = std::pow(10.0, std::floor(std::log10(value)) - 1);
    const double rounded = std::round(value / power) * power;
    // The limit must be applied before the cast, since converting a double outside the range of
    // int32_t is undefined.
    return static_cast<int32_t>(
        std::min(rounded, static_cast<double>(std::numeric_limits<int32_t>::max())));
}

std::vector<StatRow> Grown(const std::vector<StatRow>& rows, double multiplier) {
    // Returns the rows untouched, because even a scale of 1 would pass them through Rounded and
    // turn 125 into 130.
    if (multiplier == 1) return rows;
    std::vector<StatRow> grown;
    for (size_t t = 0; t < rows.size(); ++t) {
        // Row t grows by the multiplier to the power t, so e1 is not scaled and higher tiers gain
        // more: with 1.1, a value of 100 in row 2 becomes 121, stored as 120.
        const double scale = std::pow(multiplier, static_cast<double>(t));
        grown.push_back({Rounded(rows[t].damage * scale), Rounded(rows[t].hp * scale)});
    }
    return grown;
}

// The kinds a line-up's enemies get, by position j and level index k: a third of them
// shooting, in a pattern that moves with the level so that neighbouring levels differ; every
// one fighting in close combat; every other one shooting.
enum class KindMix { third, melee, half };

// Spends a budget counted in e1s, strongest tier first, then hands out the kinds by position. With
// top 3 and a budget of 14, one e4 takes 8, one e3 takes 4 and one e2 takes 2. Budget still left
// when the field is full is dropped.
LineUp Build(int32_t level_index, int32_t top, int64_t budget, KindMix mix) {
    const int64_t unit = int64_t{1} << top;
    LineUp tiers;
    // At least one top enemy is placed, whatever the budget, because CheckLineUps wants the
    // scheduled tier present.
    const int64_t of_top = std::clamp<int64_t>(budget / unit, 1, kMostOfTopTier);
    for (int64_t i = 0; i < of_top; ++i) tiers.push_back({0, top});
    int64_t rest = budget - of_top * unit;
    for (int32_t tier = top - 1; tier >= 0 && rest > 0; --tier) {
        const int64_t size = int64_t{1} << tier;
        // Several of one tier are possible only once the top tier is at its limit, when the rest
        // can be worth more than one top enemy.
        while (rest >= size && static_cast<int32_t>(tiers.size()) < kMostEnemies) {
            tiers.push_back({0, tier});
            rest -= size;
            // Below the top tier, one of a tier unless the top is full.
            if (of_top < kMostOfTopTier) break;
        }
    }
    for (size_t j = 0; j < tiers.size(); ++j) {
        // Adding the level index shifts the pattern: in the `third` mix, level 0 has its shooters
        // at positions 2, 5, 8 and level 1 at 1, 4, 7.
        const int64_t at = static_cast<int64_t>(j) + level_index;
        switch (mix) {
            case KindMix::third:
                tiers[j].animal_type = at % 3 == 2 ? 1 : 0;
                break;
            case KindMix::melee:
                tiers[j].animal_type = 0;
                break;
            case KindMix::half:
                tiers[j].animal_type = at % 2 == 1 ? 1 : 0;
                break;
        }
    }
    return tiers;
}

}  // namespace

// Parses without exceptions: bad text yields a discarded value, which fails the object test.
// `stats` is assigned only after both lists were read, so on failure the caller's tables stay as
// they were.
bool ReadStats(const std::string& text, StatTables& stats, std::string& error) {
    const TablesJson root = TablesJson::parse(text, nullptr, false);
    if (!root.is_object()) {
        error = "not a JSON object";
        return false;
    }
    StatTables read;
    if (!ReadRows(root, "animal_levels", read.animal_levels, error) ||
        !ReadRows(root, "human_levels", read.human_levels, error))
        return false;
    stats = std::move(read);
    return true;
}

// Like ReadStats, changes `levels` only on success. An empty enemy list is accepted here and
// reported by CheckLineUps.
bool ReadLevels(const std::string& text, LevelTable& levels, std::string& error) {
    const TablesJson root = TablesJson::parse(text, nullptr, false);
    if (!root.is_object() || !root.contains("levels") || !root["levels"].is_array()) {
        error = "needs an object with a list \"levels\"";
        return false;
    }
    LevelTable read;
    for (const TablesJson& level : root["levels"]) {
        if (!level.is_object() || !level.contains("enemies") || !level["enemies"].is_array()) {
            error = "each level needs a list \"enemies\"";
            return false;
        }
        // Pushed for each level, with an empty string for a missing name, so that names and
        // enemies keep the same indexes. LevelsJson later replaces an empty name by "Level N".
        read.names.push_back(level.value("name", std::string()));
        LineUp line_up;
        // The null default sends a missing key and a value of the wrong type down the same error
        // path. A number written as 1.0 is refused too, as it is not stored as an integer.
        for (const TablesJson& enemy : level["enemies"]) {
            if (!enemy.is_object() ||
                !enemy.value("animal_type", TablesJson()).is_number_integer() ||
                !enemy.value("evolution", TablesJson()).is_number_integer()) {
                error = "each enemy needs whole animal_type and evolution";
                return false;
            }
            line_up.push_back(
                {enemy["animal_type"].get<int32_t>(), enemy["evolution"].get<int32_t>()});
        }
        read.enemies.push_back(std::move(line_up));
    }
    levels = std::move(read);
    return true;
}

std::string StatsJson(const StatTables& stats) {
    // One row a line, as the shipped file is written, so that a diff shows the rows changed.
    std::string text = "{\n";
    // `last` leaves out the comma after the final list, which JSON does not allow.
    auto rows = [&](const char* key, const std::vector<StatRow>& list, bool last) {
        text += std::string("  \"") + key + "\": [\n";
        for (size_t i = 0; i < list.size(); ++i)
            text += "    {\"damage\": " + std::to_string(list[i].damage) +
                    ", \"hp\": " + std::to_string(list[i].hp) + "}" +
                    (i + 1 < list.size() ? ",\n" : "\n");
        text += last ? "  ]\n" : "  ],\n";
    };
    rows("animal_levels", stats.animal_levels, false);
    rows("human_levels", stats.human_levels, true);
    return text + "}\n";
}

std::string LevelsJson(const LevelTable& levels) {
    std::string text = "{\n  \"levels\": [\n";
    for (size_t i = 0; i < levels.enemies.size(); ++i) {
        const std::string name = i < levels.names.size() && !levels.names[i].empty()
                                     ? levels.names[i]
                                     : "Level " + std::to_string(i + 1);
        // dump() adds the quotes and escapes the name, so a quotation mark in it cannot break the
        // hand-built text.
        text += "    {\"name\": " + TablesJson(name).dump() + ", \"enemies\": [";
        for (size_t j = 0; j < levels.enemies[i].size(); ++j)
            text += (j ? ", " : "") + std::string("{\"animal_type\": ") +
                    std::to_string(levels.enemies[i][j].animal_type) +
                    ", \"evolution\": " + std::to_string(levels.enemies[i][j].evolution) + "}";
        text += i + 1 < levels.enemies.size() ? "]},\n" : "]}\n";
    }
    return text + "  ]\n}\n";
}

// Gives one row more than there are growth factors, so 10 factors make the 11 rows ReadRows asks
// for. Damage 10 with factors 2 and 1.5 gives 10, 20, 30.
StatTables ShapedStats(StatRow animal_e1, StatRow human_e1, const std::vector<double>& growth) {
    StatTables stats;
    double scale = 1;
    for (size_t t = 0; t <= growth.size(); ++t) {
        stats.animal_levels.push_back(
            {Rounded(animal_e1.damage * scale), Rounded(animal_e1.hp * scale)});
        // Each row is scaled from e1, not from the rounded row before it, so rounding errors do
        // not add up.
        stats.human_levels.push_back(
            {Rounded(human_e1.damage * scale), Rounded(human_e1.hp * scale)});
        if (t < growth.size()) scale *= growth[t];
    }
    return stats;
}

StatTables GrowStats(const StatTables& base, double animal, double human) {
    return {Grown(base.animal_levels, animal), Grown(base.human_levels, human)};
}

// Counts the schedule entries reached by this level. If they were 1, 3 and 7, index 3 is shown as
// level 4, two are reached, and the top tier is 1, an e2. Before the first entry the result is 0.
int32_t ScheduledTopTier(int32_t level_index) {
    const int32_t shown = level_index + 1;
    int32_t in = 0;
    for (int32_t level : LevelNewEnemy()) in += level <= shown ? 1 : 0;
    return std::max(in, 1) - 1;
}

std::vector<LineUp> LineUpLadder(int32_t level_index) {
    const int32_t top = ScheduledTopTier(level_index);
    const int64_t unit = int64_t{1} << top;
    std::vector<LineUp> ladder;
    // Budgets in basic units (an eN is 2^(N-1) e1s merged), 20 % apart: from one of the top
    // tier to a full field; each budget in the three mixes of kinds.
    for (double budget = static_cast<double>(unit);
         budget <= static_cast<double>(unit) * (kMostOfTopTier + 2); budget *= 1.2)
        for (KindMix mix : {KindMix::third, KindMix::melee, KindMix::half}) {
            // Neighbouring budgets can round to the same number: for top tier 0, the budgets 1,
            // 1.2 and 1.44 all become 1. The search below keeps such repeats out of the ladder, so
            // no line-up is played twice for nothing.
            LineUp line_up =
                Build(level_index, top, static_cast<int64_t>(std::llround(budget)), mix);
            if (std::find(ladder.begin(), ladder.end(), line_up) == ladder.end())
                ladder.push_back(std::move(line_up));
        }
    return ladder;
}

// Compares sorted copies, so the same enemies in other positions count as the same line-up.
bool SameLineUp(const LineUp& a, const LineUp& b) {
    auto sorted = [](LineUp line_up) {
        std::sort(line_up.begin(), line_up.end(), [](const EnemyEntry& x, const EnemyEntry& y) {
            return std::pair(x.animal_type, x.evolution) < std::pair(y.animal_type, y.evolution);
        });
        return line_up;
    };
    return sorted(a) == sorted(b);
}

// Drops the rungs equal to the line-up `before` and keeps the order of the others.
std::vector<LineUp> WithoutRepeat(std::vector<LineUp> ladder, const LineUp& before) {
    std::vector<LineUp> kept;
    for (LineUp& line_up : ladder)
        if (!SameLineUp(line_up, before)) kept.push_back(std::move(line_up));
    // Never returns an empty list unless given one. If nothing was kept, nothing was moved out
    // either, so `ladder` is still whole.
    return kept.empty() ? ladder : kept;
}

// Returns the first problem found, in level order, or an empty string when every level passes.
std::string CheckLineUps(const LevelTable& levels) {
    for (size_t i = 0; i < levels.enemies.size(); ++i) {
        const LineUp& line_up = levels.enemies[i];
        const std::string level = "level " + std::to_string(i + 1);
        if (line_up.empty() || static_cast<int32_t>(line_up.size()) > kMostEnemies)
            return level + ": " + std::to_string(line_up.size()) + " enemies, not 1 to 15";
        int32_t top = 0;
        for (const EnemyEntry& enemy : line_up) top = std::max(top, enemy.evolution);
        const int32_t scheduled = ScheduledTopTier(static_cast<int32_t>(i));
        // The match is exact: a strongest enemy below the schedule is refused just like one above
        // it.
        if (top != scheduled)
            return level + ": its strongest enemy is e" + std::to_string(top + 1) +
                   ", the schedule says e" + std::to_string(scheduled + 1);
        const auto of_top = std::count_if(line_up.begin(), line_up.end(),
                                          [&](const EnemyEntry& e) { return e.evolution == top; });
        if (of_top > kMostOfTopTier)
            return level + ": " + std::to_string(of_top) + " enemies of e" +
                   std::to_string(top + 1) + ", more than a 15-cell board can answer (" +
                   std::to_string(kMostOfTopTier) + ")";
    }
    return {};
}

}  // namespace mf
