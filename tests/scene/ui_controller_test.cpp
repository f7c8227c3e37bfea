// The interface root's start-up in the game scene: the fit, the banner schedule, the one live
// controller, and the daily check with its counters across launches and days.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "data/player_profile.h"
#include "engine/headless_host.h"
#include "engine/memory_store.h"
#include "platform/scene_object.h"
#include "scene/game_scene.h"
#include "scene/scene_content.h"
#include "screens/ui_controller.h"
#include "services/ads_adapter.h"
#include "services/analytics_hook.h"
#include "tests/board/headless_game.h"

namespace mf {
namespace {

// The daily reward screen as the controller sees it: what it was opened with.
class DailyScreen final : public Popup {
public:
    std::vector<int32_t>* opened = nullptr;
    void Show(const PopupData& data) override {
        if (const int32_t* day = std::get_if<int32_t>(&data)) opened->push_back(*day);
    }
};

constexpr int64_t kDayMs = 24LL * 60 * 60 * 1000;
// 2026-01-01T09:00:00Z, the fixed clock's default start.
constexpr int64_t kJanuaryFirst = 1767258000000;

// One launch of the game on a profile that outlives it: a fresh host on the given day.
class Launches : public ::testing::Test {
protected:
    Launches() { RegisterScenes(scenes_); }

    void Launch(int64_t start_ms, bool network = true) {
        host_.reset();
        opened_.clear();
        host_ = std::make_unique<HeadlessHost>(
            scenes_, HeadlessOptions{.clock_start_milliseconds = start_ms});
        World& world = host_->world();
        world.services().Provide<KeyValueStore>(&store_);
        world.services().Provide<SceneContent>(&test::ShippedContent());
        host_->device().set_network_reachable(network);
        host_->Boot(kGameSceneIndex);
        UIController* controller = UIController::instace.get();
        ASSERT_NE(controller, nullptr);
        SceneObject& screen = world.CreateObject("daily");
        DailyScreen& daily = screen.AddComponent<DailyScreen>();
        daily.opened = &opened_;
        controller->DailyRewardPopup = daily;
        host_->StepSeconds(1.5);
    }

    PlayerProfile profile() { return PlayerProfile(store_); }

    SceneRegistry scenes_;
    MemoryStore store_;
    std::unique_ptr<HeadlessHost> host_;
    std::vector<int32_t> opened_;
};

TEST_F(Launches, TheFirstRewardIsOfferedOnTheSecondDayAndOnlyUntilClaimed) {
    Launch(kJanuaryFirst);  // first launch ever: the day counts as day 0, nothing offered
    EXPECT_EQ(profile().login_day(), 1);
    EXPECT_EQ(profile().day_count_from_install(), 0);
    EXPECT_TRUE(opened_.empty());

    Launch(kJanuaryFirst + 3 * 60 * 60 * 1000);  // later the same day
    EXPECT_TRUE(opened_.empty());

    Launch(kJanuaryFirst + kDayMs);  // a new day: day 1 offered
    EXPECT_EQ(opened_, std::vector<int32_t>{1});
    Launch(kJanuaryFirst + kDayMs + 60 * 1000);  // not claimed yet: offered again, not counted
    EXPECT_EQ(opened_, std::vector<int32_t>{1});
    EXPECT_EQ(profile().day_count_from_install(), 1);

    profile().set_day_claimed(1);
    Launch(kJanuaryFirst + kDayMs + 2 * 60 * 1000);  // claimed: nothing more that day
    EXPECT_TRUE(opened_.empty());
}

TEST_F(Launches, OnlyTheDayOfTheMonthCountsAndNoNetworkCountsNothing) {
    Launch(kJanuaryFirst);
    Launch(kJanuaryFirst + kDayMs, /*network=*/false);  // 2 January, offline: nothing counted
    EXPECT_EQ(profile().day_count_from_install(), 0);
    EXPECT_TRUE(opened_.empty());
    Launch(kJanuaryFirst + kDayMs + 60 * 1000);  // online again the same day: counted
    EXPECT_EQ(profile().day_count_from_install(), 1);
    profile().set_day_claimed(1);
    Launch(kJanuaryFirst + 32 * kDayMs);  // 2 February: the same day of the month
    EXPECT_EQ(profile().day_count_from_install(), 1);
    EXPECT_TRUE(opened_.empty());
}

// The calls at 2, 4 and 8 seconds of real time are one request and its retries: once the
// banner is up it stays, and is asked for again only after it was taken down.
TEST_F(Launches, TheBannerIsAskedForAtTwoSecondsAndAgainOnlyWhileItIsNotUp) {
    Launch(kJanuaryFirst);
    HeadlessHost& host = *host_;
    std::vector<double> asked;
    auto banners = [&host] {
        int n = 0;
        for (const ScriptedAdSdk::Request& r : host.ads().requests())
            n += r.kind == ScriptedAdSdk::Kind::Banner;
        return n;
    };
    host.world().time().set_time_scale(0);  // game time stopped: real time still runs
    int seen = banners();
    bool hidden = false;
    while (host.world().time().real_time() < 9) {
        host.StepFrame();
        if (banners() > seen) {
            asked.push_back(host.world().time().real_time());
            seen = banners();
        }
        if (!hidden && host.world().time().real_time() >= 3) {
            ASSERT_TRUE(host.ads().banner_shown());
            AdsAdapter::instance->HideBanner();
            hidden = true;
        }
    }
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_NEAR(asked[0], 2, 0.02);
    EXPECT_NEAR(asked[1], 4, 0.02);
    EXPECT_TRUE(host.ads().banner_shown());

    // The next level's interface finds it up: no request at all.
    host.world().LoadScene(kGameSceneIndex);
    const int before = banners();
    for (int frame = 0; frame < 10 * 60; ++frame) host.StepFrame();
    EXPECT_EQ(banners(), before);
    EXPECT_TRUE(host.ads().banner_shown());
}

TEST_F(Launches, ASecondControllerRemovesItselfAndTheFirstStaysLive) {
    Launch(kJanuaryFirst);
    UIController* first = UIController::instace.get();
    host_->world().CreateObject("UIController copy").AddComponent<UIController>();
    host_->StepFrame();
    EXPECT_EQ(UIController::instace.get(), first);
    EXPECT_EQ(host_->world().Find("UIController copy"), nullptr);
}

// The controller's hook is the game's one funnel: its triples reach whoever watches the hook,
// and nothing else happens without a watcher.
TEST_F(Launches, TheControllersHookReachesTheHooksWatcher) {
    Launch(kJanuaryFirst);
    struct Watcher final : AnalyticsHookObserver {
        std::vector<std::string> seen;
        void OnHookEvent(std::string_view event, std::string_view key,
                         std::string_view value) override {
            seen.push_back(std::string(event) + "/" + std::string(key) + "/" + std::string(value));
        }
    } watcher;
    World& world = host_->world();
    UIController::LogAFAndFB(world, "level_failed_count", "5", "3");  // nobody watching
    world.services().Provide<AnalyticsHookObserver>(&watcher);
    UIController::LogAFAndFB(world, "level_failed", "level", "5");
    world.services().Provide<AnalyticsHookObserver>(nullptr);
    EXPECT_EQ(watcher.seen, std::vector<std::string>{"level_failed/level/5"});
}

TEST(UIControllerFit, TallScreensMatchWidthAndSquarerOnesHeight) {
    struct Case {
        Vec2 screen;
        float match;
    };
    for (const Case& c : {Case{{1000, 1700}, 0}, Case{{1000, 1699}, 1}, Case{{1080, 1920}, 0},
                          Case{{1080, 2340}, 0}, Case{{1280, 720}, 1}, Case{{0, 0}, 1}})
        EXPECT_EQ(UIController::MatchFor(c.screen), c.match) << c.screen.x << "x" << c.screen.y;
}

}  // namespace
}  // namespace mf
