// mergefield: the game in a desktop window.
#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "app/sim/content_dir_option.h"
#include "app/window/window_host.h"
#include "app/window/window_options.h"
#include "app/window/window_recording.h"
#include "app/window/window_session.h"
#include "engine/data_folder.h"
#include "engine/profile_store.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"

namespace {

// The window (or its OpenGL context) could not be made: scripts/play then plays headless.
constexpr int kNoWindow = 3;

int Play(const mf::WindowOptions& options) {
    // Bad content stops start-up before the profile is opened, so nothing is written to it.
    mf::SceneContent content;
    std::string error;
    if (!mf::SceneContent::Load(options.content_dir, content, error)) {
        std::fprintf(stderr, "mergefield: %s\n", error.c_str());
        return 2;
    }
    mf::SceneRegistry scenes;
    mf::RegisterScenes(scenes, options.splash ? mf::StartScene::Splash : mf::StartScene::Game);
    // Before the host: the world may still read the profile while it tears down.
    mf::ProfileStore::Opened profile;
    mf::WindowHostOptions host_options = mf::HostOptionsFor(options);
    host_options.window.width = options.width;
    host_options.window.height = options.height;
    host_options.window.visible = options.screenshot.empty();
    std::unique_ptr<mf::WindowHost> host = mf::WindowHost::Create(scenes, host_options, error);
    if (!host) {
        std::fprintf(stderr, "mergefield: %s\n", error.c_str());
        return kNoWindow;
    }
    const std::string data_folder = mf::DataFolder::FromEnvironment(options.data_dir);
    profile = mf::ProfileStore::Open(data_folder);
    mf::UseProfile(*host, profile, data_folder, content);
    std::unique_ptr<mf::WindowRecording> recording;
    if (!options.record.empty()) {
        recording = mf::WindowRecording::Open(options.record, error);
        if (!recording) {
            std::fprintf(stderr, "mergefield: %s\n", error.c_str());
            return 2;
        }
        recording->Begin(*host, options.seed, *profile.store);
    }

    int status = 0;
    if (!options.script.empty()) {
        host->set_real_time(options.screenshot.empty());
        status = mf::PlayScript(*host, *profile.store, profile.persistent, options.script,
                                std::cout, std::cerr);
        std::cout.flush();
    }
    // Nobody scripts the ads from here on: a rewarded video pays at once.
    host->ads().set_unscripted_rewarded(true);
    if (status == 0 && !host->quit_requested()) {
        if (!options.screenshot.empty())
            status = mf::TakeScreenshot(*host, options.frames, options.screenshot, std::cerr);
        else
            mf::PlayUntilClosed(*host);
    }
    if (recording && !recording->Finish()) {
        std::fprintf(stderr, "mergefield: the recording %s is incomplete: a write failed\n",
                     options.record.c_str());
        status = 1;
    }
    if (!mf::SaveAtQuit(*profile.store, profile.persistent, std::cerr)) return 1;
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    mf::WindowOptions options;
    if (std::optional<int> done = mf::ParseWindowOptions(argc, argv, options)) return *done;
    options.content_dir = mf::ContentFolderOrSay(options.content_dir, "mergefield");
    if (options.content_dir.empty()) return 2;
    const int status = Play(options);
    SDL_Quit();
    return status;
}
