/*
 * Turns the text of stats.json and levels.json into the in-memory tables and stops at the first
 * bad value. ParseObject makes a JSON tree of the text, then the row readers walk it through a
 * Checker, which holds the file name and one error message. The checks return false or null on
 * failure, so callers chain them with || and && and copy the message out once at the end. Load
 * handles the stats before the levels and links the two tables after both have succeeded. A failed
 * load can leave the output tables partly filled, so the returned bool decides whether they may be
 * used.
 */
#include "data/content_loader.h"

#include <limits>
#include <utility>

#include "platform/files.h"
#include "platform/format.h"
#include "platform/json_value.h"

namespace mf {
namespace {

// Walks one parsed file and keeps the first problem found, worded with its path.
class Checker {
public:
    explicit Checker(std::string_view file) : file_(file) {}

    const std::string& error() const { return error_; }

    // Returns false in all cases, so a check can record its problem and fail in one statement. A
    // later call does not replace the first message.
    bool Fail(std::string_view path, std::string_view problem) {
        if (error_.empty()) error_ = Format("{}: {}: {}", file_, path, problem);
        return false;
    }

    const JsonValue* Member(const JsonValue& object, std::string_view name,
                            const std::string& path) {
        // The comma operator records the problem and then yields nullptr, because this function
        // returns a pointer while Fail returns a bool.
        if (!object.is_object()) return Fail(path, Shown(object) + " is not an object"), nullptr;
        const JsonValue* found = object.Find(name);
        if (found == nullptr) Fail(Join(path, name), "missing");
        return found;
    }

    const JsonValue* List(const JsonValue& object, std::string_view name, const std::string& path) {
        const JsonValue* found = Member(object, name, path);
        if (found != nullptr && !found->is_array()) {
            Fail(Join(path, name), Shown(*found) + " is not a list");
            return nullptr;
        }
        return found;
    }

    // Both bounds are inclusive, and `out` is written only on success. The comparison is made in
    // 64 bits before the cast, so 4294967297 is reported as out of range instead of wrapping to 1.
    bool Int(const JsonValue& object, std::string_view name, const std::string& path, int64_t low,
             int64_t high, int32_t& out) {
        const JsonValue* found = Member(object, name, path);
        if (found == nullptr) return false;
        if (!found->is_integer())
            return Fail(Join(path, name), Shown(*found) + " is not an integer");
        int64_t value = found->integer_value();
        if (value < low || value > high) {
            return Fail(Join(path, name), Format("{} is outside {}..{}", value, low, high));
        }
        out = static_cast<int32_t>(value);
        return true;
    }

    bool Text(const JsonValue& object, std::string_view name, const std::string& path,
              std::string& out) {
        const JsonValue* found = Member(object, name, path);
        if (found == nullptr) return false;
        if (!found->is_string()) return Fail(Join(path, name), Shown(*found) + " is not a string");
        out = found->string_value();
        return true;
    }

    // Both bounds are inclusive. Equal bounds mean an exact size and get the shorter wording: ten
    // stat rows give "10 rows, expected 11".
    bool Count(const JsonValue& list, const std::string& path, std::string_view what,
               std::size_t low, std::size_t high) {
        std::size_t size = list.items().size();
        if (size >= low && size <= high) return true;
        if (low == high) return Fail(path, Format("{} {}, expected {}", size, what, low));
        return Fail(path, Format("{} {}, expected {}..{}", size, what, low, high));
    }

    // The root has an empty path, so a top-level member is shown as "levels" and not ".levels".
    static std::string Join(const std::string& path, std::string_view name) {
        return path.empty() ? std::string(name) : Format("{}.{}", path, name);
    }
    static std::string Index(std::string_view path, std::size_t i) {
        return Format("{}[{}]", path, i);
    }

private:
    // Keeps a message short when the bad value is a large list or object: a dump of 41 characters
    // is cut to 37 plus three dots, which makes 40 again.
    static std::string Shown(const JsonValue& value) {
        std::string text = value.Dump();
        return text.size() <= 40 ? text : text.substr(0, 37) + "...";
    }

    std::string_view file_;
    std::string error_;
};

// Words the top-level value for ParseObject's message. Object leaves the switch and shares the
// final return, so every path ends with a text.
std::string_view KindName(const JsonValue& value) {
    switch (value.kind()) {
        case JsonValue::Kind::Array:
            return "a list";
        case JsonValue::Kind::String:
            return "a string";
        case JsonValue::Kind::Integer:
        case JsonValue::Kind::Float:
            return "a number";
        case JsonValue::Kind::Bool:
            return value.bool_value() ? "true" : "false";
        case JsonValue::Kind::Null:
            return "null";
        case JsonValue::Kind::Object:
            break;
    }
    return "an object";
}

}  // namespace

// `root` is assigned only after the text has parsed and proved to be an object; on failure it
// keeps what it held.
bool ContentLoader::ParseObject(std::string_view text, std::string_view file, JsonValue& root,
                                std::string& error) {
    // A repeated key is refused: one of its values would be dropped without a word.
    JsonParseResult parsed = JsonValue::Parse(text, JsonRepeatedKeys::Refuse);
    if (!parsed.ok) {
        // A number beyond a double or a document nested too deep is well-formed text: only
        // a syntax error is called invalid.
        const bool syntax = parsed.error.starts_with("syntax error");
        error = Format("{}: {}{}", file, syntax ? "not valid JSON: " : "", parsed.error);
        return false;
    }
    if (!parsed.value.is_object()) {
        // The doubled braces are the format string's escape and print as {...}.
        error = Format("{}: the file must hold a JSON object {{...}}, not {}", file,
                       KindName(parsed.value));
        return false;
    }
    root = std::move(parsed.value);
    return true;
}

namespace {

constexpr int64_t kIntMax = std::numeric_limits<int32_t>::max();

// Demands exactly kEvolutionCount rows, because a row's index is its tier value: a missing row
// would shift the tiers after it. The old rows are cleared once the count is right, so loading
// twice replaces the rows instead of appending to them.
bool ReadRows(Checker& check, const JsonValue& root, std::string_view name,
              std::vector<dic_item>& rows) {
    const JsonValue* list = check.List(root, name, "");
    if (list == nullptr ||
        !check.Count(*list, std::string(name), "rows", kEvolutionCount, kEvolutionCount)) {
        return false;
    }
    rows.clear();
    for (std::size_t i = 0; i < list->items().size(); ++i) {
        std::string path = Checker::Index(name, i);
        dic_item row;
        // A unit with no hit points or no damage would make a battle that never ends.
        if (!check.Int(list->items()[i], "damage", path, 1, kIntMax, row.damage) ||
            !check.Int(list->items()[i], "hp", path, 1, kIntMax, row.hp)) {
            return false;
        }
        rows.push_back(row);
    }
    return true;
}

// Appends to out.enemies without clearing it, so the caller passes a fresh level. The order of the
// list is kept, since it decides which field slot an enemy takes.
bool ReadEnemies(Checker& check, const JsonValue& level_json, const std::string& path, level& out) {
    const JsonValue* list = check.List(level_json, "enemies", path);
    std::string list_path = Checker::Join(path, "enemies");
    if (list == nullptr || !check.Count(*list, list_path, "enemies", 1, kEnemySlotCount)) {
        return false;
    }
    for (std::size_t i = 0; i < list->items().size(); ++i) {
        std::string enemy_path = Checker::Index(list_path, i);
        int32_t kind = 0;
        int32_t tier = 0;
        // The ranges 0..1 for the kind and 0..10 for the tier make sure that the casts below give
        // named enumerators.
        if (!check.Int(list->items()[i], "animal_type", enemy_path, 0, kAnimalTypeCount - 1,
                       kind) ||
            !check.Int(list->items()[i], "evolution", enemy_path, 0, kEvolutionCount - 1, tier)) {
            return false;
        }
        out.enemies.push_back(enemy_data{.animal_type = static_cast<animal_type>(kind),
                                         .evolution = static_cast<evolution>(tier)});
    }
    return true;
}

}  // namespace

bool ContentLoader::ReadFile(std::string_view path, std::string& text, std::string& error) {
    files::ReadResult read = files::ReadWhole(path, files::kContentFile, text);
    if (!read.ok) error = std::move(read.error);
    return read.ok;
}

// The animal list is read first, so when both lists are wrong the message is about that one.
bool ContentLoader::ParseStats(std::string_view text, std::string_view file, AnimalLevelData& stats,
                               std::string& error) {
    JsonValue root;
    if (!ParseObject(text, file, root, error)) return false;
    Checker check(file);
    if (!ReadRows(check, root, "animal_levels", stats.animal_levels) ||
        !ReadRows(check, root, "human_levels", stats.human_levels)) {
        error = check.error();
        return false;
    }
    return true;
}

bool ContentLoader::ParseLevels(std::string_view text, std::string_view file, LevelData& levels,
                                std::string& error) {
    JsonValue root;
    if (!ParseObject(text, file, root, error)) return false;
    Checker check(file);
    const JsonValue* list = check.List(root, "levels", "");
    // The null test comes first, and the loop below tests `ok` before it touches `list`, so a
    // missing list is never dereferenced.
    bool ok = list != nullptr && check.Count(*list, "levels", "levels", kLevelCount, kLevelCount);
    // Cleared even when the count was wrong, so a failed parse does not leave the previous table
    // behind. It may leave the levels read so far, including the one that failed.
    levels.levels.clear();
    for (std::size_t i = 0; ok && i < list->items().size(); ++i) {
        std::string path = Checker::Index("levels", i);
        level read;
        ok = check.Text(list->items()[i], "name", path, read.name) &&
             ReadEnemies(check, list->items()[i], path, read);
        levels.levels.push_back(std::move(read));
    }
    if (!ok) error = check.error();
    return ok;
}

bool ContentLoader::Load(std::string_view folder, GameContent& content, std::string& error) {
    std::string base(folder);
    // Adds the slash only where it is needed: "content" and "content/" both give
    // "content/stats.json", while an empty folder gives the relative path "stats.json".
    if (!base.empty() && base.back() != '/') base += '/';
    std::string stats_path = base + "stats.json";
    std::string levels_path = base + "levels.json";
    std::string text;
    // The steps run in order and the first failure skips the rest, so `error` describes that step.
    // `text` is reused, which works because the stats are already parsed when the levels are read.
    if (!ReadFile(stats_path, text, error) || !ParseStats(text, stats_path, content.stats, error) ||
        !ReadFile(levels_path, text, error) ||
        !ParseLevels(text, levels_path, content.level_data, error)) {
        return false;
    }
    // Points into `content` itself, so the link holds for as long as that object lives.
    content.level_data.AnimalLevelData = &content.stats;
    return true;
}

}  // namespace mf
