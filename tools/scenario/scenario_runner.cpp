#include "tools/scenario/scenario_runner.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <istream>
#include <limits>
#include <memory>
#include <ostream>
#include <sstream>
#include <typeinfo>

#include "board/grid_selection.h"
#include "board/level.h"
#include "board/level_view.h"
#include "engine/doubles/fixed_clock.h"
#include "engine/scripted_device.h"
#include "framework/type_name.h"
#include "platform/assert.h"
#include "platform/button.h"
#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/physics.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "screens/popup.h"
#include "tools/scenario/game_view.h"
#include "tools/scenario/instant_text.h"
#include "tools/scenario/level_units.h"
#include "tools/scenario/number_text.h"
#include "tools/scenario/profile_write.h"
#include "tools/scenario/quoted.h"
#include "tools/scenario/scenario_names.h"

namespace mf {
using game_view::CellOf;
using game_view::LevelOutcome;
using game_view::ScreenOpen;
using scenario_names::KindName;
using scenario_names::TierName;
using scenario_names::WinstatusName;

namespace {

std::vector<std::string> Words(std::string_view line) {
    std::vector<std::string> words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        std::size_t end = at;
        while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        if (end > at) words.emplace_back(line.substr(at, end - at));
        at = end;
    }
    return words;
}

// The text after the first `count` words, as written (for values with spaces).
std::string_view RestAfter(std::string_view line, int count) {
    std::size_t at = 0;
    for (int i = 0; i < count; ++i) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t') ++at;
    }
    if (at < line.size()) ++at;  // the one separator after the last word
    return line.substr(std::min(at, line.size()));
}

template <class T>
std::errc ParseNumber(std::string_view text, T& out) {
    return ParseWholeNumber(text, out);
}

template <class T>
bool ParseInteger(std::string_view text, T& out) {
    return ParseWholeNumber(text, out) == std::errc();
}

bool ParseSeconds(const std::string& text, double& out) {
    return ParseDecimalNumber(text, out) && out >= 0;
}

// A screen coordinate in pixels, read straight into a float as the pointer holds it.
bool ParseCoordinate(const std::string& text, float& out) {
    return ParseDecimalNumber(text, out);
}

// The size cameras and canvases are made with: the headless host's screen.
constexpr Vec2 kDefaultScreen{1080, 1920};

// The pixel size of the screen: the main camera's, which the host keeps current; without a
// camera, the first canvas's.
Vec2 ScreenSize(const World& world) {
    if (const Camera* camera = Camera::main(world)) return camera->screen_size;
    if (const Canvas* canvas = world.FindComponent<Canvas>()) return canvas->screen_size;
    return kDefaultScreen;
}

// A whole number of pixels without decimals, as a reader writes it.
std::string Pixels(float value) {
    std::ostringstream text;
    text << value;
    return text.str();
}

std::string StripComment(std::string_view line) {
    std::size_t hash = line.find('#');
    std::string_view kept = line.substr(0, hash);
    while (!kept.empty() && (kept.back() == ' ' || kept.back() == '\t' || kept.back() == '\r'))
        kept.remove_suffix(1);
    return std::string(kept);
}

// A device language code: letters, digits and '-', 2..35 of them ("en", "pt-BR", "zh-Hant-TW").
bool LanguageCode(std::string_view code) {
    if (code.size() < 2 || code.size() > 35) return false;
    for (char c : code) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter && !(c >= '0' && c <= '9') && c != '-') return false;
    }
    return true;
}

Ally* AllyOnCell(const LevelControl& level, int cell) {
    Ally* found = nullptr;
    ForEachAlly(level, [&](Ally& ally) {
        if (!found && CellOf(level, ally) == cell) found = &ally;
    });
    return found;
}

// Where a drag presses on a unit: the centre of the collider a touch picks it with. The unit's
// feet can lie behind a taller unit on the cell in front; its middle rarely does.
Vec3 PressPoint(const Ally& unit) {
    const Collider* selection = game_view::SelectionCollider(unit.object());
    return selection ? game_view::ColliderCentre(*selection) : unit.transform().position();
}

// Where a drag lets go: over the cell, or for -1 on the field two rows beyond the far row,
// where no cell lies and a finger still reaches (the far field narrows on screen, its sides do
// not), so that a recording of the drag replays.
Vec3 DropPoint(const GridSelection& board, int cell) {
    if (cell >= 0) return board.Cell(cell)->transform().position();
    Vec3 far_row = board.Cell(0)->transform().position();
    Vec3 middle = Lerp(far_row, board.Cell(kBoardCellCount - 1)->transform().position(), 0.5f);
    return Vec3{middle.x, middle.y, middle.z + (far_row.z - middle.z) * 3};
}

std::string UnitOnCell(const LevelControl& level, const Ally& ally) {
    return std::string(KindName(ally.animalType)) + " " + TierName(ally.evolution) + " on cell " +
           std::to_string(CellOf(level, ally));
}

}  // namespace

ScenarioRunner::ScenarioRunner(GameHost& host, KeyValueStore& store, std::ostream& out)
    : host_(host), store_(store), out_(out) {
    host_.world().services().Provide<AnalyticsHookObserver>(&hook_log_);
}

ScenarioRunner::~ScenarioRunner() {
    Services& services = host_.world().services();
    if (services.Find<AnalyticsHookObserver>() == &hook_log_)
        services.Provide<AnalyticsHookObserver>(nullptr);
}

int ScenarioRunner::Run(std::istream& script, std::string_view file_name, std::ostream& err) {
    // The name is echoed with every complaint: escaped, as the lines themselves are.
    std::string shown_name;
    AppendTerminalSafe(shown_name, file_name);
    file_name = shown_name;
    std::string line;
    int number = 0;
    while (std::getline(script, line)) {
        ++number;
        status_ = kBadLine;
        std::string error = Execute(line);
        if (!error.empty()) {
            err << file_name << ":" << number << ": " << error << "\n";
            return status_;
        }
    }
    // A read that failed ends the loop like the end of the script does.
    if (script.bad()) {
        err << file_name << ": cannot read the script after line " << number << "\n";
        return 2;
    }
    return 0;
}

std::string ScenarioRunner::Execute(std::string_view raw) {
    std::string line = StripComment(raw);
    std::vector<std::string> words = Words(line);
    if (words.empty()) return {};
    const std::string& command = words[0];
    if (command == "store") return Store(words, line);
    if (command == "seed") return Seed(words);
    if (command == "screen") return Screen(words);
    if (command == "frames") return Frames(words);
    if (command == "seconds") return Seconds(words);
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
    if (command == "ad") return Ad(words);
    if (command == "clock") return SetClock(words);
    if (command == "network") return Network(words);
    if (command == "language") return Language(words);
    if (command == "until") return Until(words);
    if (command == "drag") {
        if (words.size() != 3) return "drag takes a cell FROM and a cell TO (0..14) or 'off'";
        return Drag(words[1], words[2]);
    }
    if (command == "press") return Press(words);
    if (command == "move") return Move(words);
    if (command == "release") return Release(words);
    if (command == "tap") return Tap(words);
    return "unknown command " + Quoted(command);
}

std::string ScenarioRunner::Frames(const std::vector<std::string>& words) {
    int64_t frames = 0;
    std::errc error =
        words.size() == 2 ? ParseNumber(words[1], frames) : std::errc::invalid_argument;
    // More digits than 64 bits hold are as surely too many as a number past the bound.
    if (error == std::errc::result_out_of_range && words[1][0] != '-') {
        frames = std::numeric_limits<int64_t>::max();
        error = std::errc();
    }
    if (error != std::errc() || frames < 0)
        return "frames takes one whole number of frames, 0 or more";
    if (frames > MaxFramesPerCommand())
        return "frames " + Quoted(words[1]) + ": at most " + std::to_string(MaxFramesPerCommand()) +
               " frames, a day of game time at " + std::to_string(Fps()) + " fps";
    return Step(frames);
}

std::string ScenarioRunner::Seconds(const std::vector<std::string>& words) {
    double seconds = 0;
    if (words.size() != 2 || !ParseSeconds(words[1], seconds))
        return "seconds takes one number of seconds, 0 or more";
    if (seconds > kMaxSecondsPerCommand)
        return "seconds " + Quoted(words[1]) + ": at most " +
               std::to_string(kMaxSecondsPerCommand) + " seconds, a day of game time";
    return Step(FramesFor(seconds));
}

int64_t ScenarioRunner::FramesFor(double seconds) const {
    // Within a day the quotient is a few million at most, so the cast is defined. A frame
    // duration rounded below 1/fps could ask one frame past the day: the day's frames it is.
    double whole = std::ceil(seconds / host_.frame_seconds() - 1e-6);
    return std::min(static_cast<int64_t>(whole), MaxFramesPerCommand());
}

std::string ScenarioRunner::Until(const std::vector<std::string>& words) {
    const char* const kUsage = "until takes 'win', 'lose' or 'screen NAME', then 'max SECONDS'";
    const bool screen = words.size() >= 3 && words[1] == "screen";
    if (!screen && (words.size() < 2 || (words[1] != "win" && words[1] != "lose"))) return kUsage;
    const std::size_t at = screen ? 3 : 2;
    std::string seconds_word = "120";
    double seconds = kDefaultUntilSeconds;
    if (words.size() > at) {
        if (words.size() != at + 2 || words[at] != "max" || !ParseSeconds(words[at + 1], seconds))
            return "until: max takes one number of seconds, 0 or more";
        seconds_word = words[at + 1];
        if (seconds > kMaxSecondsPerCommand)
            return "until: max " + Quoted(seconds_word) + ": at most " +
                   std::to_string(kMaxSecondsPerCommand) + " seconds, a day of game time";
    }
    // The limit counts the frames the command may take: it steps nothing when they do not fit.
    const int64_t frames = FramesFor(seconds);
    if (std::string limit = CheckFrameLimit(frames); !limit.empty()) return limit;
    if (!host_.booted()) StepFrames(0);

    const std::string subject = screen ? "until screen " + Quoted(words[2]) : "until " + words[1];
    for (int64_t stepped = 0;; ++stepped) {
        const winstatus decided = LevelOutcome(host_.world());
        if (screen ? ScreenOpen(host_.world(), words[2]) : WinstatusName(decided) == words[1])
            return {};
        // A level is decided once: waiting on would only run out the time.
        if (!screen && decided != winstatus::none)
            return subject + ": the level was decided the other way (" + WinstatusName(decided) +
                   ") after " + std::to_string(stepped) + " frames";
        if (stepped == frames) break;
        StepFrames(1);
    }
    return subject + ": " + (screen ? "no such screen opened" : "the level is undecided") +
           " after " + Quoted(seconds_word) + " seconds of game time";
}

int64_t ScenarioRunner::Fps() const {
    return std::llround(1.0 / host_.frame_seconds());
}

int64_t ScenarioRunner::MaxFramesPerCommand() const {
    return kMaxSecondsPerCommand * Fps();
}

std::string ScenarioRunner::Store(const std::vector<std::string>& words, std::string_view line) {
    if (words.size() < 3 || (words[1] != "int" && words[1] != "string"))
        return "store takes 'int KEY VALUE' or 'string KEY TEXT'";
    bool as_int = words[1] == "int";
    if (as_int && words.size() != 4) return "store int takes one KEY and one VALUE";
    ProfileWrite write;
    std::string error =
        CheckProfileWrite(words[2], as_int ? std::string_view(words[3]) : RestAfter(line, 3),
                          as_int ? ProfileWrite::As::Integer : ProfileWrite::As::Text, write);
    if (!error.empty()) return "store: " + error;
    write.ApplyTo(store_);
    // Durable when the command ends, as a frame's changes are when the frame ends.
    if (!store_.Commit(error) && saves_must_succeed_) {
        status_ = kCannotSave;
        return "cannot save the profile: " + error;
    }
    return {};
}

std::string ScenarioRunner::Seed(const std::vector<std::string>& words) {
    uint64_t seed = 0;
    if (words.size() != 2 || !ParseInteger(words[1], seed))
        return "seed takes one whole number, 0..18446744073709551615";
    // The scene draws its first numbers as it builds: a later seed would replay nothing.
    if (host_.booted())
        return "seed: the scene has started; a seed goes before every line that steps or aims "
               "(frames, seconds, click, drag, until, press, move, release)";
    host_.world().random().Seed(seed);
    return {};
}

std::string ScenarioRunner::Screen(const std::vector<std::string>& words) {
    const char* const kUsage = "screen takes W H, the screen's width and height in pixels";
    if (words.size() != 3) return kUsage;
    Vec2 size{};
    if (!ParseCoordinate(words[1], size.x) || !ParseCoordinate(words[2], size.y))
        return std::string(kUsage) + ", not " + Quoted(words[1]) + " " + Quoted(words[2]);
    auto fits = [](float edge) { return edge >= 1 && edge <= kMaxScreenPixels; };
    if (!fits(size.x) || !fits(size.y))
        return "screen: " + Quoted(words[1]) + " " + Quoted(words[2]) + ": each edge is 1.." +
               Pixels(kMaxScreenPixels) + " pixels";
    host_.SetScreenSize(size);
    return {};
}

std::optional<Vec2> ScenarioRunner::ButtonPoint(std::string_view name) {
    if (!host_.booted()) StepFrames(0);
    // The topmost of the visible buttons of that name: the one the event system hits first
    // at its own centre.
    std::vector<UiHit> hits;
    std::optional<Vec2> target;
    for (Button* button : host_.world().FindComponents<Button>()) {
        if (button->object().name() != name) continue;
        auto* rect = button->object().GetComponent<RectTransform>();
        if (!rect) continue;
        Rect screen = rect->ScreenRect();
        Vec2 centre = (screen.min + screen.max) * 0.5f;
        host_.event_system().RaycastAll(centre, hits);
        bool on_top = !hits.empty() && hits.front().object.get() == &button->object();
        if (!target || on_top) target = centre;
        if (on_top) break;
    }
    return target;
}

std::optional<Vec2> ScenarioRunner::BoardPoint(int cell, bool unit) {
    if (cell < 0 || cell >= kBoardCellCount) return std::nullopt;
    if (!host_.booted()) StepFrames(0);
    const LevelControl* level = LevelView::Of(host_.world()).get();
    GridSelection* board = level ? level->grid.get() : nullptr;
    Camera* camera = Camera::main(host_.world());
    if (!board || !camera) return std::nullopt;
    Vec3 world{};
    if (unit) {
        Ally* found = AllyOnCell(*level, cell);
        if (!found) return std::nullopt;
        world = PressPoint(*found);
    } else {
        world = DropPoint(*board, cell);
    }
    const Vec3 p = camera->WorldToScreenPoint(world);
    return Vec2{p.x, p.y};
}

std::string ScenarioRunner::Click(std::string_view name) {
    if (std::string held = PointerHeld("click"); !held.empty()) return held;
    if (std::string limit = CheckFrameLimit(2); !limit.empty()) return limit;
    const std::optional<Vec2> target = ButtonPoint(name);
    if (!target) return "no visible button named " + Quoted(name);
    int64_t next = host_.world().time().frame() + 1;
    host_.input().ScriptTap(next, *target, 1);
    StepFrames(2);
    return {};
}

std::string ScenarioRunner::Ad(const std::vector<std::string>& words) {
    if (words.size() == 3 && words[1] == "rewarded" &&
        (words[2] == "complete" || words[2] == "fail")) {
        host_.ads().ScriptRewarded(words[2] == "complete");
        return {};
    }
    if (words.size() == 3 && words[1] == "interstitial" &&
        (words[2] == "shown" || words[2] == "none")) {
        host_.ads().ScriptInterstitial(words[2] == "shown");
        return {};
    }
    return "ad takes 'rewarded complete|fail' or 'interstitial shown|none'";
}

std::string ScenarioRunner::Drag(const std::string& from_word, const std::string& to_word) {
    int from = -1, to = -1;
    bool off = to_word == "off";
    if (!ParseInteger(from_word, from) || from < 0 || from >= kBoardCellCount)
        return "drag: FROM must be a cell 0..14";
    if (!off && (!ParseInteger(to_word, to) || to < 0 || to >= kBoardCellCount))
        return "drag: TO must be a cell 0..14 or 'off'";
    if (std::string held = PointerHeld("drag"); !held.empty()) return held;
    constexpr int kMoveFrames = 10;
    if (std::string limit = CheckFrameLimit(kMoveFrames + 2); !limit.empty()) return limit;
    if (!host_.booted()) StepFrames(0);
    const LevelControl* level = LevelView::Of(host_.world()).get();
    GridSelection* board = level ? level->grid.get() : nullptr;
    Camera* camera = Camera::main(host_.world());
    if (!board || !camera) return "drag: the scene has no board to drag on";
    Ally* unit = AllyOnCell(*level, from);
    if (!unit) return "drag: no unit stands on cell " + std::to_string(from);

    const Vec3 start_world = PressPoint(*unit);
    const Vec3 end_world = DropPoint(*board, off ? -1 : to);
    auto screen = [camera](Vec3 world) {
        Vec3 p = camera->WorldToScreenPoint(world);
        return Vec2{p.x, p.y};
    };
    // Press on the unit and see what the touch picked up before moving anything.
    int64_t frame = host_.world().time().frame() + 1;
    host_.input().SetScript({{frame, PointerInput::Step::Kind::Down, screen(start_world)}});
    StepFrames(1);
    Ally* picked = Ally::current.get();
    if (picked != unit)
        return "drag: the press on the " + UnitOnCell(*level, *unit) + " picked up " +
               (picked ? "the " + UnitOnCell(*level, *picked) : std::string("no unit")) +
               "; the run stops with the pointer held";
    // Glide over the ground in even steps, release over the target. The last step lands on the
    // target exactly, so that `release` after the same moves lets go where a drag does.
    std::vector<PointerInput::Step> steps;
    for (int i = 1; i <= kMoveFrames; ++i) {
        Vec3 at = i == kMoveFrames
                      ? end_world
                      : Lerp(start_world, end_world, static_cast<float>(i) / kMoveFrames);
        steps.push_back({frame + i, PointerInput::Step::Kind::Move, screen(at)});
    }
    steps.push_back({frame + kMoveFrames + 1, PointerInput::Step::Kind::Up, screen(end_world)});
    host_.input().SetScript(std::move(steps));
    StepFrames(kMoveFrames + 1);
    return {};
}

std::string ScenarioRunner::Press(const std::vector<std::string>& words) {
    if (words.size() != 3) return "press takes X Y, a screen point in pixels";
    if (std::string held = PointerHeld("press"); !held.empty()) return held;
    Vec2 point{};
    if (std::string error = ScreenPoint(words, point); !error.empty()) return error;
    host_.input().PointerDown(point);
    StepFrames(1);
    return {};
}

std::string ScenarioRunner::Move(const std::vector<std::string>& words) {
    if (words.size() != 3) return "move takes X Y, a screen point in pixels";
    Vec2 point{};
    if (std::string error = ScreenPoint(words, point); !error.empty()) return error;
    host_.input().PointerMove(point);
    StepFrames(1);
    return {};
}

std::string ScenarioRunner::Release(const std::vector<std::string>& words) {
    if (words.size() != 1) return "release takes nothing after it";
    if (!host_.input().pointer().held) return "release: the pointer is not down";
    if (std::string limit = CheckFrameLimit(1); !limit.empty()) return limit;
    // Where the last press or move left it, as a finger lifts.
    host_.input().PointerUp(host_.input().pointer().position);
    StepFrames(1);
    return {};
}

std::string ScenarioRunner::Tap(const std::vector<std::string>& words) {
    if (words.size() != 3) return "tap takes X Y, a screen point in pixels";
    if (std::string held = PointerHeld("tap"); !held.empty()) return held;
    if (std::string limit = CheckFrameLimit(2); !limit.empty()) return limit;
    Vec2 point{};
    if (std::string error = ScreenPoint(words, point); !error.empty()) return error;
    // A finger down for one frame and up the next, as `press` then `release` play it.
    host_.input().PointerDown(point);
    StepFrames(1);
    host_.input().PointerUp(point);
    StepFrames(1);
    return {};
}

std::string ScenarioRunner::ScreenPoint(const std::vector<std::string>& words, Vec2& out) {
    const std::string& command = words[0];
    if (!ParseCoordinate(words[1], out.x))
        return command + ": X must be a finite number of pixels, not " + Quoted(words[1]);
    if (!ParseCoordinate(words[2], out.y))
        return command + ": Y must be a finite number of pixels, not " + Quoted(words[2]);
    if (std::string limit = CheckFrameLimit(1); !limit.empty()) return limit;
    if (!host_.booted()) StepFrames(0);
    // Both edges are on the screen: a host may flip y to either of them.
    const Vec2 screen = ScreenSize(host_.world());
    if (out.x < 0 || out.x > screen.x || out.y < 0 || out.y > screen.y)
        return command + ": " + Quoted(words[1]) + " " + Quoted(words[2]) +
               " lies off the screen, 0.." + Pixels(screen.x) + " by 0.." + Pixels(screen.y) +
               " pixels";
    return {};
}

std::string ScenarioRunner::PointerHeld(std::string_view command) const {
    if (!host_.input().pointer().held) return {};
    return std::string(command) + ": the pointer is held down; release it first";
}

void ScenarioRunner::set_frame_limit(int64_t frames) {
    MF_ASSERT(frames >= 0, "set_frame_limit takes a number of frames, 0 or more");
    frame_limit_ = frames;
}

std::string ScenarioRunner::CheckFrameLimit(int64_t frames) const {
    // frames_stepped_ never passes the limit, so the subtraction cannot overflow.
    if (frames <= frame_limit_ - frames_stepped_) return {};
    return "past the run's frame limit: " + std::to_string(frames_stepped_) + " of " +
           std::to_string(frame_limit_) + " frames stepped, this command steps " +
           std::to_string(frames);
}

std::string ScenarioRunner::Step(int64_t frames) {
    std::string limit = CheckFrameLimit(frames);
    if (limit.empty()) StepFrames(frames);
    return limit;
}

void ScenarioRunner::StepFrames(int64_t frames) {
    // The scene boots at the first time step, after the store commands before it.
    if (!host_.booted()) host_.Boot();
    host_.StepFrames(frames);
    frames_stepped_ += frames;
}

std::string ScenarioRunner::SetClock(const std::vector<std::string>& words) {
    if (words.size() != 2)
        return "clock takes one date and time with its zone, as 2026-12-22T10:00:00+01:00";
    Instant instant;
    if (!ParseInstant(words[1], instant))
        return "clock " + Quoted(words[1]) +
               ": not an ISO-8601 date and time with Z or an offset, as "
               "2026-12-22T10:00:00+01:00";
    FixedClock* clock = host_.fixed_clock();
    if (!clock) return "clock: not in this host, which reads the device's clock";
    clock->SetNow(instant.utc_milliseconds, instant.utc_offset_seconds);
    return {};
}

std::string ScenarioRunner::Network(const std::vector<std::string>& words) {
    if (words.size() != 2 || (words[1] != "on" && words[1] != "off"))
        return "network takes 'on' or 'off'";
    ScriptedDevice* device = host_.scripted_device();
    if (!device) return "network: not in this host, which asks the real device";
    device->set_network_reachable(words[1] == "on");
    return {};
}

std::string ScenarioRunner::Language(const std::vector<std::string>& words) {
    if (words.size() != 2) return "language takes one code, as en or pt-BR";
    if (!LanguageCode(words[1]))
        return "language " + Quoted(words[1]) + ": a code is 2..35 letters, digits and '-'";
    ScriptedDevice* device = host_.scripted_device();
    if (!device) return "language: not in this host, which asks the real device";
    device->set_language(words[1]);
    return {};
}

}  // namespace mf
