/*
 * Converts the saved team to compact JSON and back. `Parse` passes each array item through
 * `ReadEntry`, keeps the first valid unit on each cell, then serialises the result and compares it
 * with the input to tell an exact text from a repaired one. A change to the format in `Serialize`
 * therefore makes older texts count as repaired.
 */
#include "data/team_text.h"

#include <array>
#include <optional>

#include "platform/json_value.h"

namespace mf {
namespace {

std::optional<int32_t> IntegerIn(const JsonValue& entry, std::string_view key, int32_t low,
                                 int32_t high) {
    const JsonValue* value = entry.Find(key);
    if (value == nullptr || !value->is_integer()) return std::nullopt;
    // The range is checked in 64 bits before narrowing; otherwise 4294967296 would turn into 0 and
    // pass.
    int64_t number = value->integer_value();
    if (number < low || number > high) return std::nullopt;
    return static_cast<int32_t>(number);
}

std::optional<team_position> ReadEntry(const JsonValue& entry) {
    auto type = IntegerIn(entry, "type", 0, kAnimalTypeCount - 1);
    auto tier = IntegerIn(entry, "evolution", 0, kEvolutionCount - 1);
    auto cell = IntegerIn(entry, "index_pos", 0, kBoardCellCount - 1);
    if (!type || !tier || !cell) return std::nullopt;
    return team_position{.type = static_cast<animal_type>(*type),
                         .evolution = static_cast<evolution>(*tier),
                         .index_pos = *cell};
}

}  // namespace

std::string TeamText::Serialize(const current_team& team) {
    std::string text = "{\"positions\":[";
    for (std::size_t i = 0; i < team.positions.size(); ++i) {
        const team_position& entry = team.positions[i];
        if (i > 0) text += ',';
        text += "{\"type\":" + std::to_string(static_cast<int32_t>(entry.type));
        text += ",\"evolution\":" + std::to_string(static_cast<int32_t>(entry.evolution));
        text += ",\"index_pos\":" + std::to_string(entry.index_pos) + '}';
    }
    text += "]}";
    return text;
}

TeamText::Parsed TeamText::Parse(std::string_view text) {
    Parsed parsed;
    JsonParseResult json = JsonValue::Parse(text);
    const JsonValue* positions = json.ok ? json.value.Find("positions") : nullptr;
    if (positions == nullptr || !positions->is_array()) {
        parsed.outcome = Outcome::Unreadable;
        return parsed;
    }
    std::array<bool, kBoardCellCount> taken{};
    for (const JsonValue& item : positions->items()) {
        std::optional<team_position> entry = ReadEntry(item);
        // The test for a missing entry must come first, as the cell is read from it. Of two valid
        // units on cell 2, the first is kept and the second counted as dropped.
        if (!entry || taken[static_cast<std::size_t>(entry->index_pos)]) {
            ++parsed.dropped_entries;
            continue;
        }
        taken[static_cast<std::size_t>(entry->index_pos)] = true;
        parsed.team.positions.push_back(*entry);
    }
    // Also catches differences that drop nothing, such as added spaces or reordered members.
    parsed.outcome = Serialize(parsed.team) == text ? Outcome::Exact : Outcome::Repaired;
    return parsed;
}

}  // namespace mf
