/*
 * Checks a key and its text value against the tables of known keys, and stores the result once it
 * has passed. The check runs in order: the key must be known, its type must suit what the caller
 * meant, and an integer must parse and lie in the key's range. The first failure returns a
 * message; an empty string means the write is ready for ApplyTo. A text value is kept as a view,
 * so the checked string must outlive the write.
 */
#include "tools/scenario/profile_write.h"

#include <charconv>
#include <limits>

#include "platform/assert.h"
#include "tools/scenario/quoted.h"

namespace mf {
namespace {

// Ranges as in the profile's own table: the count of ad requests only grows; the whole hours
// of a clock's offset lie within a day either way (±23:59 at most), and the default stands
// for "never subscribed".
constexpr PlayerProfile::Key kOtherKeys[] = {
    {"adscount", "ads_count", true, 0, 0, std::numeric_limits<int32_t>::max()},
    {"SubscribedLanguageCode", "Notification.LanguageCode", false, 0},
    {"SubscribedTimeZoneHours", "Notification.TimeZoneHours", true,
     std::numeric_limits<int32_t>::min(), -23, 23},
};

// The whole text must be one integer that fits 32 bits: "12x", "+5" and "2147483648" all fail.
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
    // Reset only after the key and type checks, so an earlier refusal leaves the caller's `write`
    // untouched. A later one leaves it partly filled, with its key set, so go by the returned
    // string and not by `key`.
    write = ProfileWrite{};
    write.key = known;
    if (!known->is_int) {
        write.text = value;
        return {};
    }
    if (!ParseInt(value, write.number))
        return name + " takes a 32-bit integer, not " + Quoted(value, '"');
    if (known->Holds(write.number)) return {};
    // For a plain counter, 0 up to the 32-bit maximum, a range would tell the reader little: -1
    // gets the shorter message.
    if (write.number < 0 && known->min == 0 && known->default_int == 0 &&
        known->max == std::numeric_limits<int32_t>::max())
        return name + " cannot be negative";
    std::string range =
        name + " takes " + std::to_string(known->min) + " to " + std::to_string(known->max);
    // A default may lie outside the range as a marker for "not set". The time zone hours run from
    // -23 to 23 with a default of -2147483648, so the message for 24 names that value too.
    if (known->default_int < known->min || known->default_int > known->max)
        range += " (or " + std::to_string(known->default_int) + ", its default)";
    return range + ", not " + std::to_string(write.number);
}

}  // namespace mf
