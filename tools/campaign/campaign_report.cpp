/*
 * Condenses campaign records into figures: wins, sums and passed-over numbers for one run, and
 * per-level rows across several runs. The member functions recompute from `levels` at each call,
 * so they follow any change to the records. Spread groups the records by level first and then
 * reduces each group to one row.
 */
#include "tools/campaign/campaign_report.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace mf {

int32_t CampaignReport::levels_won() const {
    return static_cast<int32_t>(
        std::count_if(levels.begin(), levels.end(), [](const LevelRecord& r) { return r.won; }));
}

int32_t CampaignReport::levels_won_within(int32_t tries) const {
    return static_cast<int32_t>(std::count_if(
        levels.begin(), levels.end(), [&](const auto& r) { return r.won && r.tries <= tries; }));
}

std::vector<int64_t> CampaignReport::passed_over() const {
    std::vector<int64_t> shown;
    // The level is widened before the addition, since an int32_t at its maximum would overflow.
    for (const LevelRecord& r : levels)
        if (r.passed_over) shown.push_back(static_cast<int64_t>(r.level) + 1);
    return shown;
}

CampaignReport::Totals CampaignReport::totals() const {
    Totals t;
    for (const LevelRecord& r : levels) {
        t.tries += r.tries;
        // One record that is not a number leaves the others' sum standing.
        t.battle_seconds += std::isfinite(r.battle_seconds) ? r.battle_seconds : 0;
        t.coins_earned += r.coins_earned;
        t.units_bought += r.units_bought;
        t.videos += r.videos;
    }
    return t;
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // 3 s and 250000 us give 3.25.
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::vector<LevelSpread> Spread(const std::vector<CampaignReport>& runs) {
    // Ordered by level, which fixes the order of the rows; the pointers refer into `runs`, which
    // must not change meanwhile.
    std::map<int32_t, std::vector<const LevelRecord*>> by_level;
    for (const CampaignReport& run : runs)
        for (const LevelRecord& record : run.levels) by_level[record.level].push_back(&record);
    std::vector<LevelSpread> spread;
    for (auto& [level, records] : by_level) {
        std::vector<int32_t> tries;
        LevelSpread row{.level = level, .runs = static_cast<int32_t>(records.size())};
        for (const LevelRecord* record : records) {
            tries.push_back(record->tries);
            if (record->won) ++row.wins;
            if (record->passed_over) ++row.passed_over;
        }
        std::sort(tries.begin(), tries.end());
        // A level is in the map only with a record, so tries is never empty. Sorted 1, 2, 5, 9
        // gives mid 2 and (2 + 5) / 2.0 = 3.5; 1, 2, 5 gives tries[1] = 2.
        const size_t mid = tries.size() / 2;
        row.min_tries = tries.front();
        row.max_tries = tries.back();
        row.median_tries = tries.size() % 2 ? tries[mid] : (tries[mid - 1] + tries[mid]) / 2.0;
        spread.push_back(row);
    }
    return spread;
}

}  // namespace mf
