/*
 * Runs a coin panel on a headless host with its balance in a memory store, and checks its two
 * texts while it counts and the burst of coins flying into its icon. The panel reads the store in
 * the first frame after boot, so tests that need a starting balance step once before they count.
 * The counting tests compare the whole sequence of shown values, not just the last.
 */
#include "screens/panel_money.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "tests/support/sound_scene.h"

namespace mf {
namespace {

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
            panel.coin_template = {"coin_copy", nullptr};
            panel.maxClone = 4;
            panel.distance = 1;
            // Equal bounds give each coin the same 0.3 s flight, which the fixed waits of the
            // burst test rely on.
            panel.minDuration = panel.maxDuration = 0.3f;
        });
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
        // CountCoin writes its first step before it returns: from 1000 to 1150 this already reads
        // 1100.
        seen.push_back(full());
        // A fixed run of 200 frames rather than a wait for the target, so a count that overshoots
        // or goes on too long shows up as extra entries.
        for (int i = 0; i < 200; ++i) {
            host.StepFrame();
            if (seen.back() != full()) seen.push_back(full());
        }
        return seen;
    }

    SceneRegistry scenes;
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
    EXPECT_EQ(CountAndWatch(1150), (std::vector<std::string>{"1100", "1150"}));
}

TEST_F(CoinPanel, CountsDownByTwoHundredsThenLandsOnTheTarget) {
    // Boot has run but the first frame has not, so the panel still picks up 5000 instead of the
    // fixture's 1000.
    store.SetInt("coin", 5000);
    host.StepFrame();
    EXPECT_EQ(fake(), "5K");
    std::vector<std::string> expected;
    // Eighteen steps of 200 lead from 5000 to 1400; the next would be 1200, past the target, so
    // the count lands on 1234 instead.
    for (int v = 4800; v >= 1400; v -= 200) expected.push_back(std::to_string(v));
    expected.push_back("1234");
    EXPECT_EQ(CountAndWatch(1234), expected);
    EXPECT_EQ(fake(), "1234");
}

TEST_F(CoinPanel, ACountToTheShownValueWritesItOnce) {
    host.StepFrame();
    EXPECT_EQ(CountAndWatch(1000), (std::vector<std::string>{"1000"}));
}

TEST_F(CoinPanel, CountsPastThirtyTwoBits) {
    host.StepFrame();
    std::vector<std::string> seen = CountAndWatch(5'000'000'000LL);
    // The step here is 100,000,000: 49 full steps reach 4,900,001,000, and the fiftieth entry is
    // the target itself.
    EXPECT_EQ(seen.size(), 50u);
    EXPECT_EQ(seen.front(), "100001000");
    EXPECT_EQ(full(), "5000000000");
    EXPECT_EQ(fake(), "5B");
}

TEST_F(CoinPanel, AStarPanelKeepsItsSceneTexts) {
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
    // The queue empties as the coins set off, so the references are copied out first to follow
    // them afterwards.
    std::vector<Ref<SceneObject>> copies(panel->effectQueueCoin.begin(),
                                         panel->effectQueueCoin.end());
    for (const auto& copy : copies) EXPECT_FALSE(copy->active_self());

    // Shorter than the 0.3 s flight: the first coin out is still in the air when the last has left
    // the queue, so all four are active together.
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

}  // namespace
}  // namespace mf
