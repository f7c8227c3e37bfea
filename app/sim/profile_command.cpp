/*
 * Reads and writes the stored profile from the command line. The constructor binds the words of
 * the command line to members, so Run makes sense only after the parse. Run then either prints the
 * whole store or checks one write, applies it and commits it.
 */
#include "app/sim/profile_command.h"

#include <cstdio>
#include <set>
#include <string>

#include "data/player_profile.h"
#include "platform/json_value.h"
#include "tools/scenario/profile_write.h"

namespace mf {
namespace {

// An integer key falls back to its own default, a text key to the empty string.
JsonValue ValueOf(const KeyValueStore& store, const PlayerProfile::Key& key) {
    if (key.is_int) return JsonValue::Integer(store.GetInt(key.key, key.default_int));
    return JsonValue::String(store.GetString(key.key, ""));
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
    // `set` is nested under `profile`, so its own parse decides between writing and printing.
    if (!set_->parsed()) return Print(store);
    int code = Set(store);
    std::string error;
    // A refused write returns 2 from Set and skips the commit; a failed save returns 1.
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
    for (const PlayerProfile::Key& key : OtherProfileKeys()) {
        out.Add(std::string(key.key), ValueOf(store, key));
        shown.emplace(key.key);
    }
    // What neither key table lists comes last, typed as it is stored; the names gathered above
    // keep a known key from being added twice.
    for (const KeyValueStore::Entry& entry : store.Entries()) {
        if (shown.contains(entry.key)) continue;
        out.Add(entry.key, entry.is_int ? JsonValue::Integer(entry.int_value)
                                        : JsonValue::String(entry.string_value));
    }
    std::printf("%s\n", out.Dump().c_str());
    return 0;
}

int ProfileCommand::Set(KeyValueStore& store) const {
    ProfileWrite write;
    // The key decides how the text is read, and the store is untouched until the check has passed.
    std::string error = CheckProfileWrite(key_, value_, ProfileWrite::As::KeysType, write);
    if (!error.empty()) {
        std::fprintf(stderr, "mergefield-sim: %s\n", error.c_str());
        return 2;
    }
    write.ApplyTo(store);
    return 0;
}

}  // namespace mf
