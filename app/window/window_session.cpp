#include "app/window/window_session.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "app/sim/scenario_runner.h"
#include "scene/game_scene.h"

namespace mf {

int PlayScript(WindowHost& host, KeyValueStore& store, bool persistent, const std::string& file,
               std::ostream& out, std::ostream& err) {
    ScenarioRunner runner(host, store, out);
    runner.set_saves_must_succeed(persistent);
    host.set_pointer_enabled(false);
    int status = 2;
    std::error_code code;
    if (file == "-") {
        status = runner.Run(std::cin, "-", err);
    } else if (std::filesystem::is_directory(file, code)) {
        err << "mergefield: the script " << file << " is a folder, not a file\n";
    } else {
        errno = 0;
        std::ifstream script(file);
        if (script) {
            status = runner.Run(script, file, err);
        } else {
            err << "mergefield: cannot read the script " << file;
            if (errno != 0) err << " (" << std::strerror(errno) << ")";
            err << "\n";
        }
    }
    host.set_pointer_enabled(true);
    return status;
}

void PlayUntilClosed(WindowHost& host) {
    if (!host.booted()) host.Boot(kGameSceneIndex);
    host.set_real_time(true);
    while (!host.quit_requested()) host.PlayDisplayFrame();
}

int TakeScreenshot(WindowHost& host, int64_t frames, const std::string& path, std::ostream& err) {
    if (!host.booted()) host.Boot(kGameSceneIndex);
    host.set_real_time(false);
    host.StepFrames(frames);
    RgbaImage image;
    std::string error;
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
