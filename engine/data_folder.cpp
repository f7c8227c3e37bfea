/*
 * Picks the player's data folder and creates it on request. FromEnvironment gathers the inputs and
 * Resolve chooses among them without touching the disk, so an empty result reaches Create, which
 * reports it as an error.
 */
#include "engine/data_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace mf {

std::string DataFolder::Resolve(std::string_view option, const char* xdg_data_home,
                                const char* home) {
    if (!option.empty()) return std::string(option);
    // The XDG rules ignore a relative XDG_DATA_HOME.
    if (xdg_data_home != nullptr && xdg_data_home[0] == '/') {
        return std::string(xdg_data_home) + "/mergefield";
    }
    if (home != nullptr && home[0] != '\0') return std::string(home) + "/.local/share/mergefield";
    return {};
}

std::string DataFolder::FromEnvironment(std::string_view option) {
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        // An unset or empty HOME falls back to the user's password entry, which may itself be
        // missing; Resolve then gets null.
        const passwd* entry = getpwuid(getuid());
        home = entry != nullptr ? entry->pw_dir : nullptr;
    }
    return Resolve(option, std::getenv("XDG_DATA_HOME"), home);
}

bool DataFolder::Create(const std::string& folder, std::string& error) {
    if (folder.empty()) {
        error = "no data folder: give --data-dir, or set XDG_DATA_HOME or HOME";
        return false;
    }
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    // Success is judged by the code, because create_directories also returns false when the folder
    // already exists.
    if (code) {
        error = "cannot create the folder " + folder + " (" + code.message() + ")";
        return false;
    }
    // Refuses a path taken by something other than a folder.
    if (!std::filesystem::is_directory(folder, code)) {
        error = folder + " is not a folder";
        return false;
    }
    return true;
}

}  // namespace mf
