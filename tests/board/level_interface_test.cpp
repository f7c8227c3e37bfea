// The level's interface as a player meets it: screens cover what lies behind them, nothing
// shows before the level has said what applies, and every display reads once and in place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/tutorial.h"
#include "feedback/noti_popup.h"
#include "platform/canvas.h"
#include "platform/event_system.h"
#include "platform/image.h"
#include "platform/rect_transform.h"
#include "platform/text.h"
#include "screens/gift_popup.h"
#include "screens/panel_money.h"
#include "screens/popup.h"
#include "screens/setting_popup.h"
#include "screens/ui_controller.h"
#include "screens/win_popup.h"
#include "tests/board/headless_game.h"

namespace mf::test {
namespace {

bool Overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

bool Within(const SceneObject* object, const SceneObject& root) {
    for (; object; object = object->parent())
        if (object == &root) return true;
    return false;
}

class LevelInterface : public HeadlessGame {
protected:
    Canvas& canvas() {
        UIController* controller = UIController::instace.get();
        EXPECT_NE(controller, nullptr);
        return *controller->canvas;
    }
    Rect RectOf(const SceneObject& object) {
        return object.GetComponent<RectTransform>()->CanvasRect();
    }
    Vec2 CentreOf(const SceneObject& object) {
        return canvas().CanvasToScreen(RectOf(object).center());
    }
    // The element a finger on the object's centre would touch first.
    SceneObject* TopmostAt(const SceneObject& object) {
        std::vector<UiHit> hits;
        host().event_system().RaycastAll(CentreOf(object), hits);
        return hits.empty() ? nullptr : hits.front().object.get();
    }
    void Tap(const SceneObject& object) {
        Press(CentreOf(object));
        Release(CentreOf(object));
    }
    WinPopup& EndScreen() { return *static_cast<WinPopup*>(level().win_popup.get()); }
};

// The interface's controls a screen must cover: the HUD at the top, the panel at the bottom.
constexpr const char* kBehindScreens[] = {"btn_setting",    "btn_dictionary", "panel_money",
                                          "btn_start",      "buy_animal",     "buy_human",
                                          "buy_animal_ads", "buy_human_ads"};

TEST_F(LevelInterface, EveryScreenCoversEveryControlOfTheLevel) {
    store_.SetInt("level_unlock", 4);
    store_.SetInt("coin", 5000);
    SaveTeam(TeamOf({Animal(0, 2)}));
    Start();
    std::vector<Popup*> screens;
    for (Popup* screen : world().FindComponents<Popup>(true)) screens.push_back(screen);
    ASSERT_GE(screens.size(), 8u);
    for (Popup* screen : screens) {
        SCOPED_TRACE(screen->object().name());
        screen->object().SetActive(true);
        for (const char* name : kBehindScreens) {
            SceneObject* control = Named(name);
            ASSERT_NE(control, nullptr) << name;
            ASSERT_TRUE(control->active_in_hierarchy()) << name;
            SceneObject* top = TopmostAt(*control);
            EXPECT_TRUE(Within(top, screen->object()))
                << name << " lies above the screen, under " << (top ? top->name() : "nothing");
        }
        screen->object().SetActive(false);
    }
}

TEST_F(LevelInterface, TheSettingsButtonCannotBePressedThroughTheEndScreen) {
    store_.SetInt("level_unlock", 2);
    SaveTeam(TeamOf({Animal(6, 7), Animal(6, 8)}));
    Start();
    level().StartBattle();
    for (int frame = 0; frame < 60 * 60 && !EndScreen().object().active_self(); ++frame)
        host().StepFrames(1);
    ASSERT_TRUE(EndScreen().object().active_self());
    Tap(*Named("btn_setting"));
    Tap(*Named("btn_dictionary"));
    EXPECT_FALSE(Shown("setting_popup"));
    EXPECT_FALSE(Shown("dictionary_popup"));
}

// The level's loading runs a frame after the scene is built: until then nothing that depends
// on the level may show, or the first frame flashes it.
TEST_F(LevelInterface, NothingTheLevelDecidesShowsBeforeItLoads) {
    store_.SetInt("level_unlock", 5);
    store_.SetInt("coin", 5000);
    SaveTeam(TeamOf({Animal(0, 2)}));
    Start(1, 1);
    const char* decided[] = {"buy_animal",       "buy_human",     "notbuy_animal",  "notbuy_human",
                             "buy_animal2",      "buy_human2",    "buy_animal_ads", "buy_human_ads",
                             "new_map_progress", "level_check_0", "level_check_3"};
    for (const char* name : decided) EXPECT_FALSE(Shown(name)) << name << " on the first frame";
    host().StepFrames(2);
    for (const char* name : {"buy_animal", "buy_human", "buy_animal_ads", "buy_human_ads",
                             "new_map_progress", "level_check_0"})
        EXPECT_TRUE(Shown(name)) << name << " once the level has loaded";
}

// Every level's stretch of the strip: its dots never cover the enemy icons at its ends.
TEST_F(LevelInterface, TheStripsDotsLeaveItsIconsClear) {
    for (int level_unlock : {0, 1, 2, 5, 9, 11, 13, 17, 21, 22, 30, 49}) {
        SCOPED_TRACE(level_unlock);
        store_.SetInt("level_unlock", level_unlock);
        SaveTeam(TeamOf({Animal(0, 2)}));
        Start();
        std::vector<const SceneObject*> icons, dots;
        for (const auto* list : {&level().pre_enemies, &level().next_enemies})
            for (const Ref<SceneObject>& icon : *list)
                if (icon && icon->active_in_hierarchy()) icons.push_back(icon.get());
        for (const Ref<SceneObject>& dot : level().level_checks)
            if (dot && dot->active_in_hierarchy()) dots.push_back(dot.get());
        ASSERT_EQ(icons.size(), 2u);
        for (const SceneObject* dot : dots)
            for (const SceneObject* icon : icons)
                EXPECT_FALSE(Overlap(RectOf(*dot), RectOf(*icon)))
                    << dot->name() << " covers " << icon->name();
    }
}

// Three levels to a map: the display toward the next one fills with those already won.
TEST_F(LevelInterface, TheMapProgressFillsWithTheMapsLevelsWon) {
    struct Case {
        int level_unlock;
        float fill;
    };
    for (const Case c : {Case{2, 2 / 3.0f}, Case{3, 0}, Case{4, 1 / 3.0f}, Case{8, 2 / 3.0f}}) {
        SCOPED_TRACE(c.level_unlock);
        store_.SetInt("level_unlock", c.level_unlock);
        SaveTeam(TeamOf({Animal(0, 2)}));
        Start();
        ASSERT_TRUE(Shown("map_fill"));
        EXPECT_NEAR(level().map_fill->fill_amount, c.fill, 1e-6f);
    }
}

// The panel's plain digits are where every count starts from: hidden, they still count.
TEST_F(LevelInterface, TheCoinPanelsHiddenDigitsStillCount) {
    store_.SetInt("level_unlock", 3);
    store_.SetInt("coin", 12345);
    SaveTeam(TeamOf({Animal(0, 2)}));
    Start();
    PanelMoney& panel = *level().panel_money;
    panel.CountCoin(12445);
    host().StepSeconds(3);
    EXPECT_EQ(panel.txtCoin->text, "12445");
    EXPECT_EQ(panel.txtCoinFake->text, "12K");
    EXPECT_FALSE(panel.txtCoin->object().active_in_hierarchy());
}

// The gift writes its amount into the text's first child too: that child is its shadow.
TEST_F(LevelInterface, TheGiftAmountReadsOnce) {
    store_.SetInt("level_unlock", 9);
    SaveTeam(TeamOf({Animal(0, 2)}));
    Start();
    GiftPopup& gift = *static_cast<GiftPopup*>(UIController::instace->GiftPopup.get());
    gift.Show({});
    host().StepFrames(1);
    Text& amount = *gift.txt_coin;
    ASSERT_GE(amount.object().child_count(), 1u);
    const Text* second = amount.object().child(0).GetComponent<Text>();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->text, amount.text);
    EXPECT_TRUE(second->behind_parent);
    const Vec2 shadow = RectOf(second->object()).size(), text = RectOf(amount.object()).size();
    EXPECT_NEAR(shadow.x, text.x, 1e-3f);
    EXPECT_NEAR(shadow.y, text.y, 1e-3f);
}

// After a loss the next button plays the level again, and says so; the notice it raises
// lies clear of the screen's buttons.
TEST_F(LevelInterface, TheEndScreensButtonSaysWhatItDoes) {
    struct Case {
        int level_unlock;
        bool won;
        const char* caption;
    };
    for (const Case c : {Case{2, true, "Next"}, Case{5, false, "Try again"}}) {
        SCOPED_TRACE(c.caption);
        store_.SetInt("level_unlock", c.level_unlock);
        SaveTeam(TeamOf({Animal(0, 2)}));
        Start();
        EndScreen().Show(PopupData{c.won});
        host().StepSeconds(3);
        ASSERT_TRUE(EndScreen().btn_next->object().active_in_hierarchy());
        EXPECT_EQ(EndScreen().txt_continue->text, c.caption);
        EndScreen().Next();
        host().StepFrames(1);
        const SceneObject& toast = level().noti_popup->object();
        ASSERT_TRUE(toast.active_in_hierarchy());
        for (const RectTransform* button :
             {EndScreen().btn_bonus_coin.get(), EndScreen().btn_next.get()})
            EXPECT_FALSE(Overlap(RectOf(toast), button->CanvasRect())) << button->object().name();
    }
}

// A loss on the first levels has no bonus: its panel holds a tip above its button instead
// of a void.
TEST_F(LevelInterface, AnEarlyLossFillsItsPanel) {
    SaveTeam(TeamOf({Animal(0, 2)}));
    Start();
    EndScreen().Show(PopupData{false});
    host().StepSeconds(1.5);
    ASSERT_TRUE(Shown("btn_next_lose_lv3"));
    ASSERT_TRUE(Shown("lose_tip"));
    const Rect panel = RectOf(*EndScreen().main.get());
    const Rect tip = RectOf(*Named("lose_tip"));
    EXPECT_TRUE(panel.Contains(tip.min) && panel.Contains(tip.max));
    EXPECT_TRUE(tip.Contains(panel.center()));
}

// With every cell taken, the reinforcement has nowhere to stand: the game says so and asks
// for no video.
TEST_F(LevelInterface, OneMoreAnimalOnAFullBoardSaysWhy) {
    store_.SetInt("level_unlock", 5);
    current_team team;
    for (int cell = 0; cell < kBoardCellCount; ++cell) team.positions.push_back(Animal(0, cell));
    SaveTeam(TeamText::Serialize(team));
    Start();
    level().StartBattle();
    host().StepFrames(1);
    const std::size_t asked = host().ads().requests().size();
    level().AddAllyInBattle();
    EXPECT_EQ(host().ads().requests().size(), asked);
    ASSERT_TRUE(level().noti_popup->object().active_in_hierarchy());
    EXPECT_EQ(level().noti_popup->txtNoti->text, "All positions are filled");
}

}  // namespace
}  // namespace mf::test
