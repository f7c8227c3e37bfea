#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "data/player_profile.h"
#include "platform/key_value_store.h"

namespace mf {

// Keys the profile properties do not cover but the game stores: the ads facade's and the
// push topics'.
std::span<const PlayerProfile::Key> OtherProfileKeys();

// The key of that name among the profile's and the other keys, or nullptr.
const PlayerProfile::Key* FindKnownKey(std::string_view key);

// One checked write to the profile. `profile set` and the scenario runner's `store` both make
// theirs through CheckProfileWrite, so a value one of them refuses the other refuses too.
struct ProfileWrite {
    // How the writer means the value: by the key's type (`profile set`), or as one type
    // (`store int`, `store string`), which must then be the key's.
    enum class As { KeysType, Integer, Text };

    const PlayerProfile::Key* key = nullptr;
    int32_t number = 0;     // for an integer key
    std::string_view text;  // for a text key; points into the checked value

    void ApplyTo(KeyValueStore& store) const;
};

// Empty when `key` is stored by the game and `value` is of its type and in its range, with
// `write` filled in; otherwise the reason, for the caller to prefix.
std::string CheckProfileWrite(std::string_view key, std::string_view value, ProfileWrite::As as,
                              ProfileWrite& write);

}  // namespace mf
