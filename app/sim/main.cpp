// mergefield-sim: the game without a window, stepped at a fixed frame duration.
#include <CLI/CLI.hpp>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "app/sim/content_dir_option.h"
#include "app/sim/data_dir_option.h"
#include "app/sim/level_summary.h"
#include "app/sim/parse_error_exit.h"
#include "app/sim/profile_command.h"
#include "app/sim/run_command.h"
#include "engine/data_folder.h"
#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "engine/profile_store.h"
#include "platform/log.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "tools/campaign/campaign_command.h"
#include "tools/scenario/number_options.h"
#include "tools/scenario/quoted.h"
#include "tools/scenario/scenario_runner.h"
#include "tools/tune/tune_command.h"

namespace {

// Every frame commits its own changes; this is the commit at quit, for anything written
// since. A profile that was never opened has said so at start-up already.
bool SaveAtQuit(mf::KeyValueStore& store, bool persistent) {
    std::string error;
    if (!persistent || store.Commit(error)) return true;
    std::fprintf(stderr, "mergefield-sim: cannot save the profile: %s\n", error.c_str());
    return false;
}

// A run whose profile lives only in memory has nothing left to save once it has played:
// release builds end it there, and leave the scene's teardown and the freeing of its memory
// to the system, which does both at once. Builds with the sanitizers, and debug builds, tear
// down in full, so that the leak checker still sees every allocation freed; so does the
// browser build, whose runtime has its own exit to run.
#if defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG) || defined(__EMSCRIPTEN__)
constexpr bool kExitWithoutTeardown = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kExitWithoutTeardown = false;
#else
constexpr bool kExitWithoutTeardown = true;
#endif
#else
constexpr bool kExitWithoutTeardown = true;
#endif

[[nodiscard]] int EndRun(int code, bool persistent) {
    if (!kExitWithoutTeardown || persistent) return code;
    // What exit would have flushed: the streams, then every stdio buffer under them.
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{
        "mergefield-sim: plays mergefield without a window, frame by frame, at a fixed "
        "frame duration and with seeded random numbers",
        "mergefield-sim"};
    std::string data_dir;
    uint64_t seed = 1;
    int fps = 60;
    int64_t frames = 60;
    std::string content_dir;
    bool splash = false;
    mf::AddDataDirOption(app, data_dir);
    app.add_option("--seed", seed, "seed of the game's random numbers; a seed repeats a run")
        ->check(mf::WholeNumberOption<uint64_t>())
        ->capture_default_str();
    app.add_option("--fps", fps, "frames per second of game time")
        ->check(mf::WholeNumberOption<int>())
        ->check(CLI::Range(1, 1000))
        ->capture_default_str();
    app.add_option("--frames", frames,
                   "number of frames to step, at most a day of game time as a script's `frames`")
        ->check(mf::WholeNumberOption<int64_t>(0))
        ->capture_default_str();
    mf::AddContentDirOption(app, content_dir);
    app.add_flag("--splash", splash,
                 "start in the splash scene, whose loader brings the game scene up after three "
                 "seconds (every level's end passes through it too)");
    // Options of the program may also follow a subcommand: `run FILE --seed 7`. Set before
    // the subcommands are made, which copy it.
    app.fallthrough();
    mf::ProfileCommand profile_command(app);
    mf::RunCommand run_command(app);
    mf::CampaignCommand campaign_command(app);
    mf::TuneCommand tune_command(app);

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // CLI11 words the message; unknown options and bad values exit with status 2.
        return mf::ParseErrorExit(app, e);
    }
    // The bound of a script's `frames` line, so that no command line steps longer either.
    if (const int64_t most = mf::ScenarioRunner::kMaxSecondsPerCommand * fps; frames > most) {
        std::fprintf(stderr,
                     "mergefield-sim: --frames %lld: at most %lld frames, a day of game time at "
                     "%d fps\n",
                     static_cast<long long>(frames), static_cast<long long>(most), fps);
        return 2;
    }

    content_dir = mf::ContentFolderOrSay(content_dir, "mergefield-sim");
    if (content_dir.empty()) return 2;
    // Bad content stops start-up before the profile is opened, so nothing is written to it.
    mf::SceneContent content;
    std::string content_error;
    if (!mf::SceneContent::Load(content_dir, content, content_error)) {
        std::fprintf(stderr, "mergefield-sim: %s\n", content_error.c_str());
        return 2;
    }
    // Before the profile is opened and anything played: a campaign's files are regular files.
    if (std::string error; campaign_command.requested() && !campaign_command.CheckFiles(error)) {
        std::string shown;
        mf::AppendTerminalSafe(shown, error);
        std::fprintf(stderr, "mergefield-sim: campaign: %s\n", shown.c_str());
        return 2;
    }
    std::error_code self_code;
    const std::string self_path =
        std::filesystem::read_symlink("/proc/self/exe", self_code).string();
    const std::string self = self_code ? std::string(argv[0]) : self_path;
    // The tuner plays every campaign in a child process of this program.
    if (tune_command.requested()) return tune_command.Run(self, seed, fps, content_dir);
    if (campaign_command.requested() && campaign_command.parallel()) {
        // Every run is a child process of this program with a profile of its own in memory.
        std::vector<std::string> forwarded{"--fps", std::to_string(fps), "--content-dir",
                                           content_dir};
        if (splash) forwarded.emplace_back("--splash");
        return campaign_command.RunParallel(self, seed, forwarded);
    }
    mf::ProfileStore::Opened profile;
    const std::string data_folder = mf::DataFolder::FromEnvironment(data_dir);
    if ((run_command.requested() && run_command.memory()) ||
        (campaign_command.requested() && campaign_command.memory()))
        profile.store = std::make_unique<mf::MemoryStore>();
    else
        profile = mf::ProfileStore::Open(data_folder);
    if (profile_command.requested()) return profile_command.Run(*profile.store, profile.persistent);

    mf::SceneRegistry scenes;
    mf::RegisterScenes(scenes, splash ? mf::StartScene::Splash : mf::StartScene::Game);
    mf::HeadlessHost host(scenes, mf::HeadlessOptions{.fps = fps, .seed = seed});
    host.world().services().Provide<mf::KeyValueStore>(profile.store.get());
    host.world().services().Provide<mf::SceneContent>(&content);
    // Events and push subscriptions sit beside a profile that is saved; a throw-away profile
    // leaves no file.
    if (profile.persistent) {
        host.WriteAnalyticsTo(data_folder);
        host.KeepMessagingIn(data_folder);
    }
    if (run_command.requested()) {
        int code = run_command.Run(host, *profile.store, profile.persistent);
        return EndRun(SaveAtQuit(*profile.store, profile.persistent) ? code : 1,
                      profile.persistent);
    }
    if (campaign_command.requested()) {
        int code = campaign_command.Run(host, *profile.store, profile.persistent, seed);
        return SaveAtQuit(*profile.store, profile.persistent) ? code : 1;
    }
    host.Boot(mf::kGameSceneIndex);
    host.StepFrames(frames);
    if (!SaveAtQuit(*profile.store, profile.persistent)) return 1;

    mf::World& world = host.world();
    std::printf("mergefield-sim: %lld frames (%.2f s of game time) in scene %d, %zu objects\n",
                static_cast<long long>(world.time().frame()), world.time().time(),
                world.scene_index(), world.object_count());
    std::fputs(mf::LevelSummary(world).c_str(), stdout);
    return 0;
}
