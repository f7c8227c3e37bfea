/*
 * Maps the player's properties to keys of the key-value store and looks after the saved team's
 * text. The getters and setters pass straight through to the store and keep no copy here, so a
 * read sees the latest write. The key table describes the same keys, with defaults and ranges, for
 * code that handles them by name. LoadTeam also writes: it replaces a damaged team text after
 * setting the original aside.
 */
#include "data/player_profile.h"

#include <algorithm>
#include <array>
#include <limits>

#include "data/content_loader.h"
#include "data/evolution.h"
#include "data/team_text.h"
#include "platform/log.h"
#include "platform/saturating.h"

namespace mf {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

// The ranges are what the game itself writes: the level index stops at the last level, a
// tier counter at the top tier, a setting is 0 or 1, a day of the month 1..31; a counter
// (spawns, launches, login days, the day claimed) only grows from its start.
constexpr std::array<PlayerProfile::Key, 14> kKeys = {{
    {"coin", "coin", true, 0, 0, kMax},
    {"level_unlock", "level_unlock", true, 0, 0, kLevelCount - 1},
    {"animal_level", "animal_level", true, 1, 1, kEvolutionCount},
    {"human_level", "human_level", true, 1, 1, kEvolutionCount},
    {"animal_spawn_count", "animal_spawn_count", true, 0, 0, kMax},
    {"human_spawn_count", "human_spawn_count", true, 0, 0, kMax},
    {"current_team", "current_team", false, 0},
    {"sound", "sound", true, 1, 0, 1},
    {"music", "music", true, 1, 0, 1},
    {"rate_use", "rate_use", true, 0, 0, 1},
    {"open_game_count", "first_open", true, 0, 0, kMax},
    {"login_day", "login_day", true, -1, 1, 31},
    {"day_claimed", "day_claimed", true, -1, 1, kMax},
    {"day_count_from_install", "day_count_from_install", true, -1, 0, kMax},
}};

}  // namespace

std::span<const PlayerProfile::Key> PlayerProfile::Keys() {
    return kKeys;
}

// Searches by store key, not by property name: "first_open" is found and "open_game_count" is not.
// The team backup key is not in the table, so it gives null as well.
const PlayerProfile::Key* PlayerProfile::FindKey(std::string_view key) {
    for (const Key& entry : kKeys) {
        if (entry.key == key) return &entry;
    }
    return nullptr;
}

// The getters pass their default by hand, so it must agree with the default in kKeys; change both
// together.
int32_t PlayerProfile::Int(std::string_view key, int32_t default_value) const {
    return store_.GetInt(key, default_value);
}

int32_t PlayerProfile::coin() const {
    return Int("coin", 0);
}
void PlayerProfile::set_coin(int32_t value) {
    store_.SetInt("coin", std::max(value, 0));
}

void PlayerProfile::AddCoin(int64_t delta) {
    // The sum may be negative, and set_coin raises it to 0: 30 coins with a delta of -50 give -20,
    // stored as 0.
    set_coin(SaturatingAdd(coin(), delta));
}

int32_t PlayerProfile::level_unlock() const {
    return Int("level_unlock", 0);
}
void PlayerProfile::set_level_unlock(int32_t value) {
    // Stored as given. Of the integer setters only set_coin limits its value, so callers keep the
    // others within the ranges in kKeys.
    store_.SetInt("level_unlock", value);
}
int32_t PlayerProfile::animal_level() const {
    return Int("animal_level", 1);
}
void PlayerProfile::set_animal_level(int32_t value) {
    store_.SetInt("animal_level", value);
}
int32_t PlayerProfile::human_level() const {
    return Int("human_level", 1);
}
void PlayerProfile::set_human_level(int32_t value) {
    store_.SetInt("human_level", value);
}
int32_t PlayerProfile::animal_spawn_count() const {
    return Int("animal_spawn_count", 0);
}
void PlayerProfile::set_animal_spawn_count(int32_t value) {
    store_.SetInt("animal_spawn_count", value);
}
int32_t PlayerProfile::human_spawn_count() const {
    return Int("human_spawn_count", 0);
}
void PlayerProfile::set_human_spawn_count(int32_t value) {
    store_.SetInt("human_spawn_count", value);
}
std::string PlayerProfile::current_team() const {
    return store_.GetString("current_team", "");
}
void PlayerProfile::set_current_team(std::string_view text) {
    store_.SetString("current_team", text);
}
int32_t PlayerProfile::sound() const {
    return Int("sound", 1);
}
void PlayerProfile::set_sound(int32_t value) {
    store_.SetInt("sound", value);
}
int32_t PlayerProfile::music() const {
    return Int("music", 1);
}
void PlayerProfile::set_music(int32_t value) {
    store_.SetInt("music", value);
}
bool PlayerProfile::rate_use() const {
    // Any value other than 0 reads as true, while the setter writes just 0 or 1.
    return Int("rate_use", 0) != 0;
}
void PlayerProfile::set_rate_use(bool value) {
    store_.SetInt("rate_use", value ? 1 : 0);
}
int32_t PlayerProfile::open_game_count() const {
    // The store key differs from the property name. Renaming it would make existing profiles read
    // 0 again.
    return Int("first_open", 0);
}
void PlayerProfile::set_open_game_count(int32_t value) {
    store_.SetInt("first_open", value);
}
int32_t PlayerProfile::login_day() const {
    return Int("login_day", -1);
}
void PlayerProfile::set_login_day(int32_t value) {
    store_.SetInt("login_day", value);
}
int32_t PlayerProfile::day_claimed() const {
    return Int("day_claimed", -1);
}
void PlayerProfile::set_day_claimed(int32_t value) {
    store_.SetInt("day_claimed", value);
}
int32_t PlayerProfile::day_count_from_install() const {
    // 0 is a valid count here, so "never written" needs the separate value -1.
    return Int("day_count_from_install", -1);
}
void PlayerProfile::set_day_count_from_install(int32_t value) {
    store_.SetInt("day_count_from_install", value);
}

// An exact text is returned without touching the store, even if its team is empty, so a board
// saved empty differs from no saved team. Any other text is first copied to the backup key, which
// holds one text: a later damaged team replaces the earlier copy.
std::optional<mf::current_team> PlayerProfile::LoadTeam() {
    std::string text = current_team();
    // Covers both a key never written and one emptied by an earlier failed load.
    if (text.empty()) return std::nullopt;
    TeamText::Parsed parsed = TeamText::Parse(text);
    if (parsed.outcome == TeamText::Outcome::Exact) return parsed.team;

    // The backup and the repair reach disk in the same commit.
    store_.SetString(kTeamBackupKey, text);
    // A text whose every entry is dropped holds no team either: like an unreadable one it
    // starts the board afresh, with the starter unit, rather than as an empty board.
    if (parsed.outcome == TeamText::Outcome::Unreadable || parsed.team.positions.empty()) {
        // With the text emptied, the next load returns at the check above and neither overwrites
        // the backup nor warns again.
        set_current_team("");
        log::Warning(
            "saved team is unreadable; starting with no saved team (original kept "
            "under \"{}\")",
            kTeamBackupKey);
        return std::nullopt;
    }
    // Writes the repaired team in Serialize's own form, so the next load finds an exact text and
    // the repair is not repeated. The dropped count below can be 0, when only the form of the text
    // was off.
    set_current_team(TeamText::Serialize(parsed.team));
    log::Warning("saved team repaired: kept {} entries, dropped {} (original kept under \"{}\")",
                 parsed.team.positions.size(), parsed.dropped_entries, kTeamBackupKey);
    return parsed.team;
}

void PlayerProfile::SaveTeam(const mf::current_team& team) {
    set_current_team(TeamText::Serialize(team));
}

}  // namespace mf
