// A level played in the window with the mouse and recorded, then replayed headless by the
// scenario runner: the same state and the same step hash.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/window/window_recording.h"
#include "engine/memory_store.h"
#include "tests/support/bounded_child.h"
#include "tests/support/hostile_paths.h"
#include "tests/window/window_game.h"
#include "tools/scenario/step_hash.h"

namespace mf {
namespace {

using Json = nlohmann::json;

// The state as the runner dumps it, without the ad requests: whoever took them last (the
// recorder, or a dump) decides which show.
Json State(GameHost& host, KeyValueStore& store) {
    std::ostringstream ignored;
    ScenarioRunner runner(host, store, ignored);
    Json dump = Json::parse(runner.Dump());
    dump.erase("ads");
    return dump;
}

TEST(WindowRecording, ALevelPlayedWithTheMouseReplaysHeadlessToTheSameStateAndHash) {
    test::TempFolder folder;
    const std::string path = folder.path() + "/session.txt";
    Json played;
    uint64_t played_hash = 0;
    int64_t played_steps = 0;
    {
        // A recording's ads are answered as the sim answers them, as `--record` has them.
        test::WindowGame game(7, 540, 960, /*scripted_ads=*/true);
        ASSERT_TRUE(game.ok());
        game.store().SetInt("coin", 100);
        game.store().SetInt("level_unlock", 2);
        game.store().SetString("current_team",
                               R"({"positions":[{"type":0,"evolution":0,"index_pos":2}]})");
        std::string error;
        std::unique_ptr<WindowRecording> recording = WindowRecording::Open(path, error);
        ASSERT_NE(recording, nullptr) << error;
        WindowHost& host = game.host();
        recording->Begin(host, 7, game.store());
        StepHash hash(game.world());

        host.Boot(kGameSceneIndex);
        host.StepFrames(3);
        test::MouseClick(host, "buy_animal");
        test::MouseClick(host, "buy_human");
        // A player widens the window before the fight: the recording says so, and the replay
        // aims its later points on the same screen.
        host.RequestWindowSize(720, 1280);
        for (int i = 0; i < 120 && host.drawable_size() != Vec2{720, 1280}; ++i) host.StepFrame();
        ASSERT_EQ(host.drawable_size(), (Vec2{720, 1280}));
        test::MouseClick(host, "btn_start");
        host.StepFrames(180);
        ASSERT_TRUE(recording->Finish());
        played = State(host, game.store());
        played_hash = hash.value();
        played_steps = hash.steps();
    }
    ASSERT_EQ(played["level"]["allies"].size(), 3u) << "both purchases were made";

    std::ifstream script(path);
    std::stringstream text;
    text << script.rdbuf();
    EXPECT_NE(text.str().find("screen 720 1280"), std::string::npos) << text.str();
    // The replay is a process of its own: the push start-up runs again.
    FireBaseRemote::ResetProcessState();
    SceneRegistry scenes;
    RegisterScenes(scenes);
    HeadlessHost host(scenes);
    MemoryStore store;
    host.world().services().Provide<KeyValueStore>(&store);
    host.world().services().Provide<SceneContent>(&test::ShippedContent());
    StepHash hash(host.world());
    std::ostringstream out, err;
    ScenarioRunner runner(host, store, out);
    std::istringstream lines(text.str());
    ASSERT_EQ(runner.Run(lines, "session.txt", err), 0) << err.str() << text.str();
    EXPECT_EQ(State(host, store), played);
    EXPECT_EQ(hash.steps(), played_steps);
    EXPECT_EQ(hash.value(), played_hash);
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `--record PATH` over what is not a regular file: refused with the reason before anything is
// recorded, never blocking on a pipe, never emptying a file through a link, never writing into
// a device; what was there stays as it was.
TEST(WindowRecording, APipeALinkOrADeviceAtThePathIsRefusedAndLeftAsItWas) {
    test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string victim = folder.File("victim.txt");
    std::ofstream(victim) << "someone else's bytes";
    const std::vector<test::HostilePath> cases = test::HostileWriteTargets(victim, folder.path());
    int n = 0;
    for (const test::HostilePath& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("session" + std::to_string(n++) + ".txt");
        c.plant(path);
        struct stat before {};
        ASSERT_EQ(::lstat(path.c_str(), &before), 0);
        const test::ChildResult result = test::RunBounded([&] {
            std::string error;
            return WindowRecording::Open(path, error) ? std::string("opened") : error;
        });
        EXPECT_FALSE(result.timed_out());
        EXPECT_EQ(result.said, "cannot write the recording " + path + ": " + c.why);
        struct stat after {};
        ASSERT_EQ(::lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & S_IFMT, before.st_mode & S_IFMT);
        EXPECT_EQ(Bytes(victim), "someone else's bytes");
    }
}

// A regular file at the path is recorded over from its start, as before.
TEST(WindowRecording, AnEarlierRecordingAtThePathIsEmptiedAndWrittenAfresh) {
    test::TempFolder folder;
    const std::string path = folder.File("session.txt");
    std::ofstream(path) << std::string(10000, 'x');
    std::string error;
    ASSERT_NE(WindowRecording::Open(path, error), nullptr) << error;
    EXPECT_EQ(Bytes(path), "");
}

}  // namespace
}  // namespace mf
