/*
 * Declares the command line on a CLI11 app, lets it parse straight into the caller's
 * WindowOptions, and then settles what a check on a single option can't. The values already in the
 * options serve as defaults and appear in the help text. The window size travels as text:
 * ParseWindowSize first checks it while CLI11 parses, then splits it into width and height once
 * parsing has succeeded. A returned status means the program should stop, and width and height are
 * then still as they came in.
 */
#include "app/window/window_options.h"

#include <CLI/CLI.hpp>

#include <charconv>
#include <iostream>

#include "app/sim/content_dir_option.h"
#include "app/sim/data_dir_option.h"
#include "app/sim/parse_error_exit.h"
#include "tools/scenario/number_options.h"
#include "tools/scenario/scenario_runner.h"

namespace mf {
namespace {

// The window steps fixed frames of 1/60 s (WindowHost::kFrameSeconds).
constexpr int64_t kWindowFps = 60;

}  // namespace

// Splits at the first x, so "540x960" gives 540 and 960, while "540x960x2" fails because its
// second side, "960x2", is not a number to its end.
std::optional<std::pair<int, int>> ParseWindowSize(const std::string& text) {
    constexpr int kLargest = 16384;
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return std::nullopt;
    auto side = [&text](std::size_t from, std::size_t to) -> std::optional<int> {
        int value = 0;
        const char* first = text.data() + from;
        const char* last = text.data() + to;
        auto [end, error] = std::from_chars(first, last, value);
        // The whole side must be digits: from_chars stops at the "a" of "12a" short of the end,
        // and reports an error for a number too large for int.
        if (first == last || error != std::errc() || end != last) return std::nullopt;
        // A minus sign gets through from_chars, so "-5" is turned down here, as is 0.
        if (value < 1 || value > kLargest) return std::nullopt;
        return value;
    };
    std::optional<int> width = side(0, x);
    std::optional<int> height = side(x + 1, text.size());
    if (!width || !height) return std::nullopt;
    return std::pair(*width, *height);
}

std::optional<int> ParseWindowOptions(int argc, char** argv, WindowOptions& options) {
    CLI::App app{"mergefield: the merge-and-battle game in a desktop window", "mergefield"};
    AddDataDirOption(app, options.data_dir);
    app.add_option("--seed", options.seed, "seed of the game's random numbers")
        ->check(WholeNumberOption<uint64_t>())
        ->capture_default_str();
    AddContentDirOption(app, options.content_dir);
    // Built from the incoming width and height, so that without --windowed the same text is parsed
    // back below to the same two numbers; both must therefore start within 1..16384.
    std::string windowed = std::to_string(options.width) + "x" + std::to_string(options.height);
    app.add_option("--windowed", windowed, "the window's size in points, WxH; it can be resized")
        ->check(CLI::Validator(
            [](const std::string& text) {
                // CLI11 takes an empty string as a pass and any other as the error message.
                return ParseWindowSize(text) ? std::string()
                                             : std::string("takes WxH, e.g. 540x960");
            },
            "WxH"))
        ->capture_default_str();
    // Kept so that --frames can be tied to it: giving --frames without --screenshot is an error.
    CLI::Option* screenshot =
        app.add_option("--screenshot", options.screenshot,
                       "render --frames frames as fast as they go (after --script, if given), "
                       "write the last as a PNG file and exit");
    app.add_option("--frames", options.frames, "frames to render before the screenshot")
        ->check(WholeNumberOption<int64_t>(0))
        ->needs(screenshot)
        ->capture_default_str();
    // Kept for the two options below that depend on it: --record refuses to go with a script, and
    // --local-ads needs one.
    CLI::Option* script =
        app.add_option("--script", options.script,
                       "play a scenario script (or - for standard input) with the commands of "
                       "`mergefield-sim run`, then go on playing; in real time unless a "
                       "screenshot is asked for");
    app.add_option("--record", options.record,
                   "write what the player does as a scenario script, which `mergefield-sim run "
                   "FILE --memory --hash` replays to the same state")
        ->excludes(script);
    app.add_option("--ad-fill", options.ad_fill,
                   "share of the local ad network's loads that get an ad, 0 to 1")
        ->check(DecimalOption(0.0, 1.0))
        ->capture_default_str();
    app.add_option("--ad-latency", options.ad_latency,
                   "seconds the local ad network takes to answer a load")
        ->check(DecimalOption(0.0, 600.0))
        ->capture_default_str();
    app.add_flag("--local-ads", options.local_ads,
                 "a --script's ads come from the local ad network and show as in free play, "
                 "not as its `ad` lines say")
        ->needs(script);
    app.add_flag("--splash", options.splash,
                 "start in the splash scene, whose loader brings the game scene up after three "
                 "seconds (every level's end passes through it too)");
    // CLI11 also throws for --help, so this path covers a normal end as well as a bad option.
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return ParseErrorExit(app, e);
    }
    // The bound of a script's `frames` line at the window's 60 frames a second.
    if (const int64_t most = ScenarioRunner::kMaxSecondsPerCommand * kWindowFps;
        options.frames > most) {
        // Checked after parsing, so it reports the error itself and returns 2, the status of a bad
        // option.
        std::cerr << "mergefield: --frames " << options.frames << ": at most " << most
                  << " frames, a day of game time at " << kWindowFps << " fps\n";
        return 2;
    }
    // Read without a test: a given text has passed the validator, and the default comes from the
    // sides above.
    const auto size = ParseWindowSize(windowed);
    options.width = size->first;
    options.height = size->second;
    return std::nullopt;
}

}  // namespace mf
