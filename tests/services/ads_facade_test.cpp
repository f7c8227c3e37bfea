// The ads facade on the game's headless host, through the mediation layer to the scripted SDK.
#include <string>
#include <vector>

#include "board/grid_selection.h"
#include "combat/ally.h"
#include "feedback/noti_popup.h"
#include "platform/text.h"
#include "services/ads_adapter.h"
#include "tests/services/ads_game.h"

namespace mf {
namespace {

using test::Animal;
using test::TeamOf;

// Gives these tests a suite name of their own; the host, the scripted SDK, the store and the
// record of events come from AdsGame.
class Facade : public test::AdsGame {};

// The stored text of a team whose entries were gathered in a loop.
std::string Team(const std::vector<team_position>& entries) {
    current_team team;
    team.positions = entries;
    return TeamText::Serialize(team);
}

TEST_F(Facade, InterstitialsStartAtTheFourthLevelWithTheLevelNumber) {
    struct Case {
        int32_t level_unlock;
        // How far ads_count must rise; 1 also means that the ad was shown and used up its scripted
        // outcome.
        int32_t counted;
        std::vector<std::string> events;
    };
    // The gate opens at level_unlock 3, and the event carries that number plus one: 3 is reported
    // as level 4, 9 as level 10.
    const Case cases[] = {
        {0, 0, {}},
        {1, 0, {}},
        {2, 0, {}},
        {3, 1, {"tovari_game_ad_show level 4"}},
        {9, 1, {"tovari_game_ad_show level 10"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level_unlock);
        store_.SetInt("level_unlock", c.level_unlock);
        Launch();
        // The store outlives each launch, so the count carries over from case to case and the rise
        // is checked, not the total.
        const int32_t before = Stored("ads_count");
        // Drops what the launch itself reported, leaving the events of this one request.
        heard_.events.clear();
        sdk().ScriptInterstitial(true);
        AdsAdapter::instance->ShowInterstitial();
        EXPECT_EQ(Stored("ads_count"), before + c.counted);
        EXPECT_EQ(heard_.Lines(), c.events);
        // The request is logged whether or not it passed the gate; only a passing one shows.
        ASSERT_FALSE(sdk().requests().empty());
        EXPECT_EQ(sdk().requests().back().kind, AdRequestKind::Interstitial);
        EXPECT_EQ(sdk().requests().back().outcome_taken, c.counted == 1);
        // Below the gate the scripted outcome was not taken; it must not be left for a later
        // request.
        sdk().DropUnusedOutcomes();
    }
}

TEST_F(Facade, ARewardCallsTheCallerOnceThenReportsTheLevelOfTheRequest) {
    store_.SetInt("level_unlock", 6);
    Start();
    heard_.events.clear();
    int completed = 0, failed = 0;
    sdk().ScriptRewarded(true);
    AdsAdapter::instance->ShowRewardedVideo(
        [&] {
            ++completed;
            // Writing into the same record as the events puts the callback in their sequence, so
            // the comparison below shows that it runs before the completed event.
            heard_.events.push_back({"caller's onComplete", {}, {}, {}});
        },
        [&] { ++failed; }, "buy_animal_start");
    // The profile moves on before the video ends: the request's level is the one reported.
    store_.SetInt("level_unlock", 7);
    host().StepFrames(3);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(failed, 0);
    const std::vector<std::string> expected{
        "tovari_game_ad_opened_rewarded_video level 6", "tovari_game_ad_show level 6",
        "ad_impression", "caller's onComplete", "tovari_game_ad_completed_rewarded_video level 6"};
    // Comparing the whole list also catches an event sent twice, or the 7 stored after the request
    // slipping into the last line.
    EXPECT_EQ(heard_.Lines(), expected);
    EXPECT_EQ(Stored("ads_count"), 1);
}

TEST_F(Facade, WithNothingLoadedEveryRequestIsCountedAndRefusedInsideIt) {
    MakeHost();
    // Scripted between making the host and starting the game, so that the very first loads already
    // fail; 1000 is meant to outlast the retries of this test.
    sdk().ScriptLoadFailures(AdRequestKind::Rewarded, 1000);
    sdk().ScriptLoadFailures(AdRequestKind::Interstitial, 1000);
    Start();
    for (int i = 0; i < 5; ++i) {
        bool failed = false, completed = false;
        AdsAdapter::instance->ShowRewardedVideo([&] { completed = true; }, [&] { failed = true; },
                                                "buy_coin_gift");
        EXPECT_TRUE(failed) << "refused before the request returns";
        // Stepped while the flags the callbacks refer to are still in scope, so a reward arriving
        // late would be seen.
        host().StepFrames(1);
        EXPECT_FALSE(completed);
    }
    // All five were refused, yet each counts: the number goes up with the request, not with a
    // video watched.
    EXPECT_EQ(Stored("ads_count"), 5);
}

TEST_F(Facade, AShopVideoRefusedAtOnceSaysTryAgainAndGivesNothing) {
    store_.SetString("current_team", TeamOf({Animal(0, 2)}));
    store_.SetInt("coin", 50);
    MakeHost();
    sdk().ScriptLoadFailures(AdRequestKind::Rewarded, 1000);
    sdk().ScriptLoadFailures(AdRequestKind::Interstitial, 1000);
    Start();
    level().BuyAnimalByAds();
    // Read before a frame is stepped, so the refusal must reach the player inside the call.
    EXPECT_EQ(level().noti_popup->txtNoti->text, "Try again");
    host().StepFrames(3);
    EXPECT_EQ(level().allies.size(), 1u);
    // The saved team must be untouched too, or a unit could turn up at the next launch.
    EXPECT_EQ(store_.GetString("current_team", ""), TeamOf({Animal(0, 2)}));
}

TEST_F(Facade, LaunchesAreCountedOnceEachAndAReloadMakesNoSecondFacade) {
    Start();
    // Kept as a plain pointer to compare identity after the reloads.
    AdsAdapter* first = AdsAdapter::instance.get();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Stored("first_open"), 1);
    for (int reload = 0; reload < 2; ++reload) {
        world().LoadScene(kGameSceneIndex);
        host().StepFrames(3);
    }
    EXPECT_EQ(AdsAdapter::instance.get(), first);
    EXPECT_EQ(world().FindComponents<AdsAdapter>().size(), 1u);
    EXPECT_EQ(world().FindComponents<TMediation_AdapterMAX>().size(), 1u)
        << "the mediation layer is set up once";
    // The service lookup must lead to the same surviving object.
    EXPECT_EQ(world().services().Find<AdsFacade>(), first);
    EXPECT_EQ(Stored("first_open"), 1);
    // A launch starts the game anew on the same store and counts, where the two reloads above did
    // not.
    Launch();
    EXPECT_EQ(Stored("first_open"), 2);
}

TEST_F(Facade, AReloadBeforeTheAnswerDropsTheCallersCallback) {
    // The two answers would leave different traces, a new unit or a "Try again" message, and
    // neither may reach the reloaded scene.
    for (const bool complete : {true, false}) {
        SCOPED_TRACE(complete ? "a reward" : "a refusal");
        store_.SetString("current_team", TeamOf({Animal(0, 2)}));
        store_.SetInt("coin", 50);
        Launch();
        sdk().ScriptRewarded(complete);
        // Asked late in a frame whose end reloads the scene, as the next button's press
        // would; the SDK answers in the next frame, into the new scene.
        World& w = world();
        // A delay of 0 runs the request inside the next stepped frame, with the old scene's level
        // still in place.
        w.timers().After(level(), 0, [&w] {
            LevelControl::instance->BuyAnimalByAds();
            w.LoadScene(kGameSceneIndex);
        });
        host().StepFrames(1);
        ASSERT_EQ(sdk().requests().size(), 1u);
        // Shows that the request was really made and given its answer; otherwise the checks below
        // would pass with no video at all.
        EXPECT_TRUE(sdk().requests()[0].outcome_taken);
        host().StepFrames(5);
        EXPECT_EQ(level().allies.size(), 1u);
        EXPECT_EQ(store_.GetString("current_team", ""), TeamOf({Animal(0, 2)}));
        // Fails when the message is both on screen and this text; what a hidden popup holds does
        // not matter.
        EXPECT_FALSE(Shown("noti_popup") && level().noti_popup->txtNoti->text == "Try again");
    }
}

// The video pays when it ends, and the board may have changed by then.
TEST_F(Facade, AVideoWhoseCellsWereAllTakenGivesNothingAndSaysTheBoardIsFull) {
    std::vector<team_position> fourteen;
    // Fills cells 0 to 13 and leaves cell 14 as the one free place.
    for (int cell = 0; cell < 14; ++cell) fourteen.push_back(Animal(cell % 2 ? 1 : 3, cell));
    store_.SetString("current_team", Team(fourteen));
    store_.SetInt("coin", 5000);
    store_.SetInt("level_unlock", 6);
    Start();
    ASSERT_EQ(level().allies.size(), 14u);
    sdk().ScriptRewarded(true);
    // One cell is still free at this point, so the request is accepted; the purchase after it
    // comes in the same frame, before the video ends.
    level().BuyBowByAds();
    level().BuyAnimal();  // takes the one cell the video was to pay on
    host().StepFrames(3);
    EXPECT_EQ(level().allies.size(), 15u);
    // The size of 15 would be the same whichever unit took the last cell, so the count of humans
    // settles that it was not the video's.
    EXPECT_EQ(Stored("human_spawn_count"), 0) << "no unit paid by the video";
    EXPECT_TRUE(Shown("txt_all_positio_filled"));
}

TEST_F(Facade, TheVideoOffersHideOnAFullBoardAndComeBackWhenACellFrees) {
    std::vector<team_position> full;
    // Fills all 15 cells: equal units of tier 0 on cells 0 and 1, the pair merged below, and tier
    // 2 on the rest.
    for (int cell = 0; cell < 15; ++cell) full.push_back(Animal(cell < 2 ? 0 : 2, cell));
    store_.SetString("current_team", Team(full));
    store_.SetInt("coin", 5000);
    store_.SetInt("level_unlock", 6);
    Start();
    EXPECT_FALSE(Shown("buy_animal_ads"));
    EXPECT_FALSE(Shown("buy_human_ads"));
    EXPECT_TRUE(Shown("txt_all_positio_filled"));
    Ally* a = nullptr;
    Ally* b = nullptr;
    for (const Ref<Ally>& ally : level().allies) {
        // The pair is picked by cell, so the test does not depend on the order of the allies list.
        const int cell = level().grid->IndexOf(ally->grid.get());
        if (cell == 0) a = ally.get();
        if (cell == 1) b = ally.get();
    }
    ASSERT_TRUE(a && b);
    // Two units become one, which leaves 14 on the board and one cell free.
    level().Merge(*a, *b, animal_type::animal);
    host().StepFrames(2);
    EXPECT_TRUE(Shown("buy_animal_ads"));
    EXPECT_TRUE(Shown("buy_human_ads"));
    EXPECT_FALSE(Shown("txt_all_positio_filled"));
}

}  // namespace
}  // namespace mf
