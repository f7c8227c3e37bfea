// The music loop in the game scene on a profile file, driven through the input path: the
// stored music setting switches it at once and at start-up, a full-screen ad pauses it and
// its closing resumes it, and the reload after every level keeps it going.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "scene/game_scene.h"
#include "tests/support/scripted_launch.h"
#include "tests/support/temp_folder.h"

namespace mf {
namespace {

using Json = nlohmann::json;

const std::string kOpenSettings = "click btn_setting\nframes 13\n";
// A weak team of one: the shop's video offers show beside it, and it loses level 4.
const std::string kOneAnimal =
    R"(store string current_team {"positions":[{"type":0,"evolution":0,"index_pos":2}]})"
    "\n";

class Launch : public test::ScriptedLaunch {
public:
    explicit Launch(const std::string& folder) : ScriptedLaunch(folder, "music.txt") {}
    Json Music() { return Dump()["audio"]["music"]; }
};

void ExpectOn(const Json& music, int starts) {
    EXPECT_EQ(music["why"], "on");
    EXPECT_EQ(music["playing"], true);
    EXPECT_EQ(music["clip"], "music");
    EXPECT_EQ(music["starts"], starts) << "how often the loop began from its start";
    EXPECT_LT(music["volume"].get<double>(), 0.7) << "under the effects, most of which are 0.7";
}

void ExpectOff(const Json& music) {
    EXPECT_EQ(music["why"], "off");
    EXPECT_EQ(music["playing"], false);
    EXPECT_EQ(music["clip"], nullptr);
}

TEST(Music, TheSwitchStopsAndStartsTheLoopAtOnceAndTheSettingHoldsAcrossReloadsAndLaunches) {
    test::TempFolder folder{"mf_music"};
    {
        Launch game(folder.path());
        EXPECT_EQ(game.Music()["why"], "not_started");
        game.Play("frames 3\n");
        ExpectOn(game.Music(), 1);  // a fresh profile has music on

        game.Play(kOpenSettings + "click btn_music\n");
        Json dump = game.Dump();
        EXPECT_EQ(dump["profile"]["music"], 0);
        ExpectOff(dump["audio"]["music"]);
        game.Play("click btn_music\n");
        ExpectOn(game.Music(), 2);
        game.Play("click btn_setting_close\n");

        // The reload after every level: the loop plays on, not from its start.
        game.host().world().LoadScene(kGameSceneIndex);
        game.Play("frames 3\n");
        dump = game.Dump();
        ASSERT_EQ(dump["scene_loads"], 2);
        ExpectOn(dump["audio"]["music"], 2);

        game.Play(kOpenSettings + "click btn_music\n");
        ExpectOff(game.Music());
    }
    // The next launch starts silent, as stored, and the switch brings the loop back.
    Launch again(folder.path());
    again.Play("frames 3\n");
    Json dump = again.Dump();
    EXPECT_EQ(dump["profile"]["music"], 0);
    ExpectOff(dump["audio"]["music"]);
    again.Play(kOpenSettings + "click btn_music\n");
    ExpectOn(again.Music(), 1);
}

TEST(Music, AStrayStoredValueShowsOffAndPlaysNothing) {
    test::TempFolder folder{"mf_music"};
    Launch game(folder.path());
    game.store().SetInt("music", 7);  // as a hand-edited file can hold it
    game.Play("frames 3\n");
    ExpectOff(game.Music());
    game.Play(kOpenSettings + "click btn_music\n");
    EXPECT_EQ(game.Dump()["profile"]["music"], 1);
    ExpectOn(game.Music(), 1);
}

struct AdCase {
    const char* name;
    std::string setup;  // stored before the first frame
    std::string play;   // brings the game to the frame before the one that asks
    std::string ask;    // the outcome and the line whose frame shows the ad
    bool music_on;
};

class MusicUnderAnAd : public ::testing::TestWithParam<AdCase> {};

// The ad is up from the frame that asks until its closing is heard at the start of the next:
// the loop waits under it and goes on where it was, without starting over.
TEST_P(MusicUnderAnAd, PausesWhileTheAdIsUpAndResumesAfter) {
    const AdCase& c = GetParam();
    test::TempFolder folder{"mf_music"};
    Launch game(folder.path());
    game.Play(c.setup + "frames 3\n" + c.play);
    const Json before = game.Music();
    ASSERT_EQ(before["why"], c.music_on ? "on" : "off");

    game.Play(c.ask);
    Json dump = game.Dump();
    ASSERT_FALSE(dump["ads"].empty()) << "the frame asked for the ad";
    EXPECT_EQ(dump["audio"]["music"]["playing"], false);
    EXPECT_EQ(dump["audio"]["music"]["why"], c.music_on ? "ad" : "off");

    game.Play("frames 1\n");
    const Json after = game.Music();
    EXPECT_EQ(after["why"], before["why"]);
    EXPECT_EQ(after["playing"], c.music_on);
    EXPECT_EQ(after["starts"], before["starts"]) << "resumed, not started over";
}

INSTANTIATE_TEST_SUITE_P(
    Ads, MusicUnderAnAd,
    ::testing::Values(
        AdCase{"RewardedInTheShop", kOneAnimal + "store int level_unlock 2\nstore int coin 100\n",
               "", "ad rewarded complete\nclick buy_animal_ads\n", true},
        AdCase{"RewardedWithMusicOff",
               kOneAnimal + "store int level_unlock 2\nstore int coin 100\nstore int music 0\n", "",
               "ad rewarded fail\nclick buy_animal_ads\n", false},
        // Level 4 is the first with an interstitial: the next button after a loss asks for one.
        AdCase{"InterstitialAfterALoss", kOneAnimal + "store int level_unlock 3\n",
               "click btn_start\nuntil lose max 60\nuntil screen WinPopup max 10\nseconds 2.5\n",
               "ad interstitial shown\nclick btn_next\n", true}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mf
