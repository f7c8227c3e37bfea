// mergefield in a browser page: the window's host on WebGL2, driven by the page's animation
// frames, with the profile in the browser's storage (app/web/page.js mounts and mirrors it).
#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdint>
#include <cstdio>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "app/window/window_host.h"
#include "app/window/window_options.h"
#include "app/window/window_session.h"
#include "engine/profile_store.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "tools/scenario/scenario_runner.h"

namespace {

// Folders of the page's file system: the content and font are packed into the download,
// the profile folder is the browser's storage (page.js).
constexpr const char* kContentFolder = "/content";
constexpr const char* kProfileFolder = "/profile";
constexpr const char* kFont = "/fonts/DejaVuSans.ttf";

// clang-format off
// The profile's lock answered and, when held, its folder read from the browser's storage.
EM_JS(int, mf_web_profile_ready, (), {
    return Module.mfProfileReady ? 1 : 0;
});
EM_JS(int, mf_web_profile_lock_held, (), {
    return Module.mfProfileLockHeld ? 1 : 0;
});
EM_JS(void, mf_web_mirror_profile, (), {
    Module.mfMirrorProfile();
});
EM_JS(void, mf_web_ready, (int status), {
    Module.mfReady(status);
});
// The splash goes once the game has drawn, and the after-start work (the offline worker) may
// begin.
EM_JS(void, mf_web_first_frame, (), {
    Module.mfFirstFrameAt = performance.now();
    var splash = document.getElementById('loading');
    // Faded, not taken out: no layout of the page in the middle of the game's start.
    if (splash) splash.style.opacity = '0';
    if (Module.mfAfterStart) setTimeout(Module.mfAfterStart, 0);
});
EM_JS(void, mf_web_mark, (const char* name), {
    if (performance.mark) performance.mark(UTF8ToString(name));
});
EM_JS(int, mf_web_canvas_width, (), {
    return Math.max(1, Math.round(Module.canvas.getBoundingClientRect().width));
});
EM_JS(int, mf_web_canvas_height, (), {
    return Math.max(1, Math.round(Module.canvas.getBoundingClientRect().height));
});
// clang-format on

// Everything the page keeps between its animation frames. main returns to the browser once
// the loop is set up, so this lives on the heap for the page's lifetime.
struct Page {
    mf::WindowOptions options;
    std::string data_folder;
    mf::SceneContent content;
    mf::SceneRegistry scenes;
    mf::ProfileStore::Opened profile;
    std::unique_ptr<mf::WindowHost> host;
    // Answers the page's console and tests (Module.mfDump, Module.mfRun) with the runner's
    // dump and commands, as a script would.
    std::unique_ptr<mf::ScenarioRunner> console;
    std::ostringstream console_out;
    std::string answer;
    uint64_t mirrored_saves = 0;
    // The host made, the profile in use and the renderer finished (the start's last step).
    bool host_ready = false;
    bool drawn = false;
};

Page* page = nullptr;

// Copies the profile to the browser's storage after every frame whose commit wrote to it.
void MirrorNewSaves() {
    if (!page->profile.persistent) return;
    const uint64_t saves = page->profile.store->saved_count();
    if (saves == page->mirrored_saves) return;
    page->mirrored_saves = saves;
    mf_web_mirror_profile();
}

void Frame() {
    page->host->PlayDisplayFrame();
    MirrorNewSaves();
    if (!page->drawn) {
        page->drawn = true;
        mf_web_first_frame();
    }
}

// The start, in steps of their own between which the page may draw and take input (the
// browser counts every long task against the page): the window, its context and the
// renderer's shaders handed to the driver first, so that the browser's GPU process compiles
// them while the content and the profile load (neither needs the context); then the renderer
// finished and the first scene. Each returns main's status, 0 to go on.
int CreateWindow() {
    const mf::WindowOptions& options = page->options;
    std::string error;
    mf::RegisterScenes(page->scenes,
                       options.splash ? mf::StartScene::Splash : mf::StartScene::Game);
    mf::WindowHostOptions host_options = mf::HostOptionsFor(options);
    host_options.window.width = mf_web_canvas_width();
    host_options.window.height = mf_web_canvas_height();
    host_options.renderer.gles = true;
    host_options.renderer.font_path = kFont;
    // The audio device waits for the player's first touch (page.js): no browser lets a page
    // sound before one, and opening it is one of the start's longest stalls.
    host_options.open_audio = false;
    page->host = mf::WindowHost::Begin(page->scenes, host_options, error);
    if (!page->host) {
        std::fprintf(stderr, "mergefield: %s\n", error.c_str());
        return 3;
    }
    return 0;
}

int LoadContent() {
    std::string error;
    if (!mf::SceneContent::Load(page->options.content_dir, page->content, error)) {
        std::fprintf(stderr, "mergefield: %s\n", error.c_str());
        return 2;
    }
    return 0;
}

int OpenProfile() {
    // A second tab of the game finds the profile held by the first, as a second process
    // finds the file locked: it plays on without saving, and says so.
    const mf::WindowOptions& options = page->options;
    page->data_folder = options.data_dir.empty() ? kProfileFolder : options.data_dir;
    page->profile = mf_web_profile_lock_held()
                        ? mf::ProfileStore::Open(page->data_folder)
                        : mf::ProfileStore::Refused(page->data_folder, "database is locked");
    return 0;
}

// The game scene built and the page's console made, once the profile is in use.
void BootScene() {
    page->host->ads().set_unscripted_rewarded(true);
    if (!page->host->booted()) page->host->Boot(mf::kGameSceneIndex);
    page->console =
        std::make_unique<mf::ScenarioRunner>(*page->host, *page->profile.store, page->console_out);
    page->console->set_saves_must_succeed(page->profile.persistent);
}

int StartScene() {
    mf::UseProfile(*page->host, page->profile, page->data_folder, page->content);
    page->mirrored_saves = page->profile.store->saved_count();
    // Without a script the scene needs no renderer yet: it is built while the GPU process may
    // still be compiling. A script draws its frames, so it waits for the renderer's step.
    if (page->options.script.empty()) BootScene();
    return 0;
}

int FinishHost() {
    std::string error;
    if (!page->host->Complete(error)) {
        std::fprintf(stderr, "mergefield: %s\n", error.c_str());
        return 3;
    }
    page->host_ready = true;
    int status = 0;
    if (!page->options.script.empty()) {
        // The whole script plays inside this call, as fast as it goes; the page shows its
        // last frame and play goes on from there.
        page->host->set_real_time(false);
        status = mf::PlayScript(*page->host, *page->profile.store, page->profile.persistent,
                                page->options.script, std::cout, std::cerr);
        std::cout.flush();
        MirrorNewSaves();
        BootScene();
    }
    // The game's clock starts with the first frame, drawn at the end of this step.
    page->host->set_real_time(true);
    return status;
}

bool Always() {
    return true;
}

bool ProfileReady() {
    return mf_web_profile_ready() != 0;
}

struct StartStepEntry {
    const char* name;  // the user timing mark at its end, for the browser's profiles
    int (*run)();
    bool (*ready)();  // false while what the step needs is still on its way
};
constexpr StartStepEntry kStartSteps[] = {{"mf-window", CreateWindow, Always},
                                          {"mf-content", LoadContent, Always},
                                          {"mf-profile", OpenProfile, ProfileReady},
                                          {"mf-scene", StartScene, Always},
                                          {"mf-renderer", FinishHost, Always}};
constexpr std::size_t kStartStepCount = sizeof(kStartSteps) / sizeof(kStartSteps[0]);

void StartStep(void* step_index) {
    const auto step = reinterpret_cast<std::uintptr_t>(step_index);
    if (!kStartSteps[step].ready()) {
        emscripten_async_call(StartStep, step_index, 1);
        return;
    }
    const int status = kStartSteps[step].run();
    mf_web_mark(kStartSteps[step].name);
    const bool last = step + 1 == kStartStepCount;
    // A step that failed ends the start; the last step's status may also be the script's,
    // after which play goes on.
    if (status != 0 && (!last || !page->host_ready)) {
        mf_web_ready(status);
        return;
    }
    if (!last) {
        emscripten_async_call(StartStep, reinterpret_cast<void*>(step + 1), 0);
        return;
    }
    // The script's status is main's; play goes on either way. The first frame is drawn now,
    // not at the next animation frame.
    mf_web_ready(status);
    Frame();
    emscripten_set_main_loop(Frame, 0, false);
}

}  // namespace

// The page calls this when it is hidden (a switch of tab or app, or the tab closing): the
// last changes are committed and mirrored while the page may still run.
extern "C" EMSCRIPTEN_KEEPALIVE void mf_web_page_hidden() {
    if (!page || !page->host_ready) return;
    mf::SaveAtQuit(*page->profile.store, page->profile.persistent, std::cerr);
    MirrorNewSaves();
}

// The player's first touch, click or key (page.js), which lets the page sound: the audio
// device opens, on the browser's audio context that the touch started.
extern "C" EMSCRIPTEN_KEEPALIVE int mf_web_open_audio() {
    if (!page || !page->host_ready) return 0;
    page->host->mixer().Open();
    return 1;
}

// How the page's last copy of the profile to the browser's storage went: a failed one is told
// to the player as a failed save is ("Progress cannot be saved"), once per failing spell.
extern "C" EMSCRIPTEN_KEEPALIVE void mf_web_stored(int ok, const char* reason) {
    if (!page || !page->profile.persistent) return;
    page->profile.store->ReportLastingWrite(ok != 0, reason ? reason : "");
}

// The state as the runner's dump prints it: one line of JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mf_web_dump() {
    if (!page || !page->host_ready || !page->console) return "";
    page->answer = page->console->Dump();
    return page->answer.c_str();
}

// One runner command played now, between two animation frames; empty when it ran, otherwise
// the message a script would stop with. What it prints (a dump) goes to the page's output.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mf_web_run(const char* line) {
    if (!page || !page->host_ready || !page->console) return "the game has not started";
    page->console_out.str("");
    page->answer = page->console->RunLine(line ? line : "");
    MirrorNewSaves();
    const std::string printed = page->console_out.str();
    if (!printed.empty()) std::cout << printed << std::flush;
    return page->answer.c_str();
}

// Where a finger would touch `target` ("button NAME", "unit CELL" or "cell CELL"), in the
// page's CSS pixels from the canvas's top left: x, y as "X Y", or empty when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* mf_web_where(const char* target) {
    if (!page || !page->host_ready || !page->console || !target) return "";
    page->answer.clear();
    std::istringstream words(target);
    std::string kind, name;
    words >> kind >> name;
    std::optional<mf::Vec2> at;
    if (kind == "button") {
        at = page->console->ButtonPoint(name);
    } else if (kind == "unit" || kind == "cell") {
        int cell = -1;
        std::istringstream(name) >> cell;
        at = page->console->BoardPoint(cell, kind == "unit");
    }
    if (!at) return "";
    // Screen pixels run up from the bottom of the game's area, which starts above the
    // banner's strip; the page's run down from the top, in CSS pixels.
    const mf::Vec2 drawable = page->host->drawable_size();
    const mf::Vec2 window = page->host->window().window_size();
    const float scale = window.x / drawable.x;
    const float y = at->y + page->host->ad_overlay().banner_height();
    page->answer = std::to_string(at->x * scale) + " " + std::to_string((drawable.y - y) * scale);
    return page->answer.c_str();
}

int main(int argc, char** argv) {
    mf::WindowOptions options;
    if (std::optional<int> done = mf::ParseWindowOptions(argc, argv, options)) {
        mf_web_ready(*done);
        return *done;
    }
    if (options.content_dir.empty()) options.content_dir = kContentFolder;
    page = new Page();
    page->options = options;
    StartStep(nullptr);
    return 0;
}
