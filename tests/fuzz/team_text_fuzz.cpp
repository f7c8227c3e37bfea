// The saved team text: whatever bytes the store holds, reading it gives a team the board can
// take, and writing that team back reads as the same team.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "data/player_profile.h"
#include "data/team_text.h"
#include "engine/memory_store.h"
#include "platform/log.h"
#include "tests/fuzz/fuzz_check.h"

namespace mf {
namespace {

using fuzz::Require;

// Must be the key PlayerProfile loads the team from, or the profile would find an empty store and
// the checks on its result would fail.
constexpr std::string_view kTeamKey = "current_team";

// Checks the rules the board depends on: kinds, tiers and cells in range, and each cell used at
// most once.
void CheckTeam(const current_team& team) {
    Require(team.positions.size() <= static_cast<std::size_t>(kBoardCellCount),
            "at most one entry per cell");
    std::array<bool, kBoardCellCount> taken{};
    for (const team_position& entry : team.positions) {
        int32_t type = static_cast<int32_t>(entry.type);
        int32_t tier = static_cast<int32_t>(entry.evolution);
        Require(type >= 0 && type < kAnimalTypeCount, "kind in range");
        Require(tier >= 0 && tier < kEvolutionCount, "tier in range");
        Require(entry.index_pos >= 0 && entry.index_pos < kBoardCellCount, "cell in range");
        // The range check above has to come first, because the cell number is used as an index
        // here.
        bool& cell = taken[static_cast<std::size_t>(entry.index_pos)];
        Require(!cell, "no two entries share a cell");
        cell = true;
    }
}

// Checks the parse on its own, without a store, and returns it so that CheckLoad can use it as the
// expected result.
TeamText::Parsed CheckParse(std::string_view text) {
    TeamText::Parsed parsed = TeamText::Parse(text);
    CheckTeam(parsed.team);
    Require(parsed.dropped_entries >= 0, "a count of dropped entries");
    // There is no team to write back, so the round trip below does not apply.
    if (parsed.outcome == TeamText::Outcome::Unreadable) {
        Require(parsed.team.positions.empty(), "an unreadable text gives no team");
        return parsed;
    }
    std::string written = TeamText::Serialize(parsed.team);
    // Checked in both directions: a text that differs by even one byte may not be called exact,
    // and one that matches may not be called repaired.
    Require((parsed.outcome == TeamText::Outcome::Exact) == (written == text),
            "exact means the text is what Serialize writes");
    // Whatever was dropped or mended the first time, one rewrite must be enough: the written text
    // has to parse as exact, with nothing more to drop.
    TeamText::Parsed again = TeamText::Parse(written);
    Require(again.outcome == TeamText::Outcome::Exact, "written text reads back exact");
    Require(again.team == parsed.team, "written text reads back as the same team");
    Require(again.dropped_entries == 0, "written text drops nothing");
    return parsed;
}

// Loading repairs the store once; a second load finds the repaired text exact and writes nothing.
void CheckLoad(std::string_view text, const TeamText::Parsed& parsed) {
    MemoryStore store;
    store.SetString(kTeamKey, text);
    PlayerProfile profile(store);
    std::optional<current_team> loaded = profile.LoadTeam();
    // An empty text means no team was saved. It counts as neither repaired nor worth a backup,
    // whatever outcome the parser gives it.
    const bool repaired = !text.empty() && parsed.outcome != TeamText::Outcome::Exact;
    // A repair that keeps no entry is no team, as an unreadable text is: the board starts afresh.
    const bool unreadable = parsed.outcome == TeamText::Outcome::Unreadable ||
                            (repaired && parsed.team.positions.empty());
    if (text.empty() || unreadable) {
        Require(!loaded.has_value(), "no team from an empty, unreadable or all-invalid text");
    } else {
        Require(loaded.has_value() && *loaded == parsed.team, "the load gives the parsed team");
    }
    Require(store.HasKey(PlayerProfile::kTeamBackupKey) == repaired,
            "a backup exactly when the text was repaired");
    if (repaired) {
        Require(store.GetString(PlayerProfile::kTeamBackupKey, "") == text,
                "the backup holds the original text");
    }
    std::string stored = store.GetString(kTeamKey, "");
    // Covers the empty text too, which must stay empty.
    if (!repaired) Require(stored == text, "an exact text is left as it was");
    if (repaired && unreadable) Require(stored.empty(), "an unreadable text is cleared");
    if (repaired && !unreadable) {
        Require(stored == TeamText::Serialize(parsed.team), "a repaired text is rewritten");
    }
    // Replaces the backup with a marker. If the second load repaired again, it would overwrite the
    // marker, which the last check would catch.
    store.SetString(PlayerProfile::kTeamBackupKey, "kept");
    std::optional<current_team> reloaded = profile.LoadTeam();
    // Also holds when there is no team: the first load left the text empty, and an empty text
    // loads as none.
    Require(reloaded == loaded, "a second load gives the same team");
    Require(store.GetString(kTeamKey, "") == stored, "a second load leaves the text alone");
    Require(store.GetString(PlayerProfile::kTeamBackupKey, "") == "kept",
            "a second load keeps the backup");
}

}  // namespace
}  // namespace mf

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Repairs log a warning each; thousands a second would drown the fuzzer's own output.
    static const bool quiet = (mf::log::SetEnabled(false), true);
    (void)quiet;
    // A view with an explicit size, so zero bytes inside the input are part of the text and do not
    // end it.
    std::string_view text(reinterpret_cast<const char*>(data), size);
    mf::TeamText::Parsed parsed = mf::CheckParse(text);
    mf::CheckLoad(text, parsed);
    return 0;
}
