#include "tools/campaign/campaign_report.h"

#include <sys/resource.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>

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
    for (const LevelRecord& r : levels)
        if (r.passed_over) shown.push_back(static_cast<int64_t>(r.level) + 1);
    return shown;
}

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

std::vector<LevelSpread> Spread(const std::vector<CampaignReport>& runs) {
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
        const size_t mid = tries.size() / 2;
        row.min_tries = tries.front();
        row.max_tries = tries.back();
        row.median_tries = tries.size() % 2 ? tries[mid] : (tries[mid - 1] + tries[mid]) / 2.0;
        spread.push_back(row);
    }
    return spread;
}

namespace {

using Json = nlohmann::ordered_json;

// Seconds to the millisecond: more would be noise in a designer's file. A value that is not
// a number (a fault upstream) is written as 0 so that the file still reads back.
double Round3(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    const double milliseconds = std::round(seconds * 1000);
    return std::isfinite(milliseconds) ? milliseconds / 1000 : seconds;
}

Json LevelObject(const LevelRecord& r) {
    return Json{{"level", r.level},
                {"shown", static_cast<int64_t>(r.level) + 1},
                {"tries", r.tries},
                {"won", r.won},
                {"battle_seconds", Round3(r.battle_seconds)},
                {"coins_earned", r.coins_earned},
                {"coins_held", r.coins_held},
                {"top_animal_tier", r.top_animal_tier},
                {"top_human_tier", r.top_human_tier},
                {"enemy_top_tier", r.enemy_top_tier},
                {"units_bought", r.units_bought},
                {"videos", r.videos},
                {"lacked", r.lacked},
                {"passed_over", r.passed_over}};
}

struct Totals {
    int64_t tries = 0;
    double battle_seconds = 0;
    int64_t coins_earned = 0;
    int64_t units_bought = 0;
    int64_t videos = 0;
};

Totals Sum(const CampaignReport& report) {
    Totals t;
    for (const LevelRecord& r : report.levels) {
        t.tries += r.tries;
        // One record that is not a number leaves the others' sum standing.
        t.battle_seconds += std::isfinite(r.battle_seconds) ? r.battle_seconds : 0;
        t.coins_earned += r.coins_earned;
        t.units_bought += r.units_bought;
        t.videos += r.videos;
    }
    return t;
}

Json ReportObject(const CampaignReport& report) {
    Json levels = Json::array();
    for (const LevelRecord& r : report.levels) levels.push_back(LevelObject(r));
    const Totals t = Sum(report);
    // Game seconds per CPU second, to a tenth: a sanitizer build plays slower than real time.
    const double factor = report.cpu_seconds > 0 ? report.game_seconds / report.cpu_seconds : 0;
    const Json real_time_factor = report.cpu_seconds > 0 && std::isfinite(factor)
                                      ? Json(std::round(factor * 10) / 10)
                                      : Json(nullptr);
    return Json{{"seed", report.seed},
                {"ads", report.ads},
                {"retries", report.retries},
                {"first_level", report.first_level},
                {"gave_up", report.gave_up},
                {"go_on", report.go_on},
                {"passed_over", report.passed_over()},
                {"frames", report.frames},
                {"game_seconds", Round3(report.game_seconds)},
                {"cpu_seconds", Round3(report.cpu_seconds)},
                {"real_time_factor", real_time_factor},
                {"levels_won", report.levels_won()},
                {"levels_won_within_3", report.levels_won_within(3)},
                {"levels", std::move(levels)},
                {"totals",
                 {{"tries", t.tries},
                  {"battle_seconds", Round3(t.battle_seconds)},
                  {"coins_earned", t.coins_earned},
                  {"units_bought", t.units_bought},
                  {"videos", t.videos}}}};
}

// Text the bot wrote may hold any bytes: the file stays valid UTF-8 JSON either way.
std::string Dump(const Json& json) {
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Reads one report object, naming the first key that is missing or of the wrong type by its
// path ("levels[3].tries").
class ReportReader {
public:
    explicit ReportReader(std::string& error) : error_(error) {}

    bool Read(const Json& json, CampaignReport& out) {
        if (!json.is_object()) return Fail("", "a report object");
        return Unsigned(json, "seed", out.seed) && String(json, "ads", out.ads) &&
               Int(json, "retries", out.retries) && Int(json, "first_level", out.first_level) &&
               Bool(json, "gave_up", out.gave_up) && OptionalBool(json, "go_on", out.go_on) &&
               PassedOverShape(json) && Int(json, "frames", out.frames) &&
               Number(json, "game_seconds", out.game_seconds) &&
               Number(json, "cpu_seconds", out.cpu_seconds) && NumberOrNull(json) &&
               Derived(json, "levels_won") && Derived(json, "levels_won_within_3") &&
               Levels(json, out.levels) && TotalsShape(json);
    }

private:
    const Json* Find(const Json& object, const std::string& key, const char* expected) {
        const auto it = object.find(key);
        if (it == object.end()) {
            error_ = fmt::format("missing key \"{}{}\"", prefix_, key);
            return nullptr;
        }
        if (!Is(*it, expected)) {
            Fail(key, expected);
            return nullptr;
        }
        return &*it;
    }

    static bool Is(const Json& value, std::string_view expected) {
        if (expected == "an integer") return value.is_number_integer();
        if (expected == "a non-negative integer") return value.is_number_unsigned();
        if (expected == "a number") return value.is_number();
        if (expected == "a boolean") return value.is_boolean();
        if (expected == "a string") return value.is_string();
        if (expected == "an array") return value.is_array();
        return value.is_object();
    }

    bool Fail(const std::string& key, std::string_view expected) {
        const std::string path = prefix_ + key;
        error_ = path.empty() ? fmt::format("expected {}", expected)
                              : fmt::format("key \"{}\": expected {}", path, expected);
        return false;
    }

    template <typename T>
    bool Int(const Json& object, const std::string& key, T& out) {
        const Json* value = Find(object, key, "an integer");
        if (!value) return false;
        // Past int64 the parser makes an unsigned number; it is out of range either way.
        if (value->is_number_unsigned() &&
            value->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<T>::max()))
            return Fail(key, "an integer in range");
        if (value->is_number_unsigned()) {
            out = static_cast<T>(value->get<uint64_t>());
            return true;
        }
        const int64_t v = value->get<int64_t>();
        if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
            return Fail(key, "an integer in range");
        out = static_cast<T>(v);
        return true;
    }

    bool Unsigned(const Json& object, const std::string& key, uint64_t& out) {
        const Json* value = Find(object, key, "a non-negative integer");
        if (value) out = value->get<uint64_t>();
        return value;
    }

    bool Number(const Json& object, const std::string& key, double& out) {
        const Json* value = Find(object, key, "a number");
        if (value) out = value->get<double>();
        return value;
    }

    bool Bool(const Json& object, const std::string& key, bool& out) {
        const Json* value = Find(object, key, "a boolean");
        if (value) out = value->get<bool>();
        return value;
    }

    bool String(const Json& object, const std::string& key, std::string& out) {
        const Json* value = Find(object, key, "a string");
        if (value) out = value->get<std::string>();
        return value;
    }

    // Keys a report written before the bot could go on lacks: false when absent.
    bool OptionalBool(const Json& object, const std::string& key, bool& out) {
        out = false;
        if (!object.contains(key)) return true;
        return Bool(object, key, out);
    }

    // Derived from the levels' own marks; checked for shape when present.
    bool PassedOverShape(const Json& object) {
        const auto it = object.find("passed_over");
        if (it == object.end()) return true;
        if (!it->is_array()) return Fail("passed_over", "an array");
        for (const Json& level : *it)
            if (!level.is_number_integer()) return Fail("passed_over", "an array of levels");
        return true;
    }

    // Figures the writer derives from the rest: checked for shape, recomputed on use.
    bool Derived(const Json& object, const std::string& key) {
        int64_t ignored = 0;
        return Int(object, key, ignored);
    }

    bool NumberOrNull(const Json& object) {
        const auto it = object.find("real_time_factor");
        if (it == object.end()) return Find(object, "real_time_factor", "a number or null");
        if (it->is_null() || it->is_number()) return true;
        return Fail("real_time_factor", "a number or null");
    }

    bool Levels(const Json& object, std::vector<LevelRecord>& out) {
        const Json* levels = Find(object, "levels", "an array");
        if (!levels) return false;
        std::vector<LevelRecord> records;
        for (size_t i = 0; i < levels->size(); ++i) {
            prefix_ = fmt::format("levels[{}]", i);
            const Json& item = (*levels)[i];
            if (!item.is_object()) return Fail("", "an object");
            prefix_ += ".";
            LevelRecord r;
            // Derived from the level: read for its shape only.
            int32_t shown = 0;
            if (!(Int(item, "level", r.level) && Int(item, "shown", shown) &&
                  Int(item, "tries", r.tries) && Bool(item, "won", r.won) &&
                  Number(item, "battle_seconds", r.battle_seconds) &&
                  Int(item, "coins_earned", r.coins_earned) &&
                  Int(item, "coins_held", r.coins_held) &&
                  Int(item, "top_animal_tier", r.top_animal_tier) &&
                  Int(item, "top_human_tier", r.top_human_tier) &&
                  Int(item, "enemy_top_tier", r.enemy_top_tier) &&
                  Int(item, "units_bought", r.units_bought) && Int(item, "videos", r.videos) &&
                  String(item, "lacked", r.lacked) &&
                  OptionalBool(item, "passed_over", r.passed_over)))
                return false;
            records.push_back(std::move(r));
        }
        prefix_.clear();
        out = std::move(records);
        return true;
    }

    bool TotalsShape(const Json& object) {
        const Json* totals = Find(object, "totals", "an object");
        if (!totals) return false;
        prefix_ = "totals.";
        double seconds = 0;
        const bool ok = Derived(*totals, "tries") && Number(*totals, "battle_seconds", seconds) &&
                        Derived(*totals, "coins_earned") && Derived(*totals, "units_bought") &&
                        Derived(*totals, "videos");
        if (ok) prefix_.clear();
        return ok;
    }

    std::string& error_;
    std::string prefix_;
};

}  // namespace

std::string ReportJson(const CampaignReport& report) {
    return Dump(ReportObject(report));
}

bool ParseReport(const std::string& text, CampaignReport& report, std::string& error) {
    Json json;
    // The parser's own words say where the text went wrong; nothing it throws leaves here.
    try {
        json = Json::parse(text);
    } catch (const Json::exception& e) {
        const std::string_view what = e.what();
        const size_t tag_end = what.find("] ");
        error = "not JSON: " +
                std::string(tag_end == std::string_view::npos ? what : what.substr(tag_end + 2));
        return false;
    }
    CampaignReport parsed;
    ReportReader reader(error);
    if (!reader.Read(json, parsed)) return false;
    report = std::move(parsed);
    return true;
}

std::string RunsJson(const std::vector<CampaignReport>& runs) {
    Json reports = Json::array();
    for (const CampaignReport& run : runs) reports.push_back(ReportObject(run));
    Json spread = Json::array();
    for (const LevelSpread& s : Spread(runs))
        spread.push_back(Json{{"level", s.level},
                              {"shown", static_cast<int64_t>(s.level) + 1},
                              {"runs", s.runs},
                              {"wins", s.wins},
                              {"min_tries", s.min_tries},
                              {"median_tries", s.median_tries},
                              {"max_tries", s.max_tries},
                              {"passed_over", s.passed_over}});
    return Dump(Json{{"runs", std::move(reports)}, {"spread", std::move(spread)}});
}

// What the terminal shows and what the chart says.
namespace {

// The length of the valid UTF-8 sequence at text[i], or 0 for a byte that starts none.
size_t Utf8Length(std::string_view text, size_t i) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = at(i);
    if (c < 0x80) return 1;
    size_t length = c >= 0xC2 && c <= 0xDF   ? 2
                    : c >= 0xE0 && c <= 0xEF ? 3
                    : c >= 0xF0 && c <= 0xF4 ? 4
                                             : 0;
    if (length == 0 || i + length > text.size()) return 0;
    for (size_t k = 1; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF) return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    if ((c == 0xE0 && at(i + 1) < 0xA0) || (c == 0xED && at(i + 1) > 0x9F) ||
        (c == 0xF0 && at(i + 1) < 0x90) || (c == 0xF4 && at(i + 1) > 0x8F))
        return 0;
    return length;
}

// Control characters would move a terminal's cursor or break an XML document.
bool IsControl(unsigned char c) {
    return c < 0x20 || c == 0x7F;
}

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

// Battle seconds as the table and chart show them.
double Seconds(double seconds) {
    return std::isfinite(seconds) ? std::max(seconds, 0.0) : 0;
}

// One row: level, tries, result, battle s, earned, held, top A/H, enemy, bought; 79 columns
// with every figure at its widest plausible size.
template <typename... Cells>
std::string Row(const Cells&... cells) {
    return fmt::format("{:>5} {:>5}  {:<6} {:>9} {:>12} {:>11}  {:>7} {:>6} {:>7}\n", cells...);
}

constexpr int32_t kTriesCounted = 3;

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
    const Totals t = Sum(report);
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

namespace {

// Text and attribute values for XML: markup characters escaped, control characters and bytes
// that are not UTF-8 replaced, so that any text the bot wrote leaves the document well formed.
std::string Xml(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        const size_t length = Utf8Length(text, i);
        const std::string_view one = text.substr(i, std::max<size_t>(length, 1));
        i += one.size();
        const bool non_character = one == "\xEF\xBF\xBE" || one == "\xEF\xBF\xBF";
        if (length == 0 || non_character) {
            out += "\xEF\xBF\xBD";
            continue;
        }
        switch (one[0]) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += IsControl(static_cast<unsigned char>(one[0])) ? " " : one;
        }
    }
    return out;
}

// The smallest step of 1, 2, 2.5 or 5 times a power of ten that is at least raw; whole
// numbers only for coins.
double NiceStep(double raw, bool whole) {
    if (!(raw > 0)) return 1;
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        const double step = m * power;
        if (whole && (step < 1 || std::fmod(step, 1.0) != 0)) continue;
        if (step >= raw * (1 - 1e-9)) return step;
    }
    return 10 * power;
}

// Both axes share their grid lines: the same number of intervals, each with its own step.
struct Axes {
    int intervals = 5;
    double coin_step = 1;
    double second_step = 1;
};

Axes ChooseAxes(double max_coins, double max_seconds) {
    Axes best;
    double best_room = std::numeric_limits<double>::max();
    // The count that leaves the least empty room above the tallest bar and the highest dot.
    for (int intervals : {5, 4, 6}) {
        const Axes axes{intervals, NiceStep(max_coins / intervals, true),
                        NiceStep(max_seconds / intervals, false)};
        const double room = (max_coins > 0 ? axes.coin_step * intervals / max_coins : 1) +
                            (max_seconds > 0 ? axes.second_step * intervals / max_seconds : 1);
        if (room < best_room - 1e-9) {
            best = axes;
            best_room = room;
        }
    }
    return best;
}

// A figure with at most two decimals, trailing zeros dropped.
std::string Short(double value) {
    std::string text = fmt::format("{:.2f}", value);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

// Coins as a designer reads them on an axis: 950, 12K, 3.4M, 1.25B.
std::string Abbreviated(double coins) {
    constexpr std::pair<double, const char*> kUnits[] = {{1e9, "B"}, {1e6, "M"}, {1e3, "K"}};
    for (const auto& [unit, suffix] : kUnits)
        if (coins >= unit) return Short(coins / unit) + suffix;
    return Short(coins);
}

// The canvas: the plot sits inside these edges, the title above it, the level labels and the
// marks of lost levels below it.
constexpr double kWidth = 900, kHeight = 440;
constexpr double kLeft = 70, kRight = 830, kTop = 86, kBottom = 370;
// The legend has a row of its own: a seed of twenty digits makes the line above it long.
constexpr double kLegendY = 66;
constexpr const char* kWonColour = "#4e79a7";
constexpr const char* kLostColour = "#d62728";
constexpr const char* kLineColour = "#f28e2b";
constexpr const char* kTitle = "Campaign: coins held and battle time per level";

std::string Coord(double value) {
    return Short(value);
}

// Every how many levels a label stands: enough room for three digits between two labels.
int32_t LabelStep(double slot) {
    for (int32_t step = 1;; step *= 10)
        for (int32_t m : {1, 2, 5})
            if (slot * step * m >= 36 || step * m >= 1000000) return step * m;
}

class Chart {
public:
    explicit Chart(const CampaignReport& report) : report_(report) {
        double max_coins = 0, max_seconds = 0;
        for (const LevelRecord& r : report.levels) {
            max_coins = std::max(max_coins, static_cast<double>(r.coins_held));
            max_seconds = std::max(max_seconds, Seconds(r.battle_seconds));
        }
        axes_ = ChooseAxes(max_coins, max_seconds);
        slot_ = (kRight - kLeft) / static_cast<double>(std::max<size_t>(report.levels.size(), 1));
    }

    std::string Draw() {
        out_ += fmt::format(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"{0}\" height=\"{1}\" "
            "viewBox=\"0 0 {0} {1}\" font-family=\"sans-serif\" font-size=\"12\">\n"
            "<title>{2}</title>\n"
            "<rect width=\"{0}\" height=\"{1}\" fill=\"#ffffff\"/>\n",
            kWidth, kHeight, kTitle);
        Heading();
        Grid();
        Bars();
        Line();
        LevelAxis();
        if (report_.levels.empty())
            Text((kLeft + kRight) / 2, (kTop + kBottom) / 2, "no levels played",
                 "text-anchor=\"middle\" fill=\"#888888\" font-size=\"14\"");
        out_ += "</svg>\n";
        return std::move(out_);
    }

private:
    void Text(double x, double y, std::string_view text, std::string_view attributes) {
        out_ += fmt::format("<text x=\"{}\" y=\"{}\" {}>{}</text>\n", Coord(x), Coord(y),
                            attributes, Xml(text));
    }

    void Heading() {
        Text(kLeft, 28, kTitle, "font-size=\"18\" font-weight=\"bold\" fill=\"#222222\"");
        Text(kLeft, 48,
             fmt::format("seed {}, ads {}: {} of {} levels won, {} within {} tries{}", report_.seed,
                         report_.ads, report_.levels_won(), report_.levels.size(),
                         report_.levels_won_within(kTriesCounted), kTriesCounted, PassedOverNote()),
             "fill=\"#666666\"");
        struct Entry {
            double x;
            const char* colour;
            const char* text;
            bool line;
        };
        const Entry entries[] = {{480, kWonColour, "coins held, won", false},
                                 {600, kLostColour, "coins held, lost", false},
                                 {725, kLineColour, "battle seconds", true}};
        out_ += "<g class=\"legend\">\n";
        for (const Entry& e : entries) {
            if (e.line)
                out_ += fmt::format(
                    "<line x1=\"{0}\" y1=\"{3}\" x2=\"{1}\" y2=\"{3}\" stroke=\"{2}\" "
                    "stroke-width=\"2\"/><circle cx=\"{4}\" cy=\"{3}\" r=\"3\" fill=\"{2}\"/>\n",
                    Coord(e.x - 2), Coord(e.x + 16), e.colour, Coord(kLegendY - 4), Coord(e.x + 7));
            else
                out_ += fmt::format(
                    "<rect class=\"swatch\" x=\"{}\" y=\"{}\" width=\"12\" height=\"12\" "
                    "fill=\"{}\"/>\n",
                    Coord(e.x), Coord(kLegendY - 10), e.colour);
            Text(e.x + 20, kLegendY, e.text, "fill=\"#333333\"");
        }
        out_ += "</g>\n";
    }

    std::string PassedOverNote() const {
        const size_t passed = report_.passed_over().size();
        return passed == 0 ? std::string() : fmt::format(", {} lost and passed over", passed);
    }

    double Y(double fraction) const { return kBottom - fraction * (kBottom - kTop); }
    double X(size_t index) const { return kLeft + (static_cast<double>(index) + 0.5) * slot_; }

    void Grid() {
        out_ += "<g class=\"grid\">\n";
        for (int i = 0; i <= axes_.intervals; ++i) {
            const double y = Y(static_cast<double>(i) / axes_.intervals);
            out_ +=
                fmt::format("<line x1=\"{0}\" y1=\"{2}\" x2=\"{1}\" y2=\"{2}\" stroke=\"{3}\"/>\n",
                            Coord(kLeft), Coord(kRight), Coord(y), i == 0 ? "#444444" : "#e6e6e6");
            Text(kLeft - 8, y + 4, Abbreviated(i * axes_.coin_step),
                 fmt::format("text-anchor=\"end\" fill=\"{}\"", kWonColour));
            Text(kRight + 8, y + 4, Short(i * axes_.second_step),
                 fmt::format("fill=\"{}\"", kLineColour));
        }
        out_ += fmt::format(
            "<line x1=\"{0}\" y1=\"{2}\" x2=\"{0}\" y2=\"{3}\" stroke=\"#444444\"/>\n"
            "<line x1=\"{1}\" y1=\"{2}\" x2=\"{1}\" y2=\"{3}\" stroke=\"#444444\"/>\n",
            Coord(kLeft), Coord(kRight), Coord(kTop), Coord(kBottom));
        const double middle = (kTop + kBottom) / 2;
        Text(0, 0, "coins held",
             fmt::format("transform=\"translate(22 {}) rotate(-90)\" text-anchor=\"middle\" "
                         "fill=\"{}\" font-size=\"13\"",
                         Coord(middle), kWonColour));
        Text(0, 0, "battle seconds",
             fmt::format("transform=\"translate(882 {}) rotate(90)\" text-anchor=\"middle\" "
                         "fill=\"{}\" font-size=\"13\"",
                         Coord(middle), kLineColour));
        out_ += "</g>\n";
    }

    void Bars() {
        const double coin_top = axes_.coin_step * axes_.intervals;
        const double width = std::min(slot_ * 0.7, 48.0);
        out_ += "<g class=\"bars\">\n";
        for (size_t i = 0; i < report_.levels.size(); ++i) {
            const LevelRecord& r = report_.levels[i];
            const double height =
                std::max(0.0, static_cast<double>(r.coins_held)) / coin_top * (kBottom - kTop);
            out_ += fmt::format(
                "<rect class=\"bar {}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" "
                "fill=\"{}\"><title>{}</title></rect>\n",
                r.won ? "won" : "lost", Coord(X(i) - width / 2), Coord(kBottom - height),
                Coord(width), Coord(height), r.won ? kWonColour : kLostColour, Xml(Tooltip(r)));
        }
        out_ += "</g>\n";
    }

    static std::string Tooltip(const LevelRecord& r) {
        std::string text =
            fmt::format("level {}: {} after {} {}, {} coins held, {} earned, {:.1f} s of battle",
                        static_cast<int64_t>(r.level) + 1, r.won ? "won" : "lost", r.tries,
                        r.tries == 1 ? "try" : "tries", r.coins_held, r.coins_earned,
                        Seconds(r.battle_seconds));
        if (r.passed_over) text += "; passed over";
        if (!r.won && !r.lacked.empty()) text += "; lacked " + r.lacked;
        return text;
    }

    void Line() {
        if (report_.levels.empty()) return;
        const double second_top = axes_.second_step * axes_.intervals;
        std::string points;
        for (size_t i = 0; i < report_.levels.size(); ++i)
            points += fmt::format("{}{},{}", i ? " " : "", Coord(X(i)),
                                  Coord(Y(Seconds(report_.levels[i].battle_seconds) / second_top)));
        out_ += "<g class=\"seconds\">\n";
        if (report_.levels.size() > 1)
            out_ += fmt::format(
                "<polyline points=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"2\" "
                "stroke-linejoin=\"round\"/>\n",
                points, kLineColour);
        const double radius = slot_ < 10 ? 2 : 3.5;
        for (size_t i = 0; i < report_.levels.size(); ++i)
            out_ += fmt::format(
                "<circle class=\"dot\" cx=\"{}\" cy=\"{}\" r=\"{}\" fill=\"{}\" "
                "stroke=\"#ffffff\" stroke-width=\"1\"/>\n",
                Coord(X(i)), Coord(Y(Seconds(report_.levels[i].battle_seconds) / second_top)),
                Coord(radius), kLineColour);
        out_ += "</g>\n";
    }

    void LevelAxis() {
        const int32_t step = LabelStep(slot_);
        out_ += "<g class=\"levels\">\n";
        for (size_t i = 0; i < report_.levels.size(); ++i) {
            const LevelRecord& r = report_.levels[i];
            const int64_t shown = static_cast<int64_t>(r.level) + 1;
            // The first level is always labelled; the next label keeps its distance.
            const bool labelled =
                i == 0 || (shown % step == 0 && static_cast<int64_t>(i) * 2 >= step);
            out_ += fmt::format(
                "<line x1=\"{0}\" y1=\"{1}\" x2=\"{0}\" y2=\"{2}\" stroke=\"#444444\"/>\n",
                Coord(X(i)), Coord(kBottom), Coord(kBottom + (labelled ? 5 : 3)));
            if (labelled)
                Text(X(i), kBottom + 18, std::to_string(shown),
                     "text-anchor=\"middle\" fill=\"#333333\"");
            if (!r.won)
                out_ += fmt::format(
                    "<path class=\"lost-mark\" d=\"M{} {} l8 8 m0 -8 l-8 8\" fill=\"none\" "
                    "stroke=\"{}\" "
                    "stroke-width=\"2\"/>\n",
                    Coord(X(i) - 4), Coord(kBottom + 26), kLostColour);
            // The bot went on: an arrow to the next level under the cross.
            if (r.passed_over)
                out_ += fmt::format(
                    "<path class=\"passed-mark\" d=\"M{} {} l4 3 l-4 3\" fill=\"none\" "
                    "stroke=\"{}\" stroke-width=\"1.5\"/>\n",
                    Coord(X(i) - 2), Coord(kBottom + 38), kLostColour);
        }
        Text((kLeft + kRight) / 2, kHeight - 12, "level",
             "text-anchor=\"middle\" fill=\"#333333\" font-size=\"13\"");
        out_ += "</g>\n";
    }

    const CampaignReport& report_;
    Axes axes_;
    double slot_ = 1;
    std::string out_;
};

}  // namespace

std::string ReportChart(const CampaignReport& report) {
    return Chart(report).Draw();
}

}  // namespace mf
