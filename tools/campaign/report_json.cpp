/*
 * Writes campaign reports as JSON and reads a single one back. On the way out, ReportObject and
 * LevelObject build the tree and Dump turns it into text. On the way in, ParseReport parses the
 * text and hands the tree to a ReportReader, which checks keys one after the other and stops at
 * the first that fails. Keys derived from other fields are written for people and tools, but the
 * reader checks only their shape and drops the values. The key names on both sides must therefore
 * stay in step.
 */
#include "tools/campaign/report_json.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

namespace mf {

namespace {

using Json = nlohmann::ordered_json;

// Seconds to the millisecond: more would be noise in a designer's file. A value that is not
// a number (a fault upstream) is written as 0 so that the file still reads back.
double Round3(double seconds) {
    if (!std::isfinite(seconds)) return 0;
    // 1.23456 becomes 1234.56, then 1235, then 1.235.
    const double milliseconds = std::round(seconds * 1000);
    // A finite but huge value can overflow when multiplied by 1000; it is then kept unrounded, so
    // no infinity reaches the file.
    return std::isfinite(milliseconds) ? milliseconds / 1000 : seconds;
}

// The ordered JSON type keeps keys as inserted, so this list is also the order in the file. A key
// added here needs an Optional reader if reports without it are still to load.
Json LevelObject(const LevelRecord& r) {
    return Json{{"level", r.level},
                {"shown", static_cast<int64_t>(r.level) + 1},
                {"tries", r.tries},
                {"won", r.won},
                {"battle_seconds", Round3(r.battle_seconds)},
                {"longest_battle_seconds", Round3(r.longest_battle_seconds)},
                {"coins_earned", r.coins_earned},
                {"coins_bonus", r.coins_bonus},
                {"coins_held", r.coins_held},
                {"top_animal_tier", r.top_animal_tier},
                {"top_human_tier", r.top_human_tier},
                {"enemy_top_tier", r.enemy_top_tier},
                {"units_bought", r.units_bought},
                {"top_price", r.top_price},
                {"videos", r.videos},
                {"lacked", r.lacked},
                {"passed_over", r.passed_over}};
}

Json ReportObject(const CampaignReport& report) {
    Json levels = Json::array();
    for (const LevelRecord& r : report.levels) levels.push_back(LevelObject(r));
    const CampaignReport::Totals t = report.totals();
    // Game seconds per CPU second, to a tenth: a sanitizer build plays slower than real time.
    const double factor = report.cpu_seconds > 0 ? report.game_seconds / report.cpu_seconds : 0;
    // 90 game seconds over 7 CPU seconds give 12.857, written as 12.9. Without a usable CPU time
    // the value is null, which tells "not measured" apart from a factor of 0. The reader accepts
    // both forms.
    const Json real_time_factor = report.cpu_seconds > 0 && std::isfinite(factor)
                                      ? Json(std::round(factor * 10) / 10)
                                      : Json(nullptr);
    // The library takes a braced list as an object when each element is a pair that starts with a
    // string; this is also how the nested totals become an object and not an array.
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
    // Indents by two and leaves non-ASCII characters unescaped. The replace handler matters: with
    // the default one, a byte that is not UTF-8 would make dump throw.
    return json.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

// Reads one report object, naming the first key that is missing or of the wrong type by its
// path ("levels[3].tries").
class ReportReader {
public:
    // The message goes straight into the caller's string, which must outlive the reader. It is
    // written only on failure.
    explicit ReportReader(std::string& error) : error_(error) {}

    bool Read(const Json& json, CampaignReport& out) {
        if (!json.is_object()) return Fail("", "a report object");
        // The chain stops at the first failure, so the error names the first bad key in this
        // order. Fields read before it have already been stored in `out`; the caller must pass an
        // object it can throw away. Levels and TotalsShape change prefix_ and restore it only on
        // success, which is enough because nothing is read after a failure.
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
    // Returns a pointer into the parsed tree, valid as long as that tree is, or null with the
    // error set. `expected` serves both as the type to test and as the wording of the message.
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
        // True for unsigned values as well as signed ones, so Int has to deal with both. A number
        // written as 5.0 is a float and is refused.
        if (expected == "an integer") return value.is_number_integer();
        if (expected == "a non-negative integer") return value.is_number_unsigned();
        if (expected == "a number") return value.is_number();
        if (expected == "a boolean") return value.is_boolean();
        if (expected == "a string") return value.is_string();
        if (expected == "an array") return value.is_array();
        // A phrase not listed above is tested as an object, so a new kind of value needs its own
        // line here.
        return value.is_object();
    }

    bool Fail(const std::string& key, std::string_view expected) {
        // Prefix "levels[3]." and key "tries" give "levels[3].tries". At the root both parts are
        // empty and the message leaves the key out.
        const std::string path = prefix_ + key;
        error_ = path.empty() ? fmt::format("expected {}", expected)
                              : fmt::format("key \"{}\": expected {}", path, expected);
        return false;
    }

    // Reads an integer into a field of any signed width and refuses what does not fit instead of
    // cutting it off. For an int32_t field, 3000000000 is above 2147483647 and fails. `out`
    // changes only on success.
    template <typename T>
    bool Int(const Json& object, const std::string& key, T& out) {
        // The type test comes first; the two range tests below are split by how the parser stored
        // the number.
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
        // The parser stores non-negative integers as unsigned, so what arrives here from parsed
        // text is negative. Reading the larger unsigned values this way would wrap:
        // 18446744073709551615 would turn into -1 and pass.
        const int64_t v = value->get<int64_t>();
        if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
            return Fail(key, "an integer in range");
        out = static_cast<T>(v);
        return true;
    }

    // Separate from Int because a seed may use the full 64 bits, beyond what int64_t holds. A
    // negative number fails the type test.
    bool Unsigned(const Json& object, const std::string& key, uint64_t& out) {
        const Json* value = Find(object, key, "a non-negative integer");
        if (value) out = value->get<uint64_t>();
        return value;
    }

    bool Number(const Json& object, const std::string& key, double& out) {
        // Integers pass too, so a hand-edited 12 reads as well as 12.0.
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
    // Keys added to the report later: a report written before them still reads.
    bool OptionalNumber(const Json& object, const std::string& key, double& out) {
        // Set first, so an absent key leaves a defined value. A key that is present but has the
        // wrong type still fails the whole report.
        out = 0;
        if (!object.contains(key)) return true;
        return Number(object, key, out);
    }
    template <typename T>
    bool OptionalInt(const Json& object, const std::string& key, T& out) {
        out = 0;
        if (!object.contains(key)) return true;
        return Int(object, key, out);
    }

    bool OptionalBool(const Json& object, const std::string& key, bool& out) {
        out = false;
        // Absence is the only thing forgiven here, as with the other optional readers.
        if (!object.contains(key)) return true;
        return Bool(object, key, out);
    }

    // Derived from the levels' own marks; checked for shape when present.
    bool PassedOverShape(const Json& object) {
        const auto it = object.find("passed_over");
        if (it == object.end()) return true;
        // Each entry must be an integer, but the values are dropped: CampaignReport::passed_over()
        // builds the list again from the level records.
        if (!it->is_array()) return Fail("passed_over", "an array");
        for (const Json& level : *it)
            if (!level.is_number_integer()) return Fail("passed_over", "an array of levels");
        return true;
    }

    // Figures the writer derives from the rest: checked for shape, recomputed on use.
    bool Derived(const Json& object, const std::string& key) {
        // Read as 64 bits, because the totals are summed in that width and can exceed an int32_t.
        int64_t ignored = 0;
        return Int(object, key, ignored);
    }

    bool NumberOrNull(const Json& object) {
        const auto it = object.find("real_time_factor");
        // Only reached when the key is missing, so Find always returns null here, which becomes
        // false; it is called for its "missing key" message.
        if (it == object.end()) return Find(object, "real_time_factor", "a number or null");
        if (it->is_null() || it->is_number()) return true;
        return Fail("real_time_factor", "a number or null");
    }

    bool Levels(const Json& object, std::vector<LevelRecord>& out) {
        const Json* levels = Find(object, "levels", "an array");
        if (!levels) return false;
        // Collected on the side and moved into `out` at the end, so a bad level leaves the
        // caller's list as it was.
        std::vector<LevelRecord> records;
        for (size_t i = 0; i < levels->size(); ++i) {
            // Set without the dot first, so that an entry that is no object is reported as
            // "levels[3]"; the dot is added once keys inside it are read.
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
                  OptionalInt(item, "coins_bonus", r.coins_bonus) &&
                  Int(item, "coins_held", r.coins_held) &&
                  Int(item, "top_animal_tier", r.top_animal_tier) &&
                  Int(item, "top_human_tier", r.top_human_tier) &&
                  Int(item, "enemy_top_tier", r.enemy_top_tier) &&
                  OptionalNumber(item, "longest_battle_seconds", r.longest_battle_seconds) &&
                  Int(item, "units_bought", r.units_bought) &&
                  OptionalInt(item, "top_price", r.top_price) && Int(item, "videos", r.videos) &&
                  String(item, "lacked", r.lacked) &&
                  OptionalBool(item, "passed_over", r.passed_over)))
                return false;
            records.push_back(std::move(r));
        }
        // Otherwise the totals read next would be reported under the last level's path, such as
        // "levels[2].totals".
        prefix_.clear();
        out = std::move(records);
        return true;
    }

    bool TotalsShape(const Json& object) {
        const Json* totals = Find(object, "totals", "an object");
        if (!totals) return false;
        prefix_ = "totals.";
        // Only a place for Number to write to; the sum is not kept, since totals() computes it
        // from the levels.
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
        // The parser throws on malformed text, and the handler below turns that into an error
        // string.
        json = Json::parse(text);
    } catch (const Json::exception& e) {
        const std::string_view what = e.what();
        // The library's messages open with a bracketed tag such as
        // "[json.exception.parse_error.101] ". The text after the first "] " is kept, or the whole
        // message if there is no tag.
        const size_t tag_end = what.find("] ");
        error = "not JSON: " +
                std::string(tag_end == std::string_view::npos ? what : what.substr(tag_end + 2));
        return false;
    }
    // Read into a fresh object, so `report` stays as it was when any key fails and otherwise
    // changes as a whole.
    CampaignReport parsed;
    ReportReader reader(error);
    if (!reader.Read(json, parsed)) return false;
    report = std::move(parsed);
    return true;
}

// Writes the full report of each run, followed by one row per level across them, in ascending
// level order. ParseReport does not take this text back: its root has no "seed" key, the first one
// the reader asks for.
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
    // Both arrays are moved into the root object, which spares copying the whole tree.
    return Dump(Json{{"runs", std::move(reports)}, {"spread", std::move(spread)}});
}

}  // namespace mf
