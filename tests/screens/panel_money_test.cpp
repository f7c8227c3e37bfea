/*
 * Drives a coin panel in a headless world and checks its two texts, the full digits and the
 * abbreviated number, while the balance counts and coin copies fly. Both fixtures store 1000
 * coins, register a small scene, boot it and keep a pointer to the panel; the tests then step
 * frames and read texts and positions. Counting and bursts meet in two tests, where the
 * abbreviated number is held back until coins land or a wait runs out. The second fixture repeats
 * the burst on a canvas and measures the path itself.
 */
#include "screens/panel_money.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "tests/support/sound_scene.h"
#include "tests/support/ui_builder.h"

namespace mf {
namespace {

// A panel made of bare world objects, so flights are read from plain transform positions. The icon
// stands at y = 10 and the bursts start at the origin, so height tells a copy that has arrived.
class CoinPanel : public ::testing::Test {
protected:
    void SetUp() override {
        store.SetInt("coin", 1000);
        scenes.Register(0, "panel", [](World& world) {
            test::MakeSoundControl(world, 2);
            SceneObject& root = world.CreateObject("PanelMoney");
            auto& panel = root.AddComponent<PanelMoney>();
            panel.txtCoin = world.CreateObject("txtCoin", &root).AddComponent<Text>();
            panel.txtCoinFake = world.CreateObject("txtCoinFake", &root).AddComponent<Text>();
            SceneObject& icon = world.CreateObject("Coin", &root);
            icon.transform().set_position({0, 10, 0});
            panel.Coin = icon;
            // Null in place of a builder leaves the copies as bare objects, enough for tests that
            // read only their position and active flag.
            panel.coin_template = {"coin_copy", nullptr};
            panel.maxClone = 4;
            panel.distance = 1;
            panel.minDuration = panel.maxDuration = 0.3f;
        });
        // The store has to be in place before the first frame, when the panel reads its balance.
        host.world().services().Provide<KeyValueStore>(&store);
        host.Boot();
        panel = host.world().FindComponent<PanelMoney>();
        ASSERT_NE(panel, nullptr);
    }

    const std::string& full() const { return panel->txtCoin->text; }
    const std::string& fake() const { return panel->txtCoinFake->text; }

    // Every value the full text shows, from the call until the count ends.
    std::vector<std::string> CountAndWatch(int64_t target) {
        std::vector<std::string> seen;
        panel->CountCoin(target);
        // CountCoin takes its first step before it returns, so the text is read once before a
        // frame passes. After that repeats are dropped, leaving one entry per change. The loop
        // runs a fixed 200 frames and does not look for the end of the count, so a longer count
        // would be cut short.
        seen.push_back(full());
        for (int i = 0; i < 200; ++i) {
            host.StepFrame();
            if (seen.back() != full()) seen.push_back(full());
        }
        return seen;
    }

    SceneRegistry scenes;
    // Declared after the registry it is constructed from, since members are initialised in this
    // order.
    HeadlessHost host{scenes};
    MemoryStore store;
    PanelMoney* panel = nullptr;
};

TEST_F(CoinPanel, FillsItselfFromTheStoreOneFrameAfterCreation) {
    EXPECT_EQ(full(), "");
    host.StepFrame();
    EXPECT_EQ(full(), "1000");
    EXPECT_EQ(fake(), "1000");
}

TEST_F(CoinPanel, CountsUpInStepsChosenByTheGap) {
    host.StepFrame();
    // The gap of 150 gives a step of 100 to 1100; the 50 left is less than a step, so the next one
    // stops on 1150.
    EXPECT_EQ(CountAndWatch(1150), (std::vector<std::string>{"1100", "1150"}));
}

TEST_F(CoinPanel, CountsDownByTwoHundredsThenLandsOnTheTarget) {
    // Still before the first frame, so the panel starts from 5000 and not from the 1000 of SetUp.
    store.SetInt("coin", 5000);
    host.StepFrame();
    EXPECT_EQ(fake(), "5K");
    std::vector<std::string> expected;
    // The steps run 4800, 4600 and on to 1400; another 200 would give 1200, past the target, so
    // the last value is 1234 itself.
    for (int v = 4800; v >= 1400; v -= 200) expected.push_back(std::to_string(v));
    expected.push_back("1234");
    EXPECT_EQ(CountAndWatch(1234), expected);
    EXPECT_EQ(fake(), "1234");
}

TEST_F(CoinPanel, ACountToTheShownValueWritesItOnce) {
    host.StepFrame();
    // CountAndWatch drops repeats, so a single entry means the text was never seen to leave 1000.
    EXPECT_EQ(CountAndWatch(1000), (std::vector<std::string>{"1000"}));
}

TEST_F(CoinPanel, CountsPastThirtyTwoBits) {
    host.StepFrame();
    std::vector<std::string> seen = CountAndWatch(5'000'000'000LL);
    // The steps here are 100,000,000 each: 49 of them reach 4,900,001,000, and the fiftieth, which
    // would pass the target, is cut to it.
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(seen.front(), "100001000");
    EXPECT_EQ(full(), "5000000000");
    EXPECT_EQ(fake(), "5B");
}

TEST_F(CoinPanel, AStarPanelKeepsItsSceneTexts) {
    // Set before the first frame, so the fill that would write 1000 leaves the text alone for this
    // currency.
    panel->currency = currency::star;
    panel->txtCoin->text = "12";
    host.StepFrame();
    EXPECT_EQ(full(), "12");
}

TEST_F(CoinPanel, ABurstFliesEveryCopyIntoTheIconAndHidesIt) {
    host.StepFrame();
    panel->Effect({0, 0, 0});
    ASSERT_EQ(host.audio().played().size(), 1u);
    EXPECT_EQ(host.audio().played()[0].clip, "coin");
    ASSERT_EQ(panel->effectQueueCoin.size(), 4u);
    // Copies leave the queue as they take off, so references are taken now to follow them once it
    // is empty.
    std::vector<Ref<SceneObject>> copies(panel->effectQueueCoin.begin(),
                                         panel->effectQueueCoin.end());
    for (const auto& copy : copies) EXPECT_FALSE(copy->active_self());

    // After a quarter of a second all four are in the air and none has been put away; one more
    // second ends every flight.
    host.StepSeconds(0.25);
    EXPECT_TRUE(panel->effectQueueCoin.empty());
    for (const auto& copy : copies) EXPECT_TRUE(copy->active_self());
    host.StepSeconds(1.0);
    for (const auto& copy : copies) {
        EXPECT_FALSE(copy->active_self());
        EXPECT_NEAR(copy->transform().position().y, 10, 1e-3f);
    }
    // A second burst reuses the hidden copies.
    std::size_t objects = host.world().object_count();
    panel->Effect({0, 0, 0});
    EXPECT_EQ(host.world().object_count(), objects);
}

// Callers pay and then burst, in one call: the number the player reads waits for the coins
// and moves on with each one that lands, to the total with the last; the plain digits, where
// every count starts from, count at their own pace all the while.
TEST_F(CoinPanel, TheNumberShownMovesOnAsEachCoinOfTheBurstLands) {
    host.StepFrame();
    panel->CountCoin(1150);
    panel->Effect({0, 0, 0});
    EXPECT_EQ(fake(), "1000") << "the count's first step waits for the coins";
    EXPECT_TRUE(panel->coins_on_way());
    std::vector<Ref<SceneObject>> copies(panel->effectQueueCoin.begin(),
                                         panel->effectQueueCoin.end());
    ASSERT_EQ(copies.size(), 4u);
    // Copies are hidden before take-off as well as after landing, so a landed one is told by being
    // hidden at the icon's height too.
    auto home = [&] {
        return std::count_if(copies.begin(), copies.end(), [](const Ref<SceneObject>& c) {
            return !c->active_self() && c->transform().position().y > 9.99f;
        });
    };
    std::vector<std::string> digits{full()};
    std::vector<std::pair<long, std::string>> shown;
    for (int i = 0; i < 200 && home() < 4; ++i) {
        host.StepFrame();
        if (digits.back() != full()) digits.push_back(full());
        if (home() == 0) {
            EXPECT_EQ(fake(), "1000") << "frame " << i;
        }
        // Pairs each new number with the coins home at that moment, so a change without a landing
        // would show up as an extra pair.
        if (shown.empty() || shown.back().second != fake()) shown.emplace_back(home(), fake());
    }
    EXPECT_EQ(digits, (std::vector<std::string>{"1100", "1150"}));
    // Four coins share the gain of 150: one home gives 1037.5, shown as 1037, two give 1075, three
    // give 1112.5, shown as 1112, and the fourth completes 1150.
    EXPECT_EQ(shown, (std::vector<std::pair<long, std::string>>{
                         {0, "1000"}, {1, "1037"}, {2, "1075"}, {3, "1112"}, {4, "1150"}}));
    EXPECT_FALSE(panel->coins_on_way());
}

// A burst whose copies are gone before they fly never lands: the number still reaches the
// total.
TEST_F(CoinPanel, TheNumberShownDoesNotWaitForeverOnABurstThatNeverLands) {
    host.StepFrame();
    panel->CountCoin(1150);
    panel->Effect({0, 0, 0});
    for (const Ref<SceneObject>& copy : panel->effectQueueCoin) copy->Destroy();
    // With the copies destroyed, no landing can release the number. After one second it is still
    // held although the digits are done; two seconds later the wait must be over.
    host.StepSeconds(1);
    EXPECT_EQ(full(), "1150");
    EXPECT_EQ(fake(), "1000");
    host.StepSeconds(2);
    EXPECT_FALSE(panel->coins_on_way());
    EXPECT_EQ(fake(), "1150");
}

// On the interface the copies leave from where the source element shows, spring out around
// it, bow upward on the way and land on the icon, which swells and settles.
class InterfaceCoinPanel : public ::testing::Test {
protected:
    void SetUp() override {
        store.SetInt("coin", 1000);
        scenes.Register(0, "panel", [](World& world) {
            test::MakeSoundControl(world, 2);
            SceneObject& canvas = test::MakeCanvas(world, "Canvas");
            SceneObject& root = test::MakeImage(canvas, "PanelMoney", {900, 1800}, {300, 90});
            auto& panel = root.AddComponent<PanelMoney>();
            panel.Coin = test::MakeImage(root, "Coin", {40, 45}, {64, 64});
            panel.coin_template = {"coin_copy", [](SceneObject& copy) {
                                       copy.AddComponent<RectTransform>().size_delta = {48, 48};
                                       copy.AddComponent<Image>();
                                   }};
            panel.maxClone = 5;
            panel.distance = 1;
            panel.minDuration = panel.maxDuration = 0.5f;
            panel.easeType = Ease::Linear;
            test::MakeImage(canvas, "source", {540, 600}, {200, 200});
        });
        host.world().services().Provide<KeyValueStore>(&store);
        host.Boot();
        panel = host.world().FindComponent<PanelMoney>();
        ASSERT_NE(panel, nullptr);
    }
    static float Distance(Vec2 a, Vec2 b) { return (a - b).Length(); }
    // The icon is nested in the panel while the source hangs from the canvas, so places are
    // compared in canvas space.
    static Vec2 At(const SceneObject& object) {
        return object.GetComponent<RectTransform>()->CanvasRect().center();
    }

    SceneRegistry scenes;
    HeadlessHost host{scenes};
    MemoryStore store;
    PanelMoney* panel = nullptr;
};

TEST_F(InterfaceCoinPanel, CopiesArcFromTheSourceIntoTheIcon) {
    host.StepFrame();
    panel->Effect(*host.world().Find("Canvas/source"));
    std::vector<Ref<SceneObject>> copies(panel->effectQueueCoin.begin(),
                                         panel->effectQueueCoin.end());
    ASSERT_EQ(copies.size(), 5u);
    for (const auto& copy : copies) EXPECT_NEAR(Distance(At(*copy), {540, 600}), 0, 0.5f);
    const Vec2 icon = At(*panel->Coin);
    float highest_bow = 0;
    int shown_frames = 0;
    for (int frame = 0; frame < 120; ++frame) {
        host.StepFrame();
        for (const auto& copy : copies) {
            // A hidden copy is waiting to leave or has landed, so its position is no part of the
            // flight.
            if (!copy->active_self()) continue;
            ++shown_frames;
            const Vec2 p = At(*copy);
            // Height over the straight line from the source to the icon.
            const float along = (p.x - 540) / (icon.x - 540);
            // Subtracts the height of the straight line at the same x, leaving only the bow:
            // halfway across, along is 0.5 and the line stands midway between 600 and the icon's
            // height.
            highest_bow = std::max(highest_bow, p.y - (600 + along * (icon.y - 600)));
        }
    }
    // Summed over five copies, more than 100 means over 20 visible frames each on average.
    EXPECT_GT(shown_frames, 5 * 20);
    EXPECT_GT(highest_bow, 150) << "flew straight";
    for (const auto& copy : copies) {
        EXPECT_FALSE(copy->active_self());
        EXPECT_NEAR(Distance(At(*copy), icon), 0, 1);
    }
    EXPECT_FLOAT_EQ(panel->Coin->transform().local_scale().x, 1);
}

}  // namespace
}  // namespace mf
