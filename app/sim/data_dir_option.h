#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace mf {

// `--data-dir DIR`, as every program of the game takes it. An empty folder name is refused:
// it would quietly mean the default folder, the player's own profile.
inline CLI::Option* AddDataDirOption(CLI::App& app, std::string& folder) {
    return app
        .add_option("--data-dir", folder,
                    "folder of the player's profile (default: $XDG_DATA_HOME/mergefield, or "
                    "~/.local/share/mergefield)")
        ->check(CLI::Validator(
            [](const std::string& name) {
                return name.empty() ? std::string("needs a folder, not an empty name")
                                    : std::string();
            },
            "DIR"));
}

}  // namespace mf
