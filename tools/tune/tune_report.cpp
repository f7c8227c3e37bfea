/*
 * Condenses campaigns played over several seeds into one row of figures per level, scores those
 * rows against the target's bands, and renders the outcome as JSON and as an SVG chart.
 * SpreadOverSeeds builds the rows that Judge scores; the JSON report calls Judge again for each
 * level instead of carrying verdicts along, while the chart draws rows and bands without judging
 * them. Levels are indexes from 0 in the rows but count from 1 in the bands, so each crossing
 * between the two adds or takes off 1. No state is kept between calls.
 */
#include "tools/tune/tune_report.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

#include "tools/campaign/report_chart.h"

namespace mf {

namespace {

using TuneJson = nlohmann::ordered_json;

// Takes a copy because it sorts. With an even count the median is the mean of the middle two: 9,
// 1, 4, 2 sorts to 1, 2, 4, 9 and gives min 1, median 3, max 9. An empty list gives three zeros,
// and returning early keeps front() and back() off an empty vector.
SpreadFigures Figures(std::vector<double> values) {
    if (values.empty()) return {};
    std::sort(values.begin(), values.end());
    const size_t mid = values.size() / 2;
    const double median = values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2.0;
    return {values.front(), median, values.back()};
}

// Three decimals keep the report readable: 1.23456 becomes 1.235. NaN and infinity become 0, since
// JSON has no number for them and the library would print null.
double Round3(double value) {
    return std::isfinite(value) ? std::round(value * 1000) / 1000 : 0;
}

TuneJson FiguresJson(const SpreadFigures& f) {
    return TuneJson{{"min", Round3(f.min)}, {"median", Round3(f.median)}, {"max", Round3(f.max)}};
}

// An unset range becomes JSON null, a set one the pair [min, max].
TuneJson RangeJson(const std::optional<TuneRange>& range) {
    if (!range) return TuneJson();
    return TuneJson::array({range->min, range->max});
}

// The bands of one player model that cover a level.
std::vector<const TargetBand*> Covering(const TuneTarget& target, const std::string& player,
                                        int32_t shown) {
    // The pointers lead into target.bands, so they hold only while the target lives and its bands
    // are not changed.
    std::vector<const TargetBand*> out;
    for (const TargetBand& band : target.bands)
        if (band.player == player && band.Covers(shown)) out.push_back(&band);
    return out;
}

}  // namespace

std::vector<LevelSpreadFigures> SpreadOverSeeds(const std::vector<CampaignReport>& runs) {
    struct Values {
        std::vector<double> tries, seconds, coins;
        int32_t wins = 0, total = 0;
    };
    // An ordered map, so that the rows come out in index order even if the runs stopped at
    // different levels.
    std::map<int32_t, Values> by_level;
    for (const CampaignReport& run : runs)
        for (const LevelRecord& record : run.levels) {
            // The first record of a level creates its entry. A run that never got this far adds
            // nothing, so the figures cover only the runs that reached the level.
            Values& values = by_level[record.level];
            values.tries.push_back(record.tries);
            // A single NaN would break the sort in Figures, so a battle time that is not finite
            // counts as 0.
            const double seconds = std::isfinite(record.battle_seconds) ? record.battle_seconds : 0;
            // Time per try: 90 seconds over 3 tries gives 30. A record without tries gives 0
            // instead of dividing by zero.
            values.seconds.push_back(record.tries > 0 ? seconds / record.tries : 0);
            values.coins.push_back(record.coins_held);
            values.wins += record.won ? 1 : 0;
            values.total += record.tries;
        }
    std::vector<LevelSpreadFigures> out;
    for (const auto& [level, values] : by_level) {
        LevelSpreadFigures row;
        row.level = level;
        // One entry in tries was pushed per record, so the size of that list is the number of runs
        // that reached the level.
        row.runs = static_cast<int32_t>(values.tries.size());
        row.wins = values.wins;
        row.total_tries = values.total;
        row.tries = Figures(values.tries);
        row.battle_seconds = Figures(values.seconds);
        row.coins_held = Figures(values.coins);
        // A won record holds one winning try, and the remaining tries were lost: 12 tries with 8
        // wins give 4 / 12, about 0.333. The cast keeps this from being an integer division.
        row.lost_share =
            values.total > 0 ? static_cast<double>(values.total - values.wins) / values.total : 0;
        out.push_back(row);
    }
    return out;
}

// Adds up the misses over each band that names this player and covers the level, so overlapping
// bands all count. A level without such a band keeps penalty 0 and therefore counts as met.
Verdict Judge(const LevelSpreadFigures& level, const std::vector<TargetBand>& bands,
              const PlayerSetup& player) {
    Verdict verdict;
    const int32_t shown = level.level + 1;
    for (const TargetBand& band : bands) {
        if (band.player != player.name || !band.Covers(shown)) continue;
        // Half the width of a band, used to scale `centre`. The tiny floor avoids a division by
        // zero when a band's min and max are equal.
        const auto half = [](const TuneRange& r) { return std::max((r.max - r.min) / 2, 1e-9); };
        if (band.tries) {
            // The seeds' tries are not kept one by one here: the spread's ends and middle
            // stand for them, and a level lost on some seed counts one try more there.
            const double lost_runs = level.runs - level.wins;
            const double most = level.tries.max + (lost_runs > 0 ? 1 : 0);
            // The runs lost are added on top of the distances: 6 wins in 8 runs cost 2 even when
            // the tries themselves lie inside the band.
            verdict.penalty += band.tries->Distance(level.tries.min) + band.tries->Distance(most) +
                               band.tries->Distance(level.tries.median) + lost_runs;
            // Measured in half widths, so that wide and narrow bands compare: for a band of 2 to 6
            // and a median of 5 this adds |5 - 4| / 2 = 0.5, and a median on the band's edge adds
            // 1.
            verdict.centre +=
                std::abs(level.tries.median - (band.tries->min + band.tries->max) / 2) /
                half(*band.tries);
        }
        if (band.lost_share) {
            // Multiplying by the tries turns a share into a number of tries, the unit of the
            // penalty above: 0.1 off over 20 tries costs 2.
            verdict.penalty += band.lost_share->Distance(level.lost_share) * level.total_tries;
            verdict.centre +=
                std::abs(level.lost_share - (band.lost_share->min + band.lost_share->max) / 2) /
                half(*band.lost_share);
        }
        if (band.battle_seconds)
            verdict.penalty += band.battle_seconds->Distance(level.battle_seconds.median) / 5;
        // The least and the most held are tested separately, each costing a flat 1 when outside
        // the band, however far outside it is.
        if (band.coins_held)
            verdict.penalty += (band.coins_held->Holds(level.coins_held.min) ? 0 : 1) +
                               (band.coins_held->Holds(level.coins_held.max) ? 0 : 1);
    }
    (void)player;
    // met() compares the penalty with exactly 0, so a new term must add a true 0 when its band is
    // kept. `centre` has no part in it.
    return verdict;
}

// Builds the report on ordered_json, which prints keys in the order they are inserted; reordering
// the lists below reorders the output.
std::string TuneReportJson(const TuneResult& result) {
    TuneJson players = TuneJson::array();
    bool all_met = true;
    for (const TunedPlayer& player : result.players) {
        TuneJson levels = TuneJson::array();
        for (const LevelSpreadFigures& level : player.levels) {
            // Judge gets all the bands and picks out this player's itself.
            const Verdict verdict = Judge(level, result.target.bands, player.setup);
            all_met &= verdict.met();
            TuneJson target = TuneJson::object();
            // When several covering bands set the same figure, the last one in the target's order
            // is the one shown, whereas the verdict adds up all of them.
            for (const TargetBand* band :
                 Covering(result.target, player.setup.name, level.level + 1)) {
                if (band->tries) target["tries"] = RangeJson(band->tries);
                if (band->lost_share) target["lost_share"] = RangeJson(band->lost_share);
                if (band->battle_seconds)
                    target["battle_seconds"] = RangeJson(band->battle_seconds);
                if (band->coins_held) target["coins_held"] = RangeJson(band->coins_held);
            }
            levels.push_back(TuneJson{{"level", level.level},
                                      {"shown", level.level + 1},
                                      {"runs", level.runs},
                                      {"wins", level.wins},
                                      {"tries", FiguresJson(level.tries)},
                                      {"lost_share", Round3(level.lost_share)},
                                      {"battle_seconds", FiguresJson(level.battle_seconds)},
                                      {"coins_held", FiguresJson(level.coins_held)},
                                      {"target", target},
                                      {"met", verdict.met()},
                                      {"penalty", Round3(verdict.penalty)}});
        }
        players.push_back(TuneJson{{"player", player.setup.name},
                                   {"model", player.setup.model},
                                   {"ads", player.setup.ads},
                                   {"retries", player.setup.retries},
                                   {"levels", levels}});
    }
    TuneJson search = TuneJson::array();
    for (const SearchStep& step : result.search)
        search.push_back(TuneJson{{"shown", step.level + 1},
                                  {"line_up", step.line_up},
                                  {"tried", step.tried},
                                  {"penalty", Round3(step.penalty)}});
    TuneJson seeds = TuneJson::array();
    for (uint64_t seed : result.seeds) seeds.push_back(seed);
    // The overall "met" needs both every level's verdict and an empty table_problem, so figures
    // inside their bands are not enough if the tables fail their check. The problem text then
    // takes the place of the usual sentence under "tables".
    TuneJson report{
        {"target", result.target_path},
        {"levels", result.target.levels},
        {"seeds", seeds},
        {"met", all_met && result.table_problem.empty()},
        {"stat_growth", TuneJson{{"animal", result.animal_growth}, {"human", result.human_growth}}},
        {"tables", result.table_problem.empty() ? "keep the tier schedule and the board-space limit"
                                                : result.table_problem},
        {"child_runs", result.child_runs},
        {"wall_seconds", Round3(result.wall_seconds)},
        {"players", players},
        {"search", search},
        {"repairs", result.repairs}};
    return report.dump(2) + "\n";
}

// Works from top to bottom in pixels: title, legend, then the three panels, each drawn as grid,
// bands, bars and axis. SVG paints later elements over earlier ones, so the bands must be written
// before the bars.
std::string TuneChart(const TuneResult& result) {
    using report_chart::Abbreviated;
    using report_chart::NiceStep;
    using report_chart::Xml;
    // Three panels, one a figure: tries, battle seconds per try, coins held. Per level and
    // player model a bar from the seeds' least to their most and a dot at the median; the
    // target's band is the shaded box behind them.
    constexpr double kWidth = 900, kLeft = 80, kRight = 860, kPanel = 170, kGap = 46, kTop = 70;
    // Picked by player position modulo 4 in the legend and again for the bars; the two must agree.
    // A fifth player shares the first one's colour.
    const char* kColours[] = {"#4e79a7", "#f28e2b", "#59a14f", "#b07aa1"};
    // At least 1, because the slot width divides by it.
    const int32_t levels = std::max(result.target.levels, 1);
    const double height = kTop + 3 * (kPanel + kGap) + 20;
    std::string svg = fmt::format(
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" viewBox=\"0 0 {0} "
        "{1}\" font-family=\"sans-serif\" font-size=\"11\">\n<rect width=\"100%\" height=\"100%\" "
        "fill=\"white\"/>\n<text x=\"{2}\" y=\"24\" font-size=\"15\">Tuned campaign: target "
        "against result, {3} seeds</text>\n",
        kWidth, height, kLeft, result.seeds.size());
    double legend_x = kLeft;
    for (size_t p = 0; p < result.players.size(); ++p) {
        svg += fmt::format(
            "<rect x=\"{}\" y=\"36\" width=\"10\" height=\"10\" fill=\"{}\"/><text x=\"{}\" "
            "y=\"45\">{} (ads {}, retries {})</text>\n",
            legend_x, kColours[p % 4], legend_x + 14, Xml(result.players[p].setup.name),
            Xml(result.players[p].setup.ads), result.players[p].setup.retries);
        legend_x += 220;
    }
    svg += fmt::format(
        "<rect x=\"{}\" y=\"36\" width=\"10\" height=\"10\" fill=\"#2ca02c\" "
        "fill-opacity=\"0.18\"/><text x=\"{}\" y=\"45\">target band</text>\n"
        "<circle cx=\"{}\" cy=\"41\" r=\"4.5\" fill=\"none\" stroke=\"#d62728\" "
        "stroke-width=\"1.5\"/><text x=\"{}\" y=\"45\">not won on some seed</text>\n",
        legend_x, legend_x + 14, legend_x + 110, legend_x + 120);
    // The width of one level's column: 780 pixels over 30 levels gives 26.
    const double slot = (kRight - kLeft) / levels;
    // Pointers to members let one loop draw every panel, reading its spread from a level and its
    // range from a band.
    struct Panel {
        const char* title;
        SpreadFigures LevelSpreadFigures::*figures;
        std::optional<TuneRange> TargetBand::*band;
        bool coins;
    };
    // The tries panel must stay first, since the red ring below is tied to p == 0. The lost share
    // has no panel and appears only in the JSON report.
    const Panel panels[] = {
        {"tries", &LevelSpreadFigures::tries, &TargetBand::tries, false},
        {"battle seconds per try (band: the median's)", &LevelSpreadFigures::battle_seconds,
         &TargetBand::battle_seconds, false},
        {"coins held", &LevelSpreadFigures::coins_held, &TargetBand::coins_held, true}};
    for (int p = 0; p < 3; ++p) {
        const Panel& panel = panels[p];
        const double top = kTop + p * (kPanel + kGap);
        const double bottom = top + kPanel;
        // Starting at 1 keeps the scale above zero when all the figures are 0.
        double most = 1;
        for (const TunedPlayer& player : result.players)
            for (const LevelSpreadFigures& level : player.levels)
                most = std::max(most, (level.*panel.figures).max);
        // A very high band limit may stretch the scale by at most half for each band, so that it
        // does not flatten the results: with results up to 4, a band up to 100 raises the scale to
        // 6. The rest of that band is cut off at the panel's top.
        for (const TargetBand& band : result.target.bands)
            if (band.*panel.band)
                most = std::max(most, std::min((band.*panel.band)->max, most * 1.5));
        const double step = NiceStep(most / 4, true);
        // Rounds up to a whole number of steps, so the top grid line is the panel's edge: with a
        // highest value of 7 and a step of 2 it is 8.
        const double scale_top = step * std::ceil(most / step);
        // SVG's y grows downwards, hence the subtraction from the bottom. The clamp holds values
        // beyond the scale at the panel's edge.
        auto y = [&](double value) {
            return bottom - std::clamp(value / scale_top, 0.0, 1.0) * kPanel;
        };
        svg += fmt::format("<text x=\"{}\" y=\"{}\" font-size=\"12\">{}</text>\n", kLeft, top - 8,
                           Xml(panel.title));
        // The small allowance keeps the top line when adding up fractional steps overshoots
        // slightly.
        for (double v = 0; v <= scale_top + 1e-9; v += step)
            svg += fmt::format(
                "<line x1=\"{0}\" x2=\"{1}\" y1=\"{2:.1f}\" y2=\"{2:.1f}\" stroke=\"#ddd\"/><text "
                "x=\"{3}\" y=\"{4:.1f}\" text-anchor=\"end\">{5}</text>\n",
                kLeft, kRight, y(v), kLeft - 6, y(v) + 4,
                panel.coins ? Abbreviated(v) : fmt::format("{:g}", v));
        for (const TargetBand& band : result.target.bands) {
            if (!(band.*panel.band)) continue;
            const TuneRange& range = *(band.*panel.band);
            // Band levels count from 1 and include both ends: with a slot of 26, levels 3 to 5
            // start at 80 + 2 * 26 = 132 and are 78 wide. The minimum height of 1 keeps a band
            // with equal ends visible.
            svg += fmt::format(
                "<rect x=\"{:.1f}\" y=\"{:.1f}\" width=\"{:.1f}\" height=\"{:.1f}\" "
                "fill=\"#2ca02c\" fill-opacity=\"0.18\"/>\n",
                kLeft + (band.from - 1) * slot, y(range.max), (band.to - band.from + 1) * slot,
                std::max(1.0, y(range.min) - y(range.max)));
        }
        const double players = static_cast<double>(std::max<size_t>(result.players.size(), 1));
        for (size_t q = 0; q < result.players.size(); ++q)
            for (const LevelSpreadFigures& level : result.players[q].levels) {
                // A level past the target's count would land to the right of the panel.
                if (level.level >= levels) continue;
                const SpreadFigures& f = level.*panel.figures;
                // Shares the slot between the players, each bar in the middle of its part: two
                // players stand at 0.25 and 0.75 of it.
                const double x = kLeft + (level.level + (q + 0.5) / players) * slot;
                // When all seeds agree the bar would have no length and not show, so it is made
                // one pixel taller.
                svg += fmt::format(
                    "<line x1=\"{0:.1f}\" x2=\"{0:.1f}\" y1=\"{1:.1f}\" y2=\"{2:.1f}\" "
                    "stroke=\"{3}\" stroke-width=\"2\"/><circle cx=\"{0:.1f}\" cy=\"{4:.1f}\" "
                    "r=\"2.5\" fill=\"{3}\"/>\n",
                    x, y(f.min), y(f.max) - (f.max == f.min ? 1 : 0), kColours[q % 4], y(f.median));
                // A level some seed never won: a red ring on its tries.
                if (p == 0 && level.wins < level.runs)
                    svg += fmt::format(
                        "<circle cx=\"{:.1f}\" cy=\"{:.1f}\" r=\"4.5\" fill=\"none\" "
                        "stroke=\"#d62728\" stroke-width=\"1.5\"/>\n",
                        x, y(f.max));
            }
        svg += fmt::format("<line x1=\"{0}\" x2=\"{1}\" y1=\"{2}\" y2=\"{2}\" stroke=\"#333\"/>\n",
                           kLeft, kRight, bottom);
        // Above 25 levels the labels would crowd, so only 1, 5, 10, 15 and so on are written.
        const int32_t label_every = levels > 25 ? 5 : 1;
        for (int32_t l = 0; l < levels; ++l)
            if ((l + 1) % label_every == 0 || l == 0)
                svg += fmt::format(
                    "<text x=\"{:.1f}\" y=\"{:.1f}\" text-anchor=\"middle\">{}</text>\n",
                    kLeft + (l + 0.5) * slot, bottom + 14, l + 1);
    }
    svg += "</svg>\n";
    return svg;
}

}  // namespace mf
