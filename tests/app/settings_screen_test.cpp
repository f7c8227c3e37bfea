// The settings screen in the game scene on a profile file, driven through the input path:
// what it shows, what it stores, and that the sound setting reaches every audio player at
// once, after a scene reload and at the next launch.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "data/team_text.h"
#include "engine/headless_host.h"
#include "engine/profile_store.h"
#include "scene/game_scene.h"
#include "tests/board/headless_game.h"
#include "tests/support/scripted_launch.h"
#include "tests/support/temp_folder.h"
#include "tools/scenario/scenario_runner.h"

namespace mf {
namespace {

using Json = nlohmann::json;

// Frames the pop of a screen takes, and one more: its buttons are then where they rest.
const std::string kPop = "frames 13\n";
// Scripts put this after a few frames of start-up, and clicks on the screen's own buttons follow
// it, because the wait lets them come to rest first.
const std::string kOpen = "click btn_setting\n" + kPop;

// One launch of the game on the profile in `folder`.
class Launch : public test::ScriptedLaunch {
public:
    explicit Launch(const std::string& folder) : ScriptedLaunch(folder, "settings.txt") {}
};

// Looks for an exact name in the dump's list of visible objects. The dump is const, so reading a
// key does not create it: "ui" and "visible" must be there.
bool Visible(const Json& dump, const std::string& name) {
    const Json& visible = dump["ui"]["visible"];
    return std::find(visible.begin(), visible.end(), name) != visible.end();
}

// Counts the clicks in one dump and checks the volume of each on the way. The tests rely on a dump
// listing only the sounds since the previous one, so a dump taken just before a press keeps
// earlier clicks out of the count.
int Clicks(const Json& dump) {
    int clicks = 0;
    for (const Json& sound : dump["sounds"])
        if (sound["clip"] == "click") {
            EXPECT_FLOAT_EQ(sound["volume"].get<float>(), 0.7f);
            ++clicks;
        }
    return clicks;
}

int Banners(const Json& dump) {
    int banners = 0;
    // The comparison is a bool, so each banner request adds 1 and any other ad adds 0.
    for (const Json& ad : dump["ads"]) banners += ad["kind"] == "banner";
    return banners;
}

// Every audio player of the scene is muted (true), none is (false), or they disagree.
std::optional<bool> Muted(const Json& dump) {
    const Json& players = dump["audio"]["players"];
    EXPECT_FALSE(players.empty()) << "the scene has its audio players";
    // The expectation above does not stop the function, so this return keeps players[0] from being
    // read on an empty array. An empty optional equals neither true nor false, so the caller's
    // check fails as well.
    if (players.empty()) return std::nullopt;
    const bool first = players[0]["mute"];
    for (const Json& player : players)
        if (player["mute"] != first) return std::nullopt;
    return first;
}

// The switch shows exactly one of its icons: true for on, false for off.
std::optional<bool> Shows(const Json& dump, const std::string& name) {
    const bool on = Visible(dump, name + "_on");
    const bool off = Visible(dump, name + "_off");
    // Both icons or neither is a broken switch. The empty result then fails a comparison with
    // either value.
    if (on == off) return std::nullopt;
    return on;
}

struct OpenCase {
    const char* name;
    std::vector<std::pair<const char*, int32_t>> stored;  // stored before the start
    bool sound_icon, music_icon;
    int clicks;  // played by the opening
    bool muted;
};

class Opening : public ::testing::TestWithParam<OpenCase> {};

TEST_P(Opening, ShowsTheStoredValuesAsksForTheBannerAndClicksTwice) {
    const OpenCase& c = GetParam();
    test::TempFolder folder{"mf_settings"};
    Launch game(folder.path());
    // Straight into the store, as a hand-edited file holds them: the runner's `store` takes
    // only the values the game writes itself.
    for (const auto& [key, value] : c.stored) game.store().SetInt(key, value);
    game.Play("frames 3\n");
    Json dump = game.Dump();
    EXPECT_EQ(Muted(dump), c.muted) << "the interface's start-up applies the stored setting";
    EXPECT_EQ(Banners(dump), 0) << "no banner is asked for before the opening";

    game.Play(kOpen);
    dump = game.Dump();
    ASSERT_EQ(dump["ui"]["popups"], Json{"SettingPopup"});
    EXPECT_EQ(Shows(dump, "sound"), c.sound_icon);
    EXPECT_EQ(Shows(dump, "music"), c.music_icon);
    EXPECT_EQ(Shows(dump, "vibrate"), false);
    EXPECT_EQ(Clicks(dump), c.clicks);
    EXPECT_EQ(Banners(dump), 1);
    EXPECT_EQ(Muted(dump), c.muted);
}

INSTANTIATE_TEST_SUITE_P(
    Stored, Opening,
    ::testing::Values(OpenCase{"FreshProfile", {}, true, true, 2, false},
                      OpenCase{"SoundOff", {{"sound", 0}}, false, true, 0, true},
                      OpenCase{"MusicOff", {{"music", 0}}, true, false, 2, false},
                      // A stray value shows off, yet effects play and nothing is muted.
                      OpenCase{"SoundTwo", {{"sound", 2}, {"music", 7}}, false, false, 2, false}),
    [](const auto& info) { return std::string(info.param.name); });

// A stored sound value and the result of one press. Zero turns to 1 and 1 to 0, while a stray 2
// becomes 1, so the press acts as switching on.
struct SwitchCase {
    const char* name;
    int32_t stored;
    int32_t after_one;  // stored after one press
    int clicks_one;     // played by that press
};

class SoundSwitch : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(SoundSwitch, StoresTheNewValueAndMutesEveryPlayerAtOnce) {
    const SwitchCase& c = GetParam();
    test::TempFolder folder{"mf_settings"};
    Launch game(folder.path());
    game.store().SetInt("sound", c.stored);  // a stray value too, as a file can hold it
    game.Play("frames 3\n" + kOpen);
    game.Dump();

    // The press's own frame applies it: the release frame is the one the button acts in.
    game.Play("click btn_sound\n");
    Json dump = game.Dump();
    const bool on = c.after_one != 0;
    EXPECT_EQ(dump["profile"]["sound"], c.after_one);
    EXPECT_EQ(Muted(dump), !on);
    EXPECT_EQ(Shows(dump, "sound"), on);
    EXPECT_EQ(Clicks(dump), c.clicks_one);
    EXPECT_EQ(dump["profile"].value("music", 1), 1) << "the sound switch leaves music alone";

    game.Play("click btn_sound\n");
    dump = game.Dump();
    EXPECT_EQ(dump["profile"]["sound"], on ? 0 : 1);
    EXPECT_EQ(Muted(dump), on);
    EXPECT_EQ(Shows(dump, "sound"), !on);
    EXPECT_EQ(Clicks(dump), on ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Stored, SoundSwitch,
                         ::testing::Values(SwitchCase{"On", 1, 0, 0}, SwitchCase{"Off", 0, 1, 1},
                                           SwitchCase{"Two", 2, 1, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MusicSwitch, TwoPressesReturnToTheEarlierValueWithAClickEachAndNoMute) {
    for (const int32_t stored : {0, 1}) {
        SCOPED_TRACE(stored);
        // A new folder for each round, so the second value does not start from the first round's
        // profile.
        test::TempFolder folder{"mf_settings"};
        Launch game(folder.path());
        game.Play("store int music " + std::to_string(stored) + "\nframes 3\n" + kOpen);
        game.Dump();
        game.Play("click btn_music\n");
        Json dump = game.Dump();
        EXPECT_EQ(dump["profile"]["music"], 1 - stored);
        EXPECT_EQ(Shows(dump, "music"), stored == 0);
        // Music clicks in both directions, unlike sound, whose switch is silent when it turns off.
        EXPECT_EQ(Clicks(dump), 1);
        game.Play("click btn_music\n");
        dump = game.Dump();
        EXPECT_EQ(dump["profile"]["music"], stored);
        EXPECT_EQ(Shows(dump, "music"), stored == 1);
        EXPECT_EQ(Clicks(dump), 1);
        EXPECT_EQ(Muted(dump), false);
        EXPECT_EQ(dump["profile"].value("sound", 1), 1);
    }
}

TEST(VibrationSwitch, ShowsOffAfterEveryOpeningAndChangesNothing) {
    test::TempFolder folder{"mf_settings"};
    Launch game(folder.path());
    game.Play("frames 3\n" + kOpen);
    // Taken after the first opening, so whatever the opening itself may store is not blamed on the
    // vibration switch.
    const Json before = game.Dump();
    game.Play("click btn_vibrate\nclick btn_setting_close\n" + kOpen);
    const Json after = game.Dump();
    EXPECT_EQ(after["profile"], before["profile"]);
    EXPECT_EQ(Shows(after, "vibrate"), false);
    EXPECT_TRUE(game.host().vibrator().requests().empty());
}

TEST(SettingsScreen, ClosingKeepsTheSettingAndTheBoardReachableAgain) {
    test::TempFolder folder{"mf_settings"};
    Launch game(folder.path());
    current_team team;
    team.positions = {test::Animal(0, 2)};
    game.Play("store int level_unlock 2\nstore int coin 1000\nstore string current_team " +
              TeamText::Serialize(team) + "\nframes 3\n" + kOpen);
    // This dump also uses up the opening's banner request, so the zero expected below speaks of
    // the closing alone.
    const std::size_t allies = game.Dump()["level"]["allies"].size();
    game.Play("click btn_sound\nclick btn_setting_close\n");
    Json dump = game.Dump();
    EXPECT_EQ(dump["ui"]["popups"], Json::array());
    EXPECT_EQ(Banners(dump), 0) << "closing neither asks for nor hides the banner";
    EXPECT_EQ(Muted(dump), true);
    // The purchase goes through a board button, which shows that the closed screen no longer takes
    // the input. The two frames let the bought unit join the allies.
    game.Play("click buy_animal\nframes 2\n");
    dump = game.Dump();
    EXPECT_EQ(dump["level"]["allies"].size(), allies + 1);
    EXPECT_TRUE(dump["sounds"].empty()) << "the purchase is silent with sound off";
}

TEST(SettingsScreen, SwitchedSettingsHoldAfterASceneReloadAndAtTheNextLaunch) {
    // Outlives both launches, which share its profile file. The inner block ends the first launch
    // before the second one opens that file.
    test::TempFolder folder{"mf_settings"};
    {
        Launch game(folder.path());
        game.Play("frames 3\n" + kOpen +
                  "click btn_sound\nclick btn_music\nclick btn_setting_close\n");
        game.host().world().LoadScene(kGameSceneIndex);
        game.Play("frames 3\n");
        Json dump = game.Dump();
        // The start-up load and the reload above make two, so the mute check below looks at
        // rebuilt players.
        ASSERT_EQ(dump["scene_loads"], 2);
        EXPECT_EQ(Muted(dump), true) << "the rebuilt scene's players start muted";
        game.Play(kOpen);
        dump = game.Dump();
        EXPECT_EQ(Shows(dump, "sound"), false);
        EXPECT_EQ(Shows(dump, "music"), false);
        EXPECT_EQ(Clicks(dump), 0);
    }
    Launch again(folder.path());
    again.Play("frames 3\n");
    Json dump = again.Dump();
    EXPECT_EQ(dump["profile"]["sound"], 0);
    EXPECT_EQ(dump["profile"]["music"], 0);
    EXPECT_EQ(Muted(dump), true);
    again.Play(kOpen + "click btn_sound\n");
    dump = again.Dump();
    EXPECT_EQ(Muted(dump), false);
    EXPECT_EQ(Shows(dump, "sound"), true);
    EXPECT_EQ(Shows(dump, "music"), false);
    // The opening was silent because sound was stored as 0, so the single click belongs to the
    // press.
    EXPECT_EQ(Clicks(dump), 1) << "switching sound on plays its click";
}

}  // namespace
}  // namespace mf
