// Scenario scripts: any script plays on the game scene, or stops at its first bad line with
// "FILE:LINE: message", and the state it leaves dumps as one line of JSON.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/sim/scenario_runner.h"
#include "board/level.h"
#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "platform/json_value.h"
#include "platform/log.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "tests/fuzz/fuzz_check.h"

namespace mf {
namespace {

// Frames one script may step in all: enough to load a level, shop, merge and fight for a
// few seconds, few enough that the fuzzer tries many scripts a second.
constexpr int64_t kFrameBudget = 600;
// What the runner spends on the commands that step on their own.
constexpr int64_t kClickFrames = 2;
constexpr int64_t kDragFrames = 12;
constexpr double kFramesPerSecond = 60;

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > at) words.push_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The frames a line asks for, read as the runner reads it: the comment and trailing blanks
// cut, words split at spaces and tabs, numbers read by the same calls. A line the runner
// refuses may count too: overcounting only skips a script.
int64_t FramesOf(std::string_view line) {
    line = line.substr(0, line.find('#'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    std::vector<std::string_view> words = Words(line);
    if (words.empty()) return 0;
    if (words[0] == "click") return kClickFrames;
    if (words[0] == "drag") return kDragFrames;
    if (words.size() < 2) return 0;
    if (words[0] == "frames") {
        const char* first = words[1].data();
        int64_t frames = 0;
        std::errc error = std::from_chars(first, first + words[1].size(), frames).ec;
        // Out of range is refused by the runner, but too many either way.
        if (error == std::errc::result_out_of_range) return kFrameBudget + 1;
        return error == std::errc() && frames > 0 ? frames : 0;
    }
    if (words[0] == "seconds") {
        std::string text(words[1]);
        double seconds = std::strtod(text.c_str(), nullptr);
        if (std::isnan(seconds) || seconds <= 0) return 0;
        if (seconds > static_cast<double>(kFrameBudget) / kFramesPerSecond) return kFrameBudget + 1;
        return static_cast<int64_t>(std::ceil(seconds * kFramesPerSecond)) + 1;
    }
    return 0;
}

// Lines split as std::getline splits them.
bool WithinBudget(std::string_view script) {
    int64_t frames = 0;
    while (!script.empty()) {
        std::size_t end = script.find('\n');
        frames += FramesOf(script.substr(0, end));
        if (frames > kFrameBudget) return false;
        script.remove_prefix(end == std::string_view::npos ? script.size() : end + 1);
    }
    return true;
}

// Loaded once: the game scene only reads it, as the real host does.
SceneContent& ShippedContent() {
    static SceneContent content;
    static const bool loaded = [] {
        std::string error;
        if (SceneContent::Load(MF_CONTENT_DIR, content, error)) return true;
        std::fprintf(stderr, "fuzz: the shipped content does not load: %s\n", error.c_str());
        return false;
    }();
    fuzz::Require(loaded, "the shipped content loads");
    return content;
}

const SceneRegistry& Scenes() {
    static const SceneRegistry scenes = [] {
        SceneRegistry registry;
        RegisterScenes(registry);
        return registry;
    }();
    return scenes;
}

void Play(std::string_view script) {
    // Static values of the game survive scene loads; each script starts as a fresh process.
    Level::last_level_won = true;
    MemoryStore store;
    HeadlessHost host(Scenes(), HeadlessOptions{.seed = 7});
    host.world().services().Provide<KeyValueStore>(&store);
    host.world().services().Provide<SceneContent>(&ShippedContent());
    std::ostringstream out, err;
    ScenarioRunner runner(host, store, out);
    std::istringstream in{std::string(script)};
    int status = runner.Run(in, "fuzz.txt", err);
    fuzz::Require(status == 0 || status == 2, "the run ends with 0 or 2");
    fuzz::Require((status == 2) == err.str().starts_with("fuzz.txt:"),
                  "a stopped run names the script and line");
    std::string dump = runner.Dump();
    fuzz::Require(dump.find('\n') == std::string::npos, "a dump is one line");
    JsonParseResult parsed = JsonValue::Parse(dump);
    fuzz::Require(parsed.ok && parsed.value.is_object(), "a dump is a JSON object");
}

}  // namespace
}  // namespace mf

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The game logs its repairs and refusals; thousands a second would drown the fuzzer.
    static const bool quiet = (mf::log::SetEnabled(false), true);
    (void)quiet;
    std::string_view script(reinterpret_cast<const char*>(data), size);
    // A script asking for minutes of play tells nothing new and stalls the search.
    if (!mf::WithinBudget(script)) return 0;
    mf::Play(script);
    return 0;
}
