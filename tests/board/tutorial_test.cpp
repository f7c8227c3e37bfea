// The lessons of the first two levels on the real scene: what each level load shows, when the
// hands and arrows come, and the start button's gate.
#include <gtest/gtest.h>

#include <string>

#include "board/tutorial.h"
#include "feedback/noti_popup.h"
#include "platform/text.h"
#include "tests/board/headless_game.h"

namespace mf {
namespace {

class TutorialLessons : public test::HeadlessGame {
protected:
    Tutorial& tutorial() {
        Tutorial* t = world().FindComponent<Tutorial>();
        EXPECT_NE(t, nullptr);
        return *t;
    }
    bool AnyBuyButtonShown() {
        return Shown("buy_human") || Shown("notbuy_human") || Shown("buy_animal") ||
               Shown("notbuy_animal");
    }
    // Whole frames of about the given time; the host's frames are 1/60 s.
    void Wait(float seconds) { host().StepFrames(static_cast<int>(seconds * 60 + 0.5f)); }
};

struct LoadCase {
    const char* name;
    int level_unlock;
    int coin;
    int human_spawn_count;
    int animal_level;
    int expected_coin;
    bool buttons_hidden;
    const char* hand;  // the button under the hand once the delay is over, or empty
};

class TutorialLoad : public TutorialLessons, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(TutorialLoad, ShowsTheLessonTheProfileCallsFor) {
    const LoadCase& c = GetParam();
    PlayerProfile player = profile();
    player.set_level_unlock(c.level_unlock);
    player.set_coin(c.coin);
    player.set_human_spawn_count(c.human_spawn_count);
    player.set_animal_level(c.animal_level);
    // Past the shop's own gate, so that a shown button is the tutorial's doing or the shop's.
    // The team a played level leaves behind: the free animal, and on the second level the
    // first lesson's human and move.
    if (c.level_unlock == 1)
        SaveTeam(test::TeamOf({test::Animal(0, 12), test::Human(0, 1)}));
    else
        SaveTeam(test::TeamOf({test::Animal(0, 2)}));
    Start();
    EXPECT_EQ(profile().coin(), c.expected_coin);
    // No hand before the delay has passed.
    EXPECT_EQ(tutorial().ShownHand(), "");
    if (c.buttons_hidden) {
        EXPECT_FALSE(AnyBuyButtonShown());
    }
    Wait(0.5f);
    EXPECT_EQ(tutorial().ShownHand(), c.hand);
    EXPECT_EQ(Shown("fade_button"), std::string(c.hand) != "");
    if (std::string(c.hand) == "buy_human") {
        EXPECT_FALSE(Shown("buy_animal"));
        EXPECT_FALSE(Shown("notbuy_animal"));
    }
    EXPECT_TRUE(tutorial().CompleteTutorial());
}

INSTANTIATE_TEST_SUITE_P(
    Levels, TutorialLoad,
    ::testing::Values(LoadCase{"FirstLevelWithoutCoins", 0, 0, 0, 1, 0, true, ""},
                      LoadCase{"FirstLevelWithCoinsAndNoHumanYet", 0, 37, 0, 1, 2, true,
                               "buy_human"},
                      LoadCase{"FirstLevelAfterTheHumanLesson", 0, 37, 1, 1, 37, false, ""},
                      LoadCase{"SecondLevelBeforeTheMerge", 1, 5, 1, 1, 5, true, "buy_animal"},
                      LoadCase{"SecondLevelAfterTheMerge", 1, 5, 1, 2, 5, false, ""},
                      LoadCase{"ThirdLevel", 2, 37, 0, 1, 37, false, ""}),
    [](const ::testing::TestParamInfo<LoadCase>& info) { return std::string(info.param.name); });

TEST_F(TutorialLessons, TheHandWaitsInRealTimeWhileTheGameIsStopped) {
    profile().set_coin(10);
    SaveTeam(test::TeamOf({test::Animal(0, 2)}));
    Start();
    world().time().set_time_scale(0);
    Wait(0.5f);
    EXPECT_EQ(tutorial().ShownHand(), "buy_human");
}

TEST_F(TutorialLessons, TheMoveArrowGatesTheStartUntilTheMove) {
    profile().set_coin(10);
    SaveTeam(test::TeamOf({test::Animal(0, 2)}));
    Start();
    Wait(0.5f);
    level().BuyBow();
    EXPECT_EQ(tutorial().ShownHand(), "");
    EXPECT_FALSE(Shown("fade_button"));
    // Half a second of game time, not sooner.
    Wait(0.4f);
    EXPECT_FALSE(tutorial().ArrowMoveShown());
    Wait(0.2f);
    EXPECT_TRUE(tutorial().ArrowMoveShown());
    EXPECT_FALSE(tutorial().CompleteTutorial());
    host().StepFrames(1);
    EXPECT_FALSE(Shown("btn_start"));
    level().StartBattle();
    EXPECT_EQ(level().noti_popup->txtNoti->text, "Follow the hand instructions");
    EXPECT_FALSE(level().allies[0]->start_attack);

    Drag(2, GridSelection::kFirstLevelMoveCell);
    ASSERT_NE(AllyOn(GridSelection::kFirstLevelMoveCell), nullptr);
    EXPECT_FALSE(tutorial().ArrowMoveShown());
    EXPECT_TRUE(tutorial().CompleteTutorial());
    host().StepFrames(1);
    EXPECT_TRUE(Shown("btn_start"));
    level().StartBattle();
    EXPECT_TRUE(level().allies[0]->start_attack);
}

TEST_F(TutorialLessons, TheMergeArrowComesWithThreeUnitsAndGoesWithTheMerge) {
    profile().set_level_unlock(1);
    profile().set_coin(50);
    SaveTeam(test::TeamOf({test::Animal(0, 12), test::Human(0, 1)}));
    Start();
    Wait(0.5f);
    ASSERT_EQ(tutorial().ShownHand(), "buy_animal");
    level().BuyAnimal();
    // The bought unit joins the list a frame after it is made.
    host().StepFrames(1);
    ASSERT_NE(AllyOn(11), nullptr);
    Wait(0.4f - 1.0f / 60);
    EXPECT_FALSE(tutorial().ArrowMergeShown());
    Wait(0.2f);
    EXPECT_TRUE(tutorial().ArrowMergeShown());
    host().StepFrames(1);
    EXPECT_FALSE(Shown("btn_start"));

    Drag(11, 12);
    EXPECT_FALSE(tutorial().ArrowMergeShown());
    EXPECT_EQ(profile().animal_level(), 2);
    host().StepFrames(1);
    EXPECT_TRUE(Shown("btn_start"));
}

// The second lesson's pair already on the board (the purchase made on an earlier try, the
// merge not): merging it without buying ends the lesson, hand and dim included, whether the
// hand is up yet or not.
TEST_F(TutorialLessons, AMergeBeforeThePurchaseEndsTheSecondLesson) {
    for (const float before_merge : {0.5f, 0.1f}) {
        SCOPED_TRACE(testing::Message() << "merge after " << before_merge << " s");
        profile().set_level_unlock(1);
        profile().set_animal_level(1);
        profile().set_coin(50);
        SaveTeam(test::TeamOf({test::Animal(0, 12), test::Human(0, 1), test::Animal(0, 11)}));
        Start();
        Wait(before_merge);
        Drag(11, 12);
        ASSERT_EQ(profile().animal_level(), 2);
        Wait(0.5f);
        EXPECT_EQ(tutorial().ShownHand(), "");
        EXPECT_FALSE(Shown("fade_button"));
        EXPECT_TRUE(tutorial().CompleteTutorial());
        EXPECT_TRUE(Shown("btn_start"));
        EXPECT_TRUE(Shown("buy_animal_ads") && Shown("buy_human_ads"));
    }
}

// The first lesson teaches buying an archer: a merge of two animals (one from a video in the
// lost battle) leaves its hand up.
TEST_F(TutorialLessons, AMergeLeavesTheFirstLessonsHand) {
    profile().set_coin(10);
    SaveTeam(test::TeamOf({test::Animal(0, 2), test::Animal(0, 12)}));
    Start();
    Wait(0.5f);
    ASSERT_EQ(tutorial().ShownHand(), "buy_human");
    Drag(12, 2);
    ASSERT_EQ(profile().animal_level(), 2);
    EXPECT_EQ(tutorial().ShownHand(), "buy_human");
    EXPECT_TRUE(Shown("fade_button"));
}

// A unit from a video during a lesson would land where its arrow does not expect one (the
// first lesson's human on cell 14, and no arrow to follow): the offers wait for the lesson.
TEST_F(TutorialLessons, TheVideoOffersWaitForTheLessonsMoveOrMerge) {
    auto offers_shown = [&] { return Shown("buy_animal_ads") || Shown("buy_human_ads"); };
    profile().set_coin(10);
    SaveTeam(test::TeamOf({test::Animal(0, 2)}));
    Start();
    EXPECT_FALSE(offers_shown());
    Wait(0.5f);
    EXPECT_FALSE(offers_shown());
    level().BuyBow();
    Wait(0.6f);
    ASSERT_TRUE(tutorial().ArrowMoveShown());
    EXPECT_FALSE(offers_shown());
    Drag(2, GridSelection::kFirstLevelMoveCell);
    EXPECT_TRUE(Shown("buy_animal_ads") && Shown("buy_human_ads"));

    profile().set_level_unlock(1);
    SaveTeam(test::TeamOf({test::Animal(0, 12), test::Human(0, 1)}));
    profile().set_coin(50);
    Start();
    Wait(0.5f);
    EXPECT_FALSE(offers_shown());
    level().BuyAnimal();
    Wait(0.6f);
    ASSERT_TRUE(tutorial().ArrowMergeShown());
    EXPECT_FALSE(offers_shown());
    Drag(11, 12);
    EXPECT_TRUE(Shown("buy_animal_ads") && Shown("buy_human_ads"));
}

// Away from the lessons the offers stand as the shop shows them.
TEST_F(TutorialLessons, TheVideoOffersStayOnLevelsWithoutALesson) {
    profile().set_level_unlock(2);
    profile().set_coin(10);
    SaveTeam(test::TeamOf({test::Animal(0, 2)}));
    Start();
    Wait(0.5f);
    EXPECT_TRUE(Shown("buy_animal_ads") && Shown("buy_human_ads"));
    level().BuyBow();
    Wait(0.6f);
    EXPECT_TRUE(Shown("buy_animal_ads") && Shown("buy_human_ads"));
}

// A purchase away from the lessons calls the same hooks; their conditions keep the arrows off.
TEST_F(TutorialLessons, PurchasesOutsideTheLessonsShowNoArrow) {
    struct Case {
        int level_unlock;
        bool animal;
    };
    for (const Case c : {Case{2, false}, Case{2, true}, Case{0, true}, Case{1, false}}) {
        SCOPED_TRACE(testing::Message() << "level " << c.level_unlock << " animal " << c.animal);
        store_ = CachedStore{};
        profile().set_level_unlock(c.level_unlock);
        profile().set_coin(1000);
        profile().set_human_spawn_count(1);
        profile().set_animal_level(2);
        profile().set_human_level(2);
        SaveTeam(test::TeamOf({test::Animal(0, 2)}));
        Start();
        if (c.animal)
            level().BuyAnimal();
        else
            level().BuyBow();
        Wait(1.0f);
        EXPECT_TRUE(tutorial().CompleteTutorial());
        EXPECT_FALSE(tutorial().ArrowMoveShown());
        EXPECT_FALSE(tutorial().ArrowMergeShown());
    }
}

}  // namespace
}  // namespace mf
