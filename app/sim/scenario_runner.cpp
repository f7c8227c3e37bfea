/*
 * Plays a line-based script against a headless game host. Run feeds each line to Execute, which
 * strips the comment, splits the rest into words and hands the command on; errors come back as
 * strings, empty meaning success, and the first one ends the run. The scene boots lazily, at the
 * first command that steps frames or clicks, so store commands placed before it are in the store
 * when the scene starts. Dump gathers the world, the store and the audio log into one JSON object,
 * and keeps a position in that log between calls.
 */
#include "app/sim/scenario_runner.h"

#include <cxxabi.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <memory>
#include <ostream>
#include <typeinfo>

#include "feedback/noti_popup.h"
#include "platform/button.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "screens/popup.h"

namespace mf {
namespace {

using Json = nlohmann::ordered_json;

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        // Trailing blanks leave an empty range here, so an empty word is never added; a blank line
        // gives an empty list, which Execute accepts as nothing to do.
        if (end > at) words.emplace_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The text after the first `count` words, as written (for values with spaces).
std::string_view RestAfter(std::string_view line, int count) {
    // Just one separator is dropped, so further blanks belong to the value: with a count of 3,
    // "store string k  a b" (two blanks after k) gives " a b". A line that ends with the last
    // counted word gives an empty text.
    std::size_t at = 0;
    for (int i = 0; i < count; ++i) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    }
    if (at < line.size()) ++at;  // the one separator after the last word
    return line.substr(std::min(at, line.size()));
}

// The whole text must be the number: "12x" stops early and fails the end check, and a value too
// large for T comes back as an error from from_chars instead of wrapping.
template <class T>
bool ParseInteger(std::string_view text, T& out) {
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
    return error == std::errc() && end == text.data() + text.size();
}

bool ParseSeconds(const std::string& text, double& out) {
    char* end = nullptr;
    out = std::strtod(text.c_str(), &end);
    // strtod also accepts "nan" and "inf" and turns an overflow into infinity, so the finite check
    // is needed beside the one for leftover characters.
    return end == text.c_str() + text.size() && std::isfinite(out) && out >= 0;
}

// The first '#' cuts the line wherever it stands, even inside the text of a store string. Without
// one, find gives npos and substr keeps the whole line. Trimming '\r' lets scripts with Windows
// line ends parse.
std::string StripComment(std::string_view line) {
    std::size_t hash = line.find('#');
    std::string_view kept = line.substr(0, hash);
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t' || kept.back() == '\r'))
        kept.remove_suffix(1);
    return std::string(kept);
}

std::string ClassName(const Component& component) {
    const char* mangled = typeid(component).name();
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter. If it fails,
    // the mangled name is used.
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : mangled;
    // Cuts the namespace: "mf::NotiPopup" becomes "NotiPopup".
    std::size_t colon = name.rfind("::");
    return colon == std::string::npos ? name : name.substr(colon + 2);
}

Json ProfileJson(const KeyValueStore& store) {
    // The ordered JSON type keeps insertion order, so keys appear in the order the store lists its
    // entries. Integers stay JSON numbers and do not become strings.
    Json profile = Json::object();
    for (const KeyValueStore::Entry& entry : store.Entries()) {
        if (entry.is_int)
            profile[entry.key] = entry.int_value;
        else
            profile[entry.key] = entry.string_value;
    }
    return profile;
}

Json UiJson(World& world) {
    std::vector<std::string> visible;
    Json texts = Json::object();
    Json popups = Json::array();
    // Stays null unless a NotiPopup is found and its text reference is set. Success is read from
    // the text's colour, so it depends on an exact match with successColor.
    Json toast = nullptr;
    for (RectTransform* rect : world.FindComponents<RectTransform>()) {
        const std::string& name = rect->object().name();
        if (!name.empty()) visible.push_back(name);
    }
    // unique removes neighbouring duplicates, so the sort must come first; it also makes the list
    // independent of scene order.
    std::sort(visible.begin(), visible.end());
    visible.erase(std::unique(visible.begin(), visible.end()), visible.end());
    // Every named text, shown or not: the first of a name in scene order.
    for (Text* text : world.FindComponents<Text>(true)) {
        const std::string& name = text->object().name();
        if (!name.empty() && !texts.contains(name)) texts[name] = text->text;
    }
    for (Popup* popup : world.FindComponents<Popup>()) popups.push_back(ClassName(*popup));
    if (NotiPopup* noti = world.FindComponent<NotiPopup>()) {
        if (Text* text = noti->txtNoti.get())
            toast = Json{{"text", text->text}, {"success", text->color == noti->successColor}};
    }
    return Json{{"visible", visible}, {"texts", texts}, {"popups", popups}, {"toast", toast}};
}

}  // namespace

ScenarioRunner::ScenarioRunner(HeadlessHost& host, KeyValueStore& store, std::ostream& out)
    : host_(host), store_(store), out_(out) {}

int ScenarioRunner::Run(std::istream& script, std::string_view file_name, std::ostream& err) {
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        // Blank and comment lines count too, so the number in an error matches the line in the
        // script file. Commands before the failing line have already taken effect.
        ++number;
        std::string error = Execute(line);
        if (!error.empty()) {
            err << file_name << ":" << number << ": " << error << "\n";
            return 2;
        }
    }
    return 0;
}

std::string ScenarioRunner::Execute(std::string_view raw) {
    std::string line = StripComment(raw);
    std::vector<std::string> words = Words(line);
    if (words.empty()) return {};
    const std::string& command = words[0];
    if (command == "store") return Store(words, line);
    if (command == "frames") {
        int64_t frames = 0;
        if (words.size() != 2 || !ParseInteger(words[1], frames) || frames < 0)
            return "frames takes one whole number of frames, 0 or more";
        StepFrames(frames);
        return {};
    }
    if (command == "seconds") {
        double seconds = 0;
        if (words.size() != 2 || !ParseSeconds(words[1], seconds))
            return "seconds takes one number of seconds, 0 or more";
        // Rounds up to whole frames, with a small allowance for division noise. At 1/60 second a
        // frame, 0.51 gives 30.6 and so 31 frames, while 0.5 stays at 30 even if the quotient
        // comes out as 30.0000001. Zero seconds gives zero frames but still boots the scene.
        auto frames = static_cast<int64_t>(std::ceil(seconds / host_.frame_seconds() - 1e-6));
        StepFrames(frames);
        return {};
    }
    if (command == "click") {
        if (words.size() != 2) return "click takes the name of one button";
        return Click(words[1]);
    }
    if (command == "dump") {
        if (words.size() != 1) return "dump takes nothing after it";
        out_ << Dump() << "\n";
        out_.flush();
        return {};
    }
    if (command == "drag" || command == "ad")
        return "'" + command + "' needs the board and the ads of the game scene, not built yet";
    return "unknown command '" + command + "'";
}

// Takes the split words for the checks and the unsplit line for string values, whose inner blanks
// the split would lose. Three words are enough for a string, which then stores an empty text; an
// int needs exactly four.
std::string ScenarioRunner::Store(const std::vector<std::string>& words, std::string_view line) {
    if (words.size() < 3 || (words[1] != "int" && words[1] != "string"))
        return "store takes 'int KEY VALUE' or 'string KEY TEXT'";
    const std::string& key = words[2];
    if (words[1] == "int") {
        int32_t value = 0;
        if (words.size() != 4 || !ParseInteger(words[3], value))
            return "store int " + key + ": the value must be one 32-bit integer";
        store_.SetInt(key, value);
    } else {
        store_.SetString(key, RestAfter(line, 3));
    }
    return {};
}

std::string ScenarioRunner::Click(std::string_view name) {
    // Boots without stepping a frame, since the buttons to search for exist once the scene does.
    if (!host_.booted()) StepFrames(0);
    // The topmost of the visible buttons of that name: the one the event system hits first
    // at its own centre.
    std::vector<UiHit> hits;
    Vec2 target{};
    bool found = false;
    for (Button* button : host_.world().FindComponents<Button>()) {
        if (button->object().name() != name) continue;
        auto* rect = button->object().GetComponent<RectTransform>();
        if (!rect) continue;
        Rect screen = rect->ScreenRect();
        Vec2 centre = (screen.min + screen.max) * 0.5f;
        host_.event_system().RaycastAll(centre, hits);
        bool on_top = !hits.empty() && hits.front().object.get() == &button->object();
        // The first match is kept as a fallback and gives way only to one that is on top. With two
        // buttons of the name, the first covered and the second clear, the tap goes to the second;
        // if both are covered, it goes to the first one's centre and meets whatever lies there.
        if (!found || on_top) {
            target = centre;
            found = true;
        }
        if (on_top) break;
    }
    if (!found) return "no visible button named '" + std::string(name) + "'";
    // The tap is scheduled ahead of the frames that play it: at frame 10 it is set for 11, and the
    // two steps below run 11 and 12.
    int64_t next = host_.world().time().frame() + 1;
    host_.input().ScriptTap(next, target, 1);
    StepFrames(2);
    return {};
}

void ScenarioRunner::StepFrames(int64_t frames) {
    // The scene boots at the first time step, after the store commands before it.
    if (!host_.booted()) host_.Boot();
    host_.StepFrames(frames);
}

std::string ScenarioRunner::Dump() {
    World& world = host_.world();
    Json dump;
    dump["frame"] = world.time().frame();
    // Rounded to the microsecond: float frame times summed would show noise in the last digits.
    dump["time"] = std::round(world.time().time() * 1e6) / 1e6;
    dump["scene_loads"] = world.scene_load_count();
    dump["profile"] = ProfileJson(store_);
    dump["level"] = nullptr;  // no level flow in the scene yet
    dump["ui"] = UiJson(world);
    Json sounds = Json::array();
    const auto& played = host_.audio().played();
    // Lists the sounds played since the previous dump, so dumping changes state: a second dump
    // straight after the first has an empty list.
    for (std::size_t i = sounds_dumped_; i < played.size(); ++i)
        sounds.push_back(Json{{"clip", played[i].clip},
                              {"volume", played[i].volume},
                              {"muted", played[i].muted},
                              {"frame", played[i].frame}});
    sounds_dumped_ = played.size();
    dump["sounds"] = sounds;
    dump["ads"] = Json::array();
    return dump.dump();
}

}  // namespace mf
