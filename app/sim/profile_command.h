#pragma once

#include <CLI/CLI.hpp>

#include <string>

#include "platform/key_value_store.h"

namespace mf {

// `mergefield-sim profile` prints the stored profile as one JSON object; `profile set KEY
// VALUE` writes one key, as an integer or a string by the key's type. For testers and
// designers.
class ProfileCommand {
public:
    // Registers the subcommands on `app`; the object must outlive the parse.
    explicit ProfileCommand(CLI::App& app);

    bool requested() const { return profile_->parsed(); }
    // The exit status. `persistent` is false when the profile could not be opened on disk.
    int Run(KeyValueStore& store, bool persistent) const;

private:
    int Print(const KeyValueStore& store) const;
    int Set(KeyValueStore& store) const;

    CLI::App* profile_;
    CLI::App* set_;
    std::string key_;
    std::string value_;
};

}  // namespace mf
