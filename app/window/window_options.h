#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace mf {

// The command line of `mergefield`.
struct WindowOptions {
    std::string data_dir;
    uint64_t seed = 1;
    std::string content_dir;
    int width = 540;
    int height = 960;
    std::string screenshot;
    int64_t frames = 60;
    std::string script;
    std::string record;
    // The local ad network's share of loads that fill, and its seconds per load.
    double ad_fill = 0.9;
    double ad_latency = 1.0;
    // A script's ads come from the local network and show in the overlay, as in free play
    // (the screens gallery's picture of a video); its `ad` lines then answer nothing.
    bool local_ads = false;
    // Start in the splash scene, whose loader brings the game scene up.
    bool splash = false;
};

// "540x960" as a window size in points, each side 1..16384; nothing for anything else.
std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text);

// Reads the command line into `options`; nothing when the program goes on, or the exit
// status when it ends here (0 after --help, 2 after CLI11's message for a bad option).
std::optional<int> ParseWindowOptions(int argc, char** argv, WindowOptions& options);

}  // namespace mf
