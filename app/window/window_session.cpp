#include "app/window/window_session.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <streambuf>
#include <system_error>

#include "scene/game_scene.h"
#include "tools/scenario/quoted.h"
#include "tools/scenario/scenario_runner.h"
#include "tools/scenario/script_file.h"

namespace mf {

namespace {

// The script's text up to the moment the window is closed: the runner then reads its end, so
// no line after the one playing runs (no store line writes, no dump prints).
class UntilClosed final : public std::streambuf {
public:
    UntilClosed(std::streambuf& source, const WindowHost& host) : source_(source), host_(host) {}

protected:
    // Hands out one character at a time, so the window is checked before each one. A larger buffer
    // would let the runner go on through lines already read after the window had closed.
    int_type underflow() override {
        if (host_.quit_requested()) return traits_type::eof();
        const int_type next = source_.sbumpc();
        if (traits_type::eq_int_type(next, traits_type::eof())) return next;
        char_ = traits_type::to_char_type(next);
        setg(&char_, &char_, &char_ + 1);
        return next;
    }

private:
    std::streambuf& source_;
    const WindowHost& host_;
    char char_ = 0;
};

int Run(ScenarioRunner& runner, WindowHost& host, std::istream& script, const std::string& name,
        std::ostream& err) {
    UntilClosed text(*script.rdbuf(), host);
    std::istream lines(&text);
    // The line playing when the window closed stops short: its complaint would mislead.
    std::ostringstream complaints;
    const int status = runner.Run(lines, name, complaints);
    // A closed window counts as a normal end: the runner's status and complaints are both dropped.
    if (host.quit_requested()) {
        err << "mergefield: the window was closed before the script ended\n";
        return 0;
    }
    err << complaints.str();
    if (script.bad() && status == 0) {
        err << name << ": cannot read the script\n";
        return 2;
    }
    return status;
}

}  // namespace

WindowHostOptions HostOptionsFor(const WindowOptions& options) {
    WindowHostOptions host;
    host.seed = options.seed;
    host.sounds_folder = options.content_dir + "/sounds";
    host.fixed_clock = !options.script.empty();
    host.scripted_ads = (!options.script.empty() && !options.local_ads) || !options.record.empty();
    host.ads.fill_rate = options.ad_fill;
    host.ads.load_latency_seconds = options.ad_latency;
    // Its own numbers, repeatable with the game's seed but never drawn from the game's.
    host.ads.seed = options.seed;
    // A script with the local network's ads plays the same every time: its loads are answered
    // in the frame they fall due, not whenever the worker thread gets a turn.
    if (options.local_ads) host.ads.timers = AdTimerThread::Inline;
    return host;
}

void UseProfile(WindowHost& host, ProfileStore::Opened& profile, const std::string& data_folder,
                SceneContent& content) {
    if (profile.persistent) {
        host.WriteAnalyticsTo(data_folder);
        host.KeepMessagingIn(data_folder);
    }
    // The world gets plain pointers: the store still belongs to `profile`, so both it and
    // `content` must live as long as the world may use them.
    host.world().services().Provide<KeyValueStore>(profile.store.get());
    host.world().services().Provide<SceneContent>(&content);
}

int PlayScript(WindowHost& host, KeyValueStore& store, bool persistent, const std::string& file,
               std::ostream& out, std::ostream& err) {
    ScenarioRunner runner(host, store, out);
    runner.set_saves_must_succeed(persistent);
    host.set_pointer_enabled(false);
    int status = 2;
    std::error_code code;
    if (file == "-") {
        status = Run(runner, host, std::cin, "-", err);
    } else if (std::filesystem::is_directory(file, code)) {
        err << "mergefield: the script " << file << " is a folder, not a file\n";
    } else {
        // Read whole first: a pipe or a device in its place is refused before anything plays.
        std::string text, error;
        if (ReadScriptFile(file, text, error)) {
            std::istringstream script(std::move(text));
            status = Run(runner, host, script, file, err);
        } else {
            std::string shown;
            AppendTerminalSafe(shown,
                               "mergefield: cannot read the script " + file + " (" + error + ")");
            err << shown << "\n";
        }
    }
    host.set_pointer_enabled(true);
    return status;
}

void PlayUntilClosed(WindowHost& host) {
    // A script may already have booted a scene; booting again would throw away the state it
    // reached.
    if (!host.booted()) host.Boot(kGameSceneIndex);
    host.set_real_time(true);
    while (!host.quit_requested()) host.PlayDisplayFrame();
}

int TakeScreenshot(WindowHost& host, int64_t frames, const std::string& path, std::ostream& err) {
    if (!host.booted()) host.Boot(kGameSceneIndex);
    host.set_real_time(false);
    // With 0 frames nothing is stepped, and Capture still draws the current state for the picture.
    host.StepFrames(frames);
    RgbaImage image;
    std::string error;
    // The first failure skips the rest, so `error` holds the reason of the step that failed.
    if (!host.Capture(image, error) || !WritePng(path, image, error)) {
        err << "mergefield: no screenshot: " << error << "\n";
        return 1;
    }
    return 0;
}

bool SaveAtQuit(KeyValueStore& store, bool persistent, std::ostream& err) {
    std::string error;
    // A profile that was never opened said so at start-up; there is nothing to save it to.
    if (!persistent || store.Commit(error)) return true;
    err << "mergefield: cannot save the profile: " << error << "\n";
    return false;
}

}  // namespace mf
