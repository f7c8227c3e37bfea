#include "tools/scenario/profile_write.h"

#include <charconv>
#include <limits>

#include "platform/assert.h"
#include "tools/scenario/quoted.h"

namespace mf {
namespace {

constexpr PlayerProfile::Key kOtherKeys[] = {
    {"adscount", "ads_count", true, 0},
    {"SubscribedLanguageCode", "Notification.LanguageCode", false, 0},
    {"SubscribedTimeZoneHours", "Notification.TimeZoneHours", true,
     std::numeric_limits<int32_t>::min()},
};

bool ParseInt(std::string_view text, int32_t& out) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && stop == end && !text.empty();
}

}  // namespace

std::span<const PlayerProfile::Key> OtherProfileKeys() {
    return kOtherKeys;
}

const PlayerProfile::Key* FindKnownKey(std::string_view key) {
    if (const PlayerProfile::Key* found = PlayerProfile::FindKey(key)) return found;
    for (const PlayerProfile::Key& other : kOtherKeys) {
        if (other.key == key) return &other;
    }
    return nullptr;
}

void ProfileWrite::ApplyTo(KeyValueStore& store) const {
    MF_ASSERT(key != nullptr, "ApplyTo writes what CheckProfileWrite accepted: check first");
    if (key->is_int)
        store.SetInt(key->key, number);
    else
        store.SetString(key->key, text);
}

std::string CheckProfileWrite(std::string_view key, std::string_view value, ProfileWrite::As as,
                              ProfileWrite& write) {
    const PlayerProfile::Key* known = FindKnownKey(key);
    if (known == nullptr)
        return Quoted(key, '"') +
               " is not a key of the profile (see `mergefield-sim profile` for the keys)";
    std::string name(known->key);
    if (as == ProfileWrite::As::Text && known->is_int)
        return name + " holds an integer, not a text";
    if (as == ProfileWrite::As::Integer && !known->is_int)
        return name + " holds a text, not an integer";
    write = ProfileWrite{};
    write.key = known;
    if (!known->is_int) {
        write.text = value;
        return {};
    }
    if (!ParseInt(value, write.number))
        return name + " takes a 32-bit integer, not " + Quoted(value, '"');
    if (name == "coin" && write.number < 0) return "coin cannot be negative";
    return {};
}

}  // namespace mf
