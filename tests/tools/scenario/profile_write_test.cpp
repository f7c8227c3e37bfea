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
        As as;
        std::string error;  // empty: written
    };
    const Case cases[] = {
        {"coin", "500", As::KeysType, ""},
        {"coin", "0", As::Integer, ""},
        {"coin", "-1", As::KeysType, "coin cannot be negative"},
        {"level_unlock", "-1", As::KeysType, ""},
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
        if (!c.error.empty()) continue;
        MemoryStore store;
        write.ApplyTo(store);
        if (write.key->is_int)
            EXPECT_EQ(std::to_string(store.GetInt(c.key, -7)), c.value);
        else
            EXPECT_EQ(store.GetString(c.key, "unset"), c.value);
    }
}

}  // namespace
}  // namespace mf
