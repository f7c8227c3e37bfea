#include "tools/campaign/report_table.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "tools/campaign/report_text.h"

namespace mf {
using report_text::IsControl;
using report_text::kTriesCounted;
using report_text::Seconds;

namespace {

// Text for the terminal: control characters become spaces.
std::string Printable(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (IsControl(static_cast<unsigned char>(c))) c = ' ';
    return out;
}

// Columns a text takes, one per character.
size_t Columns(std::string_view text) {
    return static_cast<size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    }));
}

// The text split at spaces into lines of at most width columns; a longer word stands alone.
std::vector<std::string> Wrap(std::string_view text, size_t width) {
    std::vector<std::string> lines(1);
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view word = text.substr(start, end - start);
        start = end + 1;
        if (word.empty()) continue;
        std::string& line = lines.back();
        if (!line.empty() && Columns(line) + 1 + Columns(word) > width)
            lines.emplace_back(word);
        else
            line += (line.empty() ? "" : " ") + std::string(word);
    }
    return lines;
}

std::string Tier(int32_t tier) {
    return tier > 0 ? fmt::format("e{}", tier) : "-";
}

// One row: level, tries, result, battle s, earned, held, top A/H, enemy, bought; 79 columns
// with every figure at its widest plausible size.
template <typename... Cells>
std::string Row(const Cells&... cells) {
    return fmt::format("{:>5} {:>5}  {:<6} {:>9} {:>12} {:>11}  {:>7} {:>6} {:>7}\n", cells...);
}

}  // namespace

std::string ReportTable(const CampaignReport& report) {
    std::string out = fmt::format("seed {}, ads {}, retries {}, from level {}\n", report.seed,
                                  Printable(report.ads), report.retries,
                                  static_cast<int64_t>(report.first_level) + 1);
    // With videos taken, the last column is the units bought / the videos watched.
    const bool videos = report.ads == "watch";
    auto bought = [videos](int64_t units, int64_t watched) {
        return videos ? fmt::format("{}/{}", units, watched) : fmt::format("{}", units);
    };
    out += Row("level", "tries", "result", "battle s", "earned", "held", "top A/H", "enemy",
               videos ? "buy/vid" : "bought");
    for (const LevelRecord& r : report.levels) {
        out += Row(static_cast<int64_t>(r.level) + 1, r.tries, r.won ? "won" : "LOST",
                   fmt::format("{:.1f}", Seconds(r.battle_seconds)), r.coins_earned, r.coins_held,
                   Tier(r.top_animal_tier) + "/" + Tier(r.top_human_tier), Tier(r.enemy_top_tier),
                   bought(r.units_bought, r.videos));
        // A level passed over was lost all the same; the line says the bot went on.
        if (r.passed_over)
            out += fmt::format("      lost, passed over: level {} played next\n",
                               static_cast<int64_t>(r.level) + 2);
        if (r.won || r.lacked.empty()) continue;
        // Wrapped under the row, past the level and tries columns.
        const std::vector<std::string> lines = Wrap(Printable(r.lacked), 79 - 14);
        for (size_t i = 0; i < lines.size(); ++i)
            out += fmt::format("      {:<8}{}\n", i == 0 ? "lacked:" : "", lines[i]);
    }
    const CampaignReport::Totals t = report.totals();
    // The held column of the totals is the balance the campaign ended with.
    out += Row("total", t.tries, "", fmt::format("{:.1f}", Seconds(t.battle_seconds)),
               t.coins_earned, report.levels.empty() ? 0 : report.levels.back().coins_held, "", "",
               bought(t.units_bought, t.videos));
    out +=
        fmt::format("won {} of {} levels, {} within {} tries\n", report.levels_won(),
                    report.levels.size(), report.levels_won_within(kTriesCounted), kTriesCounted);
    if (const std::vector<int64_t> passed = report.passed_over(); !passed.empty()) {
        // A long list wraps under its heading, as a lacked line does.
        std::string list;
        for (size_t i = 0; i < passed.size(); ++i)
            list += fmt::format("{}{}", i ? ", " : "", passed[i]);
        const std::vector<std::string> lines = Wrap(list, 79 - 18);
        for (size_t i = 0; i < lines.size(); ++i)
            out += fmt::format("{:<18}{}\n", i == 0 ? "passed over:" : "", lines[i]);
    }
    if (report.gave_up && !report.levels.empty() && !report.levels.back().won)
        out += fmt::format("gave up on level {} after {} tries\n",
                           static_cast<int64_t>(report.levels.back().level) + 1,
                           report.levels.back().tries);
    if (report.frames > 0) {
        out += fmt::format("{} frames, {:.1f} game s in {:.3f} CPU s", report.frames,
                           Seconds(report.game_seconds), Seconds(report.cpu_seconds));
        if (report.cpu_seconds > 0)
            out += fmt::format(": {:.0f} x real time",
                               Seconds(report.game_seconds) / report.cpu_seconds);
        out += "\n";
    }
    return out;
}

std::string SpreadTable(const std::vector<LevelSpread>& spread) {
    // The runs that lost a level and went on get a column once any did.
    const bool passed = std::any_of(spread.begin(), spread.end(),
                                    [](const LevelSpread& s) { return s.passed_over > 0; });
    std::string out = fmt::format("{:>5}  {:>4}  {:>4}  {:>9}  {:>6}  {:>9}", "level", "runs",
                                  "wins", "min tries", "median", "max tries");
    out += passed ? fmt::format("  {:>11}\n", "passed over") : "\n";
    for (const LevelSpread& s : spread) {
        out += fmt::format("{:>5}  {:>4}  {:>4}  {:>9}  {:>6.1f}  {:>9}",
                           static_cast<int64_t>(s.level) + 1, s.runs, s.wins, s.min_tries,
                           s.median_tries, s.max_tries);
        out += passed ? fmt::format("  {:>11}\n", s.passed_over) : "\n";
    }
    return out;
}

}  // namespace mf
