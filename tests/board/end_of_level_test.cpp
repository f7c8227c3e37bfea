// The end-of-level screen on the real game scene: the bonus base and bar, the payment after a
// video, the next button and the values kept across reloads.
#include <gtest/gtest.h>

#include <string>

#include "feedback/noti_popup.h"
#include "headless_game.h"
#include "platform/rect_transform.h"
#include "platform/scene_object.h"
#include "screens/bonus_rw.h"
#include "screens/ui_controller.h"
#include "screens/win_popup.h"
#include "services/fire_base_remote.h"
#include "tests/support/fresh_process.h"

namespace mf {
namespace {

using test::Animal;
using test::TeamOf;

// Ends levels on the live game scene and checks what the closing screen offers, pays and carries
// into the next load. StartAt saves the level and purse and boots, End sets the earned coins and
// opens the screen, and PointAt settles the bonus zone before GetBonus asks for a scripted video.
// Values carry over from one StartAt to the next within a test, which is how loss streaks build
// up. FreshProcess is called at both ends of a test to keep tests apart.
class EndOfLevel : public test::HeadlessGame {
protected:
    EndOfLevel() { test::FreshProcess(); }
    ~EndOfLevel() override { test::FreshProcess(); }

    // The saved level counts from 0 while the multiplier tables count from 1, so StartAt(11) plays
    // level 12.
    void StartAt(int level_unlock, int32_t coins = 0) {
        store_.SetInt("level_unlock", level_unlock);
        store_.SetInt("coin", coins);
        // A human bought before: the first level's lesson, which sets coins of its own, is done.
        store_.SetInt("human_spawn_count", 1);
        SaveTeam(TeamOf({Animal(0, 2)}));
        Start();
    }
    WinPopup& Screen() {
        WinPopup* screen = dynamic_cast<WinPopup*>(level().win_popup.get());
        EXPECT_NE(screen, nullptr);
        return *screen;
    }
    // The level ends with these coins earned.
    WinPopup& End(bool won, int64_t level_coins) {
        // Set before Show, which works out the bonus base from it.
        level().coin = level_coins;
        Screen().Show(won);
        return Screen();
    }
    // Holds the pointer still over zone i of the bar, once the screen has opened.
    void PointAt(std::size_t zone) {
        ArrowBonus& arrow = *Screen().bonusrw->arrow;
        // The sweep would otherwise move the arrow off the chosen zone in the next frames.
        arrow.object().GetComponent<BonusSweep>()->set_enabled(false);
        host().StepFrames(60);
        const BoxRW& box = *arrow.zones.at(zone);
        arrow.object().GetComponent<RectTransform>()->anchored_position =
            box.object().GetComponent<RectTransform>()->anchored_position;
        // The reward follows the arrow only once a frame has run with it in its new place.
        host().StepFrames(1);
    }
    int scene_loads() { return world().scene_load_count(); }
};

TEST(WinPopupTables, LevelMultipliersAndLossStreaks) {
    struct Case {
        int32_t L;
        float win;  // 0: no row, the value stays
        float loss;
    };
    for (const Case& c : {Case{1, 0, 0},
                          {2, 1.5f, 0},
                          {4, 1.5f, 0},
                          {5, 2, 2},
                          {9, 5, 4},
                          {11, 10, 7},
                          {12, 10, 13},
                          {16, 15, 15},
                          {18, 20, 15},
                          {20, 22, 15},
                          {21, 20, 18},
                          {22, 10, 10},
                          {24, 10, 6},
                          {25, 6, 6},
                          {50, 6, 6}}) {
        // A missing row comes back empty and is read as 0, so L 2 has a win factor of 1.5 and no
        // loss factor.
        EXPECT_EQ(WinPopup::WinMultiplier(c.L).value_or(0), c.win) << "L " << c.L;
        EXPECT_EQ(WinPopup::LossMultiplier(c.L).value_or(0), c.loss) << "L " << c.L;
    }
    // The addition grows with each loss in a row and stays at 30 from the tenth on.
    const float additions[] = {1, 1.5f, 3, 4, 7, 10, 15, 20, 25, 30, 30, 30};
    for (int n = 1; n <= 12; ++n) EXPECT_EQ(WinPopup::StreakAddition(n), additions[n - 1]);
    // False is a loss, and only the losses at the end of the list count: loss, win, loss, loss
    // gives 2.
    EXPECT_EQ(WinPopup::LossStreak({}), 0);
    EXPECT_EQ(WinPopup::LossStreak({false, false, true}), 0);
    EXPECT_EQ(WinPopup::LossStreak({false, true, false, false}), 2);
    // A base past 32 bits keeps the largest amount instead of wrapping negative.
    EXPECT_EQ(WinPopup::BonusBase(30, 1'000'000'000), 2'147'483'647);
    // 1.5 times 275 is 412.5, and the fraction is dropped.
    EXPECT_EQ(WinPopup::BonusBase(1.5f, 275), 412);
    // The zone factor saturates in the same way, at the largest 64-bit amount.
    EXPECT_EQ(BonusRW::RewardFor(INT64_MAX / 2, 5), INT64_MAX);
}

TEST_F(EndOfLevel, TheBarPaysTheZoneUnderThePointerTimesTheBase) {
    StartAt(11, 1000);
    WinPopup& screen = End(true, 12'345);
    // The earned 12,345 is cut down to whole thousands. Level 12 has a win factor of 10, so the
    // base becomes 120,000.
    EXPECT_EQ(level().coin, 12'000);
    EXPECT_EQ(screen.txt_coin_levels[0]->text, "+12K");
    EXPECT_EQ(WinPopup::coin, 120'000);
    // The zones from left to right are worth 2, 3, 5, 3, 2.
    struct Case {
        std::size_t zone;
        int64_t reward;
        const char* shown;
    };
    for (const Case& c : {Case{1, 360'000, "360K"}, {2, 600'000, "600K"}, {0, 240'000, "240K"}}) {
        PointAt(c.zone);
        EXPECT_EQ(screen.bonusrw->reward, c.reward) << "zone " << c.zone;
        EXPECT_EQ(screen.bonusrw->txtBonus[0]->text, c.shown);
    }
    // The loop ended on zone 0. Zone 1 is worth 3, so the payment will be 360,000 on top of the
    // 1,000 in the purse.
    PointAt(1);
    host().ads().ScriptRewarded(true);
    screen.GetBonus();
    screen.GetBonus();  // a second press while the video plays asks nothing more
    host().StepFrames(2);
    EXPECT_EQ(profile().coin(), 361'000);
    EXPECT_FALSE(Shown("bonus"));
    EXPECT_EQ(screen.txt_continue->text, "Continue");
    EXPECT_EQ(level().noti_popup->txtNoti->text, "+360K coin");
    // Another video is ready, so the unchanged purse shows that a bonus already paid cannot be
    // claimed again.
    host().ads().ScriptRewarded(true);
    screen.GetBonus();
    host().StepFrames(2);
    EXPECT_EQ(profile().coin(), 361'000);
}

TEST_F(EndOfLevel, ABonusBeforeAnyZonePaysNothingAndAFullPurseSaturates) {
    StartAt(0, 100);
    WinPopup& first = End(true, 275);
    // Level 1 has no row in the win table, so the factor stays 1 and the base equals the 275
    // earned.
    EXPECT_EQ(first.x10Coin, 1);
    EXPECT_FALSE(Shown("bonus_x10_coin"));
    EXPECT_EQ(WinPopup::coin, 275);
    host().ads().ScriptRewarded(true);
    first.GetBonus();
    host().StepFrames(2);
    // No zone was ever pointed at, so even a video watched to the end adds nothing.
    EXPECT_EQ(profile().coin(), 100);

    StartAt(24, 2'147'000'000);
    WinPopup& rich = End(true, 3'000'000);
    // Level 25 multiplies by 6 and the middle zone by 5, so 3,000,000 earned is worth 90,000,000.
    // Added to 2,147,000,000 that passes the 32-bit limit, where the purse must stop.
    PointAt(2);
    host().ads().ScriptRewarded(true);
    rich.GetBonus();
    host().StepFrames(2);
    EXPECT_EQ(profile().coin(), 2'147'483'647);
}

TEST_F(EndOfLevel, AVideoThatAnswersAfterTheSceneIsGonePaysNothing) {
    StartAt(11, 500);
    WinPopup& screen = End(true, 1000);
    PointAt(2);
    host().ads().ScriptRewarded(true);
    // Asked in a frame whose end reloads the scene: the answer comes the frame after.
    World& w = world();
    w.timers().After(screen, 0, [&screen, &w] {
        screen.GetBonus();
        w.LoadScene(0);
    });
    const int loads = scene_loads();
    host().StepFrames(3);
    EXPECT_EQ(scene_loads(), loads + 1);
    // Shows that the video really was asked for. Without this, an unchanged purse could just mean
    // that no request went out.
    EXPECT_EQ(host().ads().requests().back().where, "bonus_coin_win");
    EXPECT_EQ(profile().coin(), 500);
}

TEST_F(EndOfLevel, NextPressedTwiceAdvancesOnceAndReloadsIntoTheNextLevel) {
    StartAt(3);
    const int loads = scene_loads();
    WinPopup& screen = End(true, 100);
    // Both presses come before any frame runs, so the second meets a screen whose reload has not
    // happened yet.
    screen.Next();
    screen.Next();
    host().StepFrames(60);
    EXPECT_EQ(scene_loads(), loads + 1);
    EXPECT_EQ(profile().level_unlock(), 4);
    EXPECT_EQ(level().loaded_level(), 4);
    EXPECT_TRUE(WinPopup::isWin);
}

TEST_F(EndOfLevel, TheLastLevelIsPlayedAgainAndALossStaysOnItsLevel) {
    StartAt(0);
    // Read only after a first start, so that the scene has been loaded once before the count is
    // used.
    const int last = LevelControl::levelCount - 1;
    StartAt(last);
    End(true, 10).Next();
    host().StepFrames(60);
    EXPECT_EQ(profile().level_unlock(), last);
    EXPECT_EQ(level().loaded_level(), last);

    // Plays on in the scene that the first Next reloaded, with no new start in between.
    End(false, 10).Next();
    host().StepFrames(60);
    EXPECT_EQ(profile().level_unlock(), last);
    EXPECT_FALSE(WinPopup::isWin);
}

TEST_F(EndOfLevel, LossStreaksRaiseTheMultiplierAndAWinResetsThem) {
    // Level 12: the loss table gives 13, the streak adds 1, 1.5, 3.
    const float expected[] = {14, 14.5f, 16};
    // Each pass boots again on the same level, so the streak has to survive the restart: 13 + 1,
    // 13 + 1.5, 13 + 3.
    for (float x : expected) {
        StartAt(11);
        EXPECT_EQ(End(false, 100).x10Coin, x);
        EXPECT_FALSE(Shown("bonus_x10_coin"));
    }
    // The win uses its own table, 10 for level 12, with no streak added. The loss after it counts
    // as the first again, giving 14.
    StartAt(11);
    EXPECT_EQ(End(true, 100).x10Coin, 10);
    StartAt(11);
    EXPECT_EQ(End(false, 100).x10Coin, 14);
    // Level 3 has no loss row: 1 plus the streak.
    StartAt(2);
    // This is the second loss in a row, after the one just above, so 1 + 1.5 gives 2.5.
    EXPECT_EQ(End(false, 100).x10Coin, 2.5f);
}

TEST_F(EndOfLevel, AnEarlyLossOffersOnlyTheRetry) {
    StartAt(1);
    End(false, 50);
    // Far longer than the pause after which the next button comes up in the second half, so its
    // absence here is not a matter of waiting.
    host().StepFrames(200);
    EXPECT_FALSE(Shown("bonus"));
    EXPECT_FALSE(Shown("btn_next"));
    EXPECT_TRUE(Shown("btn_next_lose_lv3"));

    StartAt(2);
    End(false, 50);
    EXPECT_TRUE(Shown("bonus"));
    EXPECT_FALSE(Shown("btn_next"));  // it comes up after a pause
    host().StepFrames(130);
    EXPECT_TRUE(Shown("btn_next"));
}

TEST_F(EndOfLevel, TheRatingPromptOpensOnceFromLevelFourAfterAWin) {
    // Each start builds a new scene, so the prompt has to be made and attached again. It begins
    // inactive, so being active later means that the screen opened it.
    auto prompt = [&] {
        SceneObject& object = world().CreateObject("RatingPopup");
        Popup& rating = object.AddComponent<Popup>();
        object.SetActive(false);
        UIController::instace->RatingPopup = rating;
        return &object;
    };
    StartAt(2);
    SceneObject* rating = prompt();
    End(true, 10);
    EXPECT_FALSE(rating->active_self());
    StartAt(3);
    rating = prompt();
    End(true, 10);
    EXPECT_TRUE(rating->active_self());
    // The prompt has already opened once on level 4, so a win on level 5 must leave it closed.
    StartAt(4);
    rating = prompt();
    End(true, 10);
    EXPECT_FALSE(rating->active_self());
}

}  // namespace
}  // namespace mf
