#include "app/sim/profile_command.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <set>
#include <string_view>

#include "data/player_profile.h"
#include "platform/json_value.h"

namespace mf {
namespace {

// Keys the profile properties do not cover, kept by the ads facade and the push topics.
constexpr PlayerProfile::Key kOtherKeys[] = {
    {"adscount", "ads_count", true, 0},
    {"SubscribedLanguageCode", "Notification.LanguageCode", false, 0},
    {"SubscribedTimeZoneHours", "Notification.TimeZoneHours", true,
     std::numeric_limits<int32_t>::min()},
};

const PlayerProfile::Key* FindKnownKey(std::string_view key) {
    if (const PlayerProfile::Key* found = PlayerProfile::FindKey(key)) return found;
    for (const PlayerProfile::Key& other : kOtherKeys) {
        if (other.key == key) return &other;
    }
    return nullptr;
}

JsonValue ValueOf(const KeyValueStore& store, const PlayerProfile::Key& key) {
    if (key.is_int) return JsonValue::Integer(store.GetInt(key.key, key.default_int));
    return JsonValue::String(store.GetString(key.key, ""));
}

bool ParseInt(std::string_view text, int32_t& out) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && stop == end && !text.empty();
}

}  // namespace

ProfileCommand::ProfileCommand(CLI::App& app) {
    profile_ = app.add_subcommand("profile", "print the stored profile as one JSON object");
    set_ = profile_->add_subcommand("set", "write one key of the profile");
    set_->add_option("KEY", key_, "the stored key, e.g. coin or level_unlock")->required();
    set_->add_option("VALUE", value_, "an integer or a text, by the key's type")->required();
}

int ProfileCommand::Run(KeyValueStore& store, bool persistent) const {
    // Defaults printed from a stand-in store would pass for the player's profile.
    if (!persistent) {
        std::fprintf(stderr, "mergefield-sim: the profile file cannot be used\n");
        return 1;
    }
    if (!set_->parsed()) return Print(store);
    int code = Set(store);
    std::string error;
    if (code == 0 && !store.Commit(error)) {
        std::fprintf(stderr, "mergefield-sim: cannot save the profile: %s\n", error.c_str());
        return 1;
    }
    return code;
}

int ProfileCommand::Print(const KeyValueStore& store) const {
    JsonValue out = JsonValue::Object();
    std::set<std::string, std::less<>> shown;
    for (const PlayerProfile::Key& key : PlayerProfile::Keys()) {
        out.Add(std::string(key.key), ValueOf(store, key));
        shown.emplace(key.key);
    }
    for (const PlayerProfile::Key& key : kOtherKeys) {
        out.Add(std::string(key.key), ValueOf(store, key));
        shown.emplace(key.key);
    }
    for (const KeyValueStore::Entry& entry : store.Entries()) {
        if (shown.contains(entry.key)) continue;
        out.Add(entry.key, entry.is_int ? JsonValue::Integer(entry.int_value)
                                        : JsonValue::String(entry.string_value));
    }
    std::printf("%s\n", out.Dump().c_str());
    return 0;
}

int ProfileCommand::Set(KeyValueStore& store) const {
    const PlayerProfile::Key* key = FindKnownKey(key_);
    if (key == nullptr) {
        std::fprintf(stderr,
                     "mergefield-sim: \"%s\" is not a key of the profile (see "
                     "`mergefield-sim profile` for the keys)\n",
                     key_.c_str());
        return 2;
    }
    if (!key->is_int) {
        store.SetString(key->key, value_);
        return 0;
    }
    int32_t number = 0;
    if (!ParseInt(value_, number)) {
        std::fprintf(stderr, "mergefield-sim: %s takes a 32-bit integer, not \"%s\"\n",
                     key_.c_str(), value_.c_str());
        return 2;
    }
    if (key->key == "coin" && number < 0) {
        std::fprintf(stderr, "mergefield-sim: coin cannot be negative\n");
        return 2;
    }
    store.SetInt(key->key, number);
    return 0;
}

}  // namespace mf
