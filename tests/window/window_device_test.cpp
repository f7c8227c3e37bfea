// The desktop's device and clock are the real ones; a script can set only what is scripted.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "app/window/window_host.h"
#include "engine/system_device.h"
#include "platform/analytics.h"
#include "platform/device.h"
#include "scene/game_scene.h"
#include "tests/window/window_game.h"

namespace mf {
namespace {

TEST(WindowDevice, TheWindowAsksTheRealDeviceAndReadsTheSystemClock) {
    SceneRegistry scenes;
    RegisterScenes(scenes);
    // The fixed clock is left unset here, where WindowGame turns it on, so this host runs on
    // system time.
    WindowHostOptions options;
    options.window.width = 270;
    options.window.height = 480;
    options.window.vsync = false;
    options.sounds_folder = std::string(MF_CONTENT_DIR) + "/sounds";
    std::string error;
    std::unique_ptr<WindowHost> host = WindowHost::Create(scenes, options, error);
    ASSERT_NE(host, nullptr) << error;
    // The cast gives null for a missing service as well as for another kind of device, so one
    // check covers both.
    EXPECT_NE(dynamic_cast<SystemDevice*>(host->world().services().Find<Device>()), nullptr);
    EXPECT_EQ(host->world().services().Find<AnalyticsClient>(), &host->analytics());
    EXPECT_EQ(host->fixed_clock(), nullptr);
    EXPECT_EQ(host->scripted_device(), nullptr);
    using namespace std::chrono;
    const int64_t system_now =
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    // The two clocks are read one after the other and cannot be expected to agree to the
    // millisecond; a minute's tolerance absorbs a slow run.
    EXPECT_NEAR(static_cast<double>(host->world().time().UtcNowMilliseconds()),
                static_cast<double>(system_now), 60000.0);
}

TEST(WindowDevice, AScriptSetsTheFixedClockButNotTheRealDevice) {
    test::WindowGame game;
    ASSERT_TRUE(game.ok());
    ASSERT_EQ(game.Play("clock 2026-12-22T10:00:00+01:00\n"), 0) << game.err();
    // 10:00 at +01:00 is 09:00 UTC, which is 1797930000 seconds after the epoch, and the offset is
    // kept apart as 3600 seconds.
    EXPECT_EQ(game.world().time().UtcNowMilliseconds(), 1797930000000);
    EXPECT_EQ(game.world().time().UtcOffsetSeconds(), 3600);
    EXPECT_EQ(game.Play("network off\n"), 2);
    EXPECT_NE(game.err().find("play.txt:1: network: not in this host"), std::string::npos)
        << game.err();
    // Line numbers start again with each Play, but err() keeps the earlier messages, so the new
    // one is searched for, not compared whole.
    EXPECT_EQ(game.Play("language de\n"), 2);
    EXPECT_NE(game.err().find("play.txt:1: language: not in this host"), std::string::npos)
        << game.err();
}

}  // namespace
}  // namespace mf
