#pragma once

#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "engine/content_folder.h"

namespace mf {

// `--content-dir DIR`, as every program of the game takes it. Left out, the program looks for
// its content relative to itself (see ContentFolder); an empty name is refused rather than
// read as the working folder.
inline CLI::Option* AddContentDirOption(CLI::App& app, std::string& folder) {
    return app
        .add_option(
            "--content-dir", folder,
            "folder of stats.json, levels.json, layout.json, theme.json and sounds/ (default: " +
                ContentFolder::Describe(ContentPlaces::Built()) + ")")
        ->check(CLI::Validator(
            [](const std::string& name) {
                return name.empty() ? std::string("needs a folder, not an empty name")
                                    : std::string();
            },
            "DIR"));
}

// The folder `option` names, else the one the lookup finds; empty after a message on
// standard error that names the folders tried.
inline std::string ContentFolderOrSay(const std::string& option, const char* program) {
    std::string error;
    std::string folder = ContentFolder::ForThisProgram(option, error);
    if (folder.empty()) std::fprintf(stderr, "%s: %s\n", program, error.c_str());
    return folder;
}

}  // namespace mf
