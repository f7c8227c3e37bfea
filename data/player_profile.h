#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "data/current_team.h"
#include "platform/key_value_store.h"

namespace mf {

// The player's profile: every property is one read or write of one key of the store, with
// its default for a key never written. The store keeps the values in memory and commits a
// frame's writes together, so a property costs no disk access.
class PlayerProfile {
public:
    // One stored key: its type, its default and, for an integer, the values the game can
    // have stored in it: min..max, or the default (which may lie outside, meaning "never").
    // Writers from outside the game (`profile set`, a scenario's `store`) are held to it.
    struct Key {
        std::string_view property;
        std::string_view key;
        bool is_int = true;
        int32_t default_int = 0;
        int32_t min = 0;
        int32_t max = std::numeric_limits<int32_t>::max();

        constexpr bool Holds(int32_t value) const {
            return value == default_int || (value >= min && value <= max);
        }
    };

    static constexpr std::string_view kTeamBackupKey = "current_team_backup";

    explicit PlayerProfile(KeyValueStore& store) : store_(store) {}

    // Every stored property in its documented order (vibrate has no key and is not listed).
    static std::span<const Key> Keys();
    static const Key* FindKey(std::string_view key);

    int32_t coin() const;
    // Coins never go below 0.
    void set_coin(int32_t value);
    // Saturates at the largest 32-bit value instead of wrapping; stops at 0 going down.
    void AddCoin(int64_t delta);

    int32_t level_unlock() const;
    void set_level_unlock(int32_t value);
    int32_t animal_level() const;
    void set_animal_level(int32_t value);
    int32_t human_level() const;
    void set_human_level(int32_t value);
    int32_t animal_spawn_count() const;
    void set_animal_spawn_count(int32_t value);
    int32_t human_spawn_count() const;
    void set_human_spawn_count(int32_t value);
    std::string current_team() const;
    void set_current_team(std::string_view text);
    int32_t sound() const;
    void set_sound(int32_t value);
    int32_t music() const;
    void set_music(int32_t value);
    // The vibration setting has no key and always reads 0.
    int32_t vibrate() const { return 0; }
    bool rate_use() const;
    void set_rate_use(bool value);
    int32_t open_game_count() const;
    void set_open_game_count(int32_t value);
    int32_t login_day() const;
    void set_login_day(int32_t value);
    int32_t day_claimed() const;
    void set_day_claimed(int32_t value);
    int32_t day_count_from_install() const;
    void set_day_count_from_install(int32_t value);

    // The saved team, or nothing when none was saved. A damaged text is repaired in the
    // store (the original kept under kTeamBackupKey, one warning logged) before it returns.
    std::optional<mf::current_team> LoadTeam();
    void SaveTeam(const mf::current_team& team);

private:
    int32_t Int(std::string_view key, int32_t default_value) const;

    KeyValueStore& store_;
};

}  // namespace mf
