/*
 * Runs a table of profile writes through CheckProfileWrite and compares the returned text with the
 * expected complaint, where an empty text means the write was accepted. Accepted rows go one step
 * further: the ProfileWrite that the check filled in is applied to an empty MemoryStore, and the
 * value is read back by the key's own type. The check therefore has to come before ApplyTo, and
 * refused rows end after the check.
 */
#include "tools/scenario/profile_write.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/memory_store.h"

namespace mf {
namespace {

using As = ProfileWrite::As;

TEST(ProfileWrite, OnlyKnownKeysTakeValuesOfTheirTypeAndRange) {
    struct Case {
        std::string key;
        std::string value;
        // KeysType leaves the type to the key, so {"positions":[]} goes in as a text for
        // current_team. Integer and Text are refused when the key holds the other type:
        // current_team with Integer fails although "5" is a number.
        As as;
        std::string error;  // empty: written
    };
    // Many rows sit on either side of a bound: level_unlock takes 49 and refuses 50. A default
    // outside the range is accepted by itself, so login_day takes -1 and 1 to 31 but not 0.
    const Case cases[] = {
        {"coin", "500", As::KeysType, ""},
        {"coin", "0", As::Integer, ""},
        {"coin", "-1", As::KeysType, "coin cannot be negative"},
        // Every integer key is held to the values the game itself stores in it.
        {"level_unlock", "-1", As::KeysType, "level_unlock takes 0 to 49, not -1"},
        {"level_unlock", "49", As::KeysType, ""},
        {"level_unlock", "50", As::Integer, "level_unlock takes 0 to 49, not 50"},
        {"level_unlock", "2147483647", As::KeysType, "level_unlock takes 0 to 49, not 2147483647"},
        {"animal_level", "11", As::KeysType, ""},
        {"animal_level", "0", As::KeysType, "animal_level takes 1 to 11, not 0"},
        {"human_level", "12", As::KeysType, "human_level takes 1 to 11, not 12"},
        {"animal_spawn_count", "2147483647", As::KeysType, ""},
        {"human_spawn_count", "-1", As::KeysType, "human_spawn_count cannot be negative"},
        {"sound", "2", As::KeysType, "sound takes 0 to 1, not 2"},
        {"music", "0", As::KeysType, ""},
        {"rate_use", "-1", As::KeysType, "rate_use takes 0 to 1, not -1"},
        {"first_open", "-5", As::KeysType, "first_open cannot be negative"},
        {"login_day", "-1", As::KeysType, ""},
        {"login_day", "31", As::KeysType, ""},
        {"login_day", "0", As::KeysType, "login_day takes 1 to 31 (or -1, its default), not 0"},
        {"login_day", "32", As::KeysType, "login_day takes 1 to 31 (or -1, its default), not 32"},
        {"day_claimed", "-1", As::KeysType, ""},
        {"day_claimed", "-2", As::KeysType,
         "day_claimed takes 1 to 2147483647 (or -1, its default), not -2"},
        {"day_count_from_install", "2147483647", As::KeysType, ""},
        {"day_count_from_install", "-2", As::KeysType,
         "day_count_from_install takes 0 to 2147483647 (or -1, its default), not -2"},
        {"ads_count", "-1", As::KeysType, "ads_count cannot be negative"},
        {"Notification.TimeZoneHours", "-2147483648", As::KeysType, ""},
        {"Notification.TimeZoneHours", "-5", As::KeysType, ""},
        {"Notification.TimeZoneHours", "24", As::KeysType,
         "Notification.TimeZoneHours takes -23 to 23 (or -2147483648, its default), not 24"},
        {"coin", "ten", As::KeysType, "coin takes a 32-bit integer, not \"ten\""},
        {"coin", "", As::KeysType, "coin takes a 32-bit integer, not \"\""},
        {"coin", "2147483648", As::Integer, "coin takes a 32-bit integer, not \"2147483648\""},
        {"coin", " 5", As::KeysType, "coin takes a 32-bit integer, not \" 5\""},
        {"coin", "500", As::Text, "coin holds an integer, not a text"},
        {"current_team", "5", As::Integer, "current_team holds a text, not an integer"},
        {"current_team", "{\"positions\":[]}", As::KeysType, ""},
        {"current_team", "\xff", As::Text, ""},
        // Keys the ads facade and the push topics keep; a property's name is not its key.
        {"ads_count", "3", As::KeysType, ""},
        {"Notification.LanguageCode", "de", As::Text, ""},
        {"first_open", "2", As::Integer, ""},
        {"open_game_count", "2", As::Integer,
         "\"open_game_count\" is not a key of the profile (see `mergefield-sim profile` for the "
         "keys)"},
        {std::string(100, 'k'), "1", As::KeysType,
         "\"" + std::string(60, 'k') +
             "...\" is not a key of the profile (see `mergefield-sim "
             "profile` for the keys)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key + " " + c.value);
        ProfileWrite write;
        EXPECT_EQ(CheckProfileWrite(c.key, c.value, c.as, write), c.error);
        // The lines below dereference write.key, which the test relies on after an accepted check
        // only.
        if (!c.error.empty()) continue;
        // A new store for each row keeps a value from an earlier row from hiding a write that did
        // nothing.
        MemoryStore store;
        write.ApplyTo(store);
        // The fallbacks -7 and "unset" match no accepted value in the table, so a write that never
        // reached the store shows as a mismatch.
        if (write.key->is_int)
            EXPECT_EQ(std::to_string(store.GetInt(c.key, -7)), c.value);
        else
            EXPECT_EQ(store.GetString(c.key, "unset"), c.value);
    }
}

}  // namespace
}  // namespace mf
