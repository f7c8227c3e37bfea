#pragma once

#include <string>
#include <string_view>

namespace mf {

// Where the player's files live: --data-dir when given, else $XDG_DATA_HOME/mergefield, else
// ~/.local/share/mergefield.
class DataFolder {
public:
    // Empty when no folder can be named (no option, no usable XDG_DATA_HOME and no home).
    static std::string Resolve(std::string_view option, const char* xdg_data_home,
                               const char* home);
    // Resolve with this process's environment (and the password database for a missing HOME).
    static std::string FromEnvironment(std::string_view option);
    // Creates the folder and its parents if needed.
    static bool Create(const std::string& folder, std::string& error);
};

}  // namespace mf
