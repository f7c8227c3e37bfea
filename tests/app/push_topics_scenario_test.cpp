// Launches of the game on one profile folder, each a fresh process as `mergefield-sim run
// --data-dir` plays it: the device's push topics follow its language and zone from launch to
// launch, and the profile keeps the pair last asked for.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "engine/profile_store.h"
#include "scene/game_scene.h"
#include "services/fire_base_remote.h"
#include "tests/board/headless_game.h"
#include "tests/support/temp_folder.h"
#include "tools/scenario/scenario_runner.h"

namespace mf {
namespace {

using Json = nlohmann::json;
using Topics = std::vector<std::string>;

struct Launch {
    int status = 0;
    std::string err;
    Json dump;
};

// One process: the profile and the client's file opened from the folder, the script played
// frame by frame, the profile saved at quit.
Launch PlayOn(const std::string& folder, const std::string& script) {
    FireBaseRemote::ResetProcessState();
    ProfileStore::Opened profile = ProfileStore::Open(folder);
    EXPECT_TRUE(profile.persistent) << profile.warning;
    SceneRegistry scenes;
    RegisterScenes(scenes);
    HeadlessHost host(scenes, HeadlessOptions{.seed = 7});
    host.world().services().Provide<KeyValueStore>(profile.store.get());
    host.world().services().Provide<SceneContent>(&test::ShippedContent());
    host.KeepMessagingIn(folder);
    std::ostringstream out, err;
    ScenarioRunner runner(host, *profile.store, out);
    std::istringstream in(script);
    Launch launch;
    launch.status = runner.Run(in, "launch.txt", err);
    launch.err = err.str();
    std::string error;
    EXPECT_TRUE(profile.store->Commit(error)) << error;
    std::istringstream lines(out.str());
    for (std::string line; std::getline(lines, line);) launch.dump = Json::parse(line);
    return launch;
}

std::string Device(const std::string& language, const std::string& zone,
                   const std::string& network = "on") {
    return "language " + language + "\nclock 2026-03-20T10:00:00" + zone + "\nnetwork " + network +
           "\nframes 6\ndump\n";
}

TEST(PushTopicsOnAFolder, TheTopicsFollowTheDevicesLanguageAndZoneFromLaunchToLaunch) {
    struct Step {
        std::string name;
        std::string script;
        Topics topics;
        std::string stored_code;
        int stored_hours;
    };
    const Step steps[] = {
        {"first launch", Device("es", "+01:00"), {"all-es", "all-es1"}, "es", 1},
        {"same device", Device("es-ES", "+01:30"), {"all-es", "all-es1"}, "es", 1},
        {"new language", Device("fr", "+01:00"), {"all-fr", "all-fr1"}, "fr", 1},
        // Leaving fails without a network: nothing joined, the old record kept for next time.
        {"offline move", Device("fr-CA", "-05:00", "off"), {"all-fr", "all-fr1"}, "fr", 1},
        {"online again", Device("fr-CA", "-05:00"), {"all-fr", "all-fr-5"}, "fr", -5},
        {"undetermined", Device("und", "-03:30"), {"all-en", "all-en-3"}, "en", -3},
    };
    test::TempFolder folder;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const Launch launch = PlayOn(folder.path(), step.script);
        ASSERT_EQ(launch.status, 0) << launch.err;
        EXPECT_EQ(launch.dump["topics"], Json(step.topics));
        EXPECT_EQ(launch.dump["profile"]["Notification.LanguageCode"], step.stored_code);
        EXPECT_EQ(launch.dump["profile"]["Notification.TimeZoneHours"], step.stored_hours);
    }
}

TEST(PushTopicsOnAFolder, ASecondStartUpInTheSameProcessJoinsNothingMore) {
    test::TempFolder folder;
    ASSERT_EQ(PlayOn(folder.path(), Device("de", "+02:00")).status, 0);
    // The same process plays on: the level reloads, the start-up object's copy removes itself,
    // and a new language is not looked at.
    const std::string script =
        Device("de", "+02:00") + "language ja\nclock 2026-03-20T10:00:00+09:00\n";
    FireBaseRemote::ResetProcessState();
    ProfileStore::Opened profile = ProfileStore::Open(folder.path());
    SceneRegistry scenes;
    RegisterScenes(scenes);
    HeadlessHost host(scenes, HeadlessOptions{.seed = 7});
    host.world().services().Provide<KeyValueStore>(profile.store.get());
    host.world().services().Provide<SceneContent>(&test::ShippedContent());
    host.KeepMessagingIn(folder.path());
    std::ostringstream out, err;
    ScenarioRunner runner(host, *profile.store, out);
    std::istringstream in(script);
    ASSERT_EQ(runner.Run(in, "same.txt", err), 0) << err.str();
    host.world().LoadScene(kGameSceneIndex);
    host.StepFrames(6);
    EXPECT_EQ(host.messaging().topics(), (Topics{"all-de", "all-de2"}));
    EXPECT_EQ(host.world().FindComponents<FireBaseRemote>().size(), 1u);
    EXPECT_EQ(profile.store->GetString("Notification.LanguageCode", ""), "de");
}

}  // namespace
}  // namespace mf
