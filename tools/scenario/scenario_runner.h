#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/game_host.h"
#include "platform/key_value_store.h"
#include "platform/math.h"
#include "services/analytics_hook.h"

namespace mf {

// Plays a scenario script in the headless host: one command a line, '#' starts a comment.
//
//   store int KEY VALUE | store string KEY TEXT   write a profile key, checked as profile set
//   seed N                                         reseed the random numbers, before boot only
//   screen W H                                     the screen's size in pixels, 1..16384 each
//   frames N | seconds S                           advance time (the scene boots at the first),
//                                                  at most a day of game time a command
//   click NAME                                     tap the visible button named NAME
//   drag FROM TO|off                               drag the unit on cell FROM to a cell
//   press X Y | move X Y | release                 the pointer at a screen point, one frame
//   tap X Y                                        press and release there, two frames
//   until win|lose|screen NAME [max SECONDS]       step until the level is decided or a
//                                                  screen opens (120 s of game time at most)
//   ad rewarded complete|fail | ad interstitial shown|none
//   clock 2026-12-22T10:00:00+01:00                the clock reads that instant and zone now,
//                                                  and moves on with game time
//   network on|off | language CODE                 the device's answers from now on
//   dump                                           print the state as one line of JSON
//
// The first bad line stops the run with "FILE:LINE: message"; every command before it has
// taken effect (each store write is durable when its command ends).
class ScenarioRunner {
public:
    // The most game time one command may step: far more than any level takes, and few enough
    // frames that every command ends.
    static constexpr int64_t kMaxSecondsPerCommand = 24 * 60 * 60;
    // How long `until` waits when its line names no limit.
    static constexpr double kDefaultUntilSeconds = 120;
    // The largest screen edge `screen` takes, in pixels: past any display's.
    static constexpr float kMaxScreenPixels = 16384;

    ScenarioRunner(GameHost& host, KeyValueStore& store, std::ostream& out);
    ~ScenarioRunner();
    ScenarioRunner(const ScenarioRunner&) = delete;
    ScenarioRunner& operator=(const ScenarioRunner&) = delete;

    // Returns 0 when every line ran, 2 at the first bad line or a failed read, 1 when a
    // store line could not be saved (its message written to err).
    int Run(std::istream& script, std::string_view file_name, std::ostream& err);

    // Off for a profile that could not be opened: the game plays it in memory, having said
    // so, and its store lines are not failures.
    void set_saves_must_succeed(bool on) { saves_must_succeed_ = on; }
    // Hook events kept for the next dump.
    std::size_t hook_events_kept() const { return hook_log_.events.size(); }

    // The most frames the whole run may step, for tools that play untrusted scripts: a
    // command that would step past it is a bad line and steps nothing. No limit by default.
    void set_frame_limit(int64_t frames);

    // The state as one line of JSON (written in scenario_dump.cpp).
    std::string Dump();

    // Where a player touches, in screen pixels (y up), as `click` and `drag` do: the centre of
    // the topmost visible button named `name`; the point a drag presses on the unit standing
    // on `cell` (`unit`), or lets go over the cell. Nothing when there is no such button, unit
    // or board. Boots the scene first.
    std::optional<Vec2> ButtonPoint(std::string_view name);
    std::optional<Vec2> BoardPoint(int cell, bool unit);

    // One line of a script, for a program that plays through the runner's commands (the
    // campaign bot): empty when it ran, otherwise the message a script would stop with.
    std::string RunLine(std::string_view line) { return Execute(line); }

private:
    // An empty result means the command ran; otherwise it is the error message.
    std::string Execute(std::string_view line);
    std::string Frames(const std::vector<std::string>& words);
    std::string Seconds(const std::vector<std::string>& words);
    std::string Until(const std::vector<std::string>& words);
    // Whole frames covering this much game time, at most a day's.
    int64_t FramesFor(double seconds) const;
    // The run's frames per second, as the host's frame duration gives them.
    int64_t Fps() const;
    int64_t MaxFramesPerCommand() const;
    std::string Store(const std::vector<std::string>& words, std::string_view line);
    std::string Seed(const std::vector<std::string>& words);
    std::string Screen(const std::vector<std::string>& words);
    std::string Click(std::string_view name);
    std::string Ad(const std::vector<std::string>& words);
    std::string SetClock(const std::vector<std::string>& words);
    std::string Network(const std::vector<std::string>& words);
    std::string Language(const std::vector<std::string>& words);
    std::string Drag(const std::string& from, const std::string& to);
    std::string Press(const std::vector<std::string>& words);
    std::string Move(const std::vector<std::string>& words);
    std::string Release(const std::vector<std::string>& words);
    std::string Tap(const std::vector<std::string>& words);
    // Reads words[1] and words[2] as X and Y; empty when they are a point on the screen,
    // otherwise the message. Boots the scene, whose camera says how large the screen is.
    std::string ScreenPoint(const std::vector<std::string>& words, Vec2& out);
    // The message for a command that presses while the pointer is held down (by a `press`,
    // or a drag that stopped on its press); empty when it is up.
    std::string PointerHeld(std::string_view command) const;
    // Empty when `frames` more frames fit in the run's limit; otherwise the message.
    std::string CheckFrameLimit(int64_t frames) const;
    // Steps unless the limit refuses; returns CheckFrameLimit's message.
    std::string Step(int64_t frames);
    void StepFrames(int64_t frames);

    // The analytics hook's triples since the last dump.
    class HookLog final : public AnalyticsHookObserver {
    public:
        struct Event {
            std::string event, key, value;
        };
        // A run that never dumps (the campaign bot's) keeps the newest only.
        static constexpr std::size_t kKept = 1024;
        void OnHookEvent(std::string_view event, std::string_view key,
                         std::string_view value) override {
            if (events.size() >= kKept) events.erase(events.begin(), events.begin() + kKept / 2);
            events.push_back({std::string(event), std::string(key), std::string(value)});
        }
        std::vector<Event> events;
    };

    GameHost& host_;
    KeyValueStore& store_;
    HookLog hook_log_;
    std::ostream& out_;
    std::size_t sounds_dumped_ = 0;
    int64_t frame_limit_ = std::numeric_limits<int64_t>::max();
    int64_t frames_stepped_ = 0;
    static constexpr int kBadLine = 2;
    static constexpr int kCannotSave = 1;
    int status_ = kBadLine;  // the exit status for the error Execute returns
    bool saves_must_succeed_ = true;
};

}  // namespace mf
