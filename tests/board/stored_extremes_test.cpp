// Counters at the ends of the 32-bit range, as a hand-edited profile file can hold them, played
// on the real game scene: every step the game takes from a stored value stops at the end of
// the range instead of wrapping (which the sanitizer build stops on).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "headless_game.h"
#include "platform/ads.h"
#include "platform/saturating.h"
#include "screens/ui_controller.h"
#include "screens/win_popup.h"
#include "tests/support/fresh_process.h"

namespace mf {
namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(Saturating, SumsStopAtTheEndsOfTheRange) {
    struct Case {
        int32_t value;
        int64_t delta;
        int32_t sum;
    };
    const Case cases[] = {
        {0, 1, 1},
        {-1, 1, 0},
        {kMax - 1, 1, kMax},
        {kMax, 1, kMax},
        {kMax, int64_t{kMax}, kMax},
        {kMin, -1, kMin},
        {kMin, int64_t{kMax} * 2 + 1, kMax},
        {kMax, std::numeric_limits<int64_t>::min(), kMin},
        {5, std::numeric_limits<int64_t>::max(), kMax},
        {kMin, kMax, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " + " + std::to_string(c.delta));
        EXPECT_EQ(SaturatingAdd(c.value, c.delta), c.sum);
    }
    EXPECT_EQ(OneMore(kMax), kMax);
    EXPECT_EQ(OneMore(-1), 0);
    EXPECT_EQ(SaturateToInt32(static_cast<__int128>(kMax) * kMax * kMax), kMax);
    EXPECT_EQ(SaturateToInt32(static_cast<__int128>(kMin) * kMax), kMin);
}

// One stored extreme, what the player does on it, and the value the key holds afterwards.
struct ExtremeCase {
    const char* name;
    std::vector<std::pair<const char*, int32_t>> stored;
    const char* action;  // "start", "win", "interstitial", "spawn"
    const char* key;
    int32_t after;
    bool daily_opens = false;  // the daily reward screen is up after the start
};

class StoredExtreme : public test::HeadlessGame, public ::testing::WithParamInterface<ExtremeCase> {
protected:
    StoredExtreme() { test::FreshProcess(); }
    ~StoredExtreme() override { test::FreshProcess(); }
};

TEST_P(StoredExtreme, StopsAtTheEndOfTheRange) {
    const ExtremeCase& c = GetParam();
    // A human bought before: the first level's lesson, which sets coins of its own, is done.
    store_.SetInt("human_spawn_count", 1);
    SaveTeam(test::TeamOf({test::Animal(0, 2)}));
    for (const auto& [key, value] : c.stored) store_.SetInt(key, value);
    Start();
    // The daily check runs a second after the interface starts.
    host().StepFrames(90);

    const std::string action = c.action;
    if (action == "win") {
        auto* screen = dynamic_cast<WinPopup*>(level().win_popup.get());
        ASSERT_NE(screen, nullptr);
        level().coin = 100;
        screen->Show(true);
        host().StepFrames(200);  // the next button shows after 2 s
        screen->Next();
        host().StepFrames(120);  // the reload comes 0.8 s later
    } else if (action == "interstitial") {
        world().services().Get<AdsFacade>().ShowInterstitial();
        host().StepFrames(2);
    } else if (action == "spawn") {
        level().SpawnAlly(Cell(0), evolution::e1, animal_type::animal, true, false);
        host().StepFrames(2);
    }
    EXPECT_EQ(store_.GetInt(c.key, 12345), c.after);
    const UIController* ui = UIController::instace.get();
    ASSERT_NE(ui, nullptr);
    const Popup* daily = ui->DailyRewardPopup.get();
    ASSERT_NE(daily, nullptr);
    EXPECT_EQ(daily->object().active_self(), c.daily_opens);
}

INSTANTIATE_TEST_SUITE_P(
    Counters, StoredExtreme,
    ::testing::Values(
        // A new day counts one more login day: at the top it stays there, and the day's
        // reward is still offered (wrapped, the count would be negative and offer nothing,
        // every day after).
        ExtremeCase{"LoginDaysAtTheTop",
                    {{"day_count_from_install", kMax}, {"day_claimed", kMax}},
                    "start",
                    "day_count_from_install",
                    kMax,
                    true},
        ExtremeCase{"LoginDaysFromTheBottom",
                    {{"day_count_from_install", kMin}},
                    "start",
                    "day_count_from_install",
                    kMin + 1},
        // The level start plays the stored level held to the table; winning it moves on
        // from the level played, and holds at the last level.
        ExtremeCase{"LevelAtTheTopWon", {{"level_unlock", kMax}}, "win", "level_unlock", 49},
        ExtremeCase{"LevelBelowTheFirstWon", {{"level_unlock", -1}}, "win", "level_unlock", 1},
        ExtremeCase{"LevelAtTheBottomWon", {{"level_unlock", kMin}}, "win", "level_unlock", 1},
        ExtremeCase{"LaunchesAtTheTop", {{"first_open", kMax}}, "start", "first_open", kMax},
        ExtremeCase{"AdRequestsAtTheTop",
                    {{"level_unlock", 5}, {"ads_count", kMax}},
                    "interstitial",
                    "ads_count",
                    kMax},
        ExtremeCase{"InterstitialAtTheTopLevel",
                    {{"level_unlock", kMax}, {"ads_count", 3}},
                    "interstitial",
                    "ads_count",
                    4},
        ExtremeCase{"SpawnsAtTheTop",
                    {{"level_unlock", 5}, {"animal_spawn_count", kMax}},
                    "spawn",
                    "animal_spawn_count",
                    kMax}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace mf
