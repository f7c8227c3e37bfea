// Scenario scripts (recordings are scripts too): any script plays on the game scene, or stops
// at its first bad line with "FILE:LINE: message", one line that echoes no control byte, and
// the state it leaves dumps as one line of JSON.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <string_view>

#include "board/level.h"
#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "platform/json_value.h"
#include "platform/log.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "screens/ui_controller.h"
#include "screens/win_popup.h"
#include "services/fire_base_remote.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/support/fresh_process.h"
#include "tools/scenario/scenario_runner.h"

namespace mf {
namespace {

// Frames one script may step in all: enough to load a level, shop, merge and fight for a
// few seconds, few enough that the fuzzer tries many scripts a second.
constexpr int64_t kFrameBudget = 600;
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
    test::FreshProcess();
    MemoryStore store;
    HeadlessHost host(Scenes(), HeadlessOptions{.seed = 7});
    host.world().services().Provide<KeyValueStore>(&store);
    host.world().services().Provide<SceneContent>(&ShippedContent());
    std::ostringstream out, err;
    ScenarioRunner runner(host, store, out);
    // A script asking for minutes of play tells nothing new and stalls the search; past the
    // limit the runner refuses the command as a bad line, so the bounds are fuzzed too.
    runner.set_frame_limit(kFrameBudget);
    std::istringstream in{std::string(script)};
    int status = runner.Run(in, "fuzz.txt", err);
    fuzz::Require(status == 0 || status == 2, "the run ends with 0 or 2");
    fuzz::Require((status == 2) == err.str().starts_with("fuzz.txt:"),
                  "a stopped run names the script and line");
    // The message goes to a terminal: one line, no control byte of the script echoed in it.
    const std::string& message = err.str();
    for (std::size_t at = 0; at < message.size(); ++at) {
        const auto c = static_cast<unsigned char>(message[at]);
        const bool last = at + 1 == message.size();
        fuzz::Require(last ? c == '\n' : (c >= 0x20 && c != 0x7F),
                      "a message shows no control byte");
        fuzz::Require(!(c == 0xC2 && !last && static_cast<unsigned char>(message[at + 1]) < 0xA0),
                      "a message shows no C1 control");
    }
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
    mf::Play(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
