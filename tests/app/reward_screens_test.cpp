// The free-coin screens played on the real game scene through the scenario runner: the daily
// calendar across launches and days, and the gift lying on the board after a loss.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "board/level.h"
#include "engine/memory_store.h"
#include "scene/game_scene.h"
#include "screens/daily_reward.h"
#include "screens/gift_popup.h"
#include "screens/ui_controller.h"
#include "screens/utils.h"
#include "screens/win_popup.h"
#include "tests/board/headless_game.h"
#include "tools/scenario/scenario_runner.h"

namespace mf {
namespace {

using Json = nlohmann::json;

// One launch of the game over a profile that outlives it; scripts run one after another on it.
struct Launch {
    explicit Launch(KeyValueStore& store) : store(store) {
        // The members are built before this body runs, so the host is handed a registry that is
        // still empty. The scenes and both services have to be in place before the first script
        // plays a frame.
        RegisterScenes(scenes);
        host.world().services().Provide<KeyValueStore>(&store);
        host.world().services().Provide<SceneContent>(&test::ShippedContent());
    }
    // The dumps the script printed; a bad line fails the test.
    std::vector<Json> Play(const std::string& script) {
        // Emptied at each call, so the result holds the dumps of this script alone and an index
        // into it starts from 0 again.
        out.str("");
        std::ostringstream err;
        std::istringstream in(script);
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return one.
        EXPECT_EQ(runner.Run(in, "play.txt", err), 0) << err.str();
        std::vector<Json> dumps;
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);) dumps.push_back(Json::parse(line));
        return dumps;
    }

    // A reference: the store belongs to the caller and must outlive the launch. The order of the
    // members below matters as well, since the host is built from `scenes`, and the runner from
    // the host, the store and `out`.
    KeyValueStore& store;
    SceneRegistry scenes;
    HeadlessHost host{scenes, HeadlessOptions{.seed = 7}};
    std::ostringstream out;
    ScenarioRunner runner{host, store, out};
};

// True if the screen is among the open ones, whatever else is open beside it.
bool Open(const Json& dump, const std::string& screen) {
    for (const Json& name : dump["ui"]["popups"])
        if (name == screen) return true;
    return false;
}

// The day counters as a player who last opened the game on `login_day` left them, past the
// first two levels, whose lessons set the coins of their own.
std::string Counters(int login_day, int count, int claimed, int coin = 0) {
    // Counters(1, 2, 2) is a player last seen on day 1 of a month, with two login days counted and
    // the second one claimed. Opened on any other day of the month, the game counts day 3.
    return "store int level_unlock 2\nstore int login_day " + std::to_string(login_day) +
           "\nstore int day_count_from_install " + std::to_string(count) +
           "\nstore int day_claimed " + std::to_string(claimed) + "\nstore int coin " +
           std::to_string(coin) + "\n";
}

// Each call is a new launch over the same store, so two calls in a row are two visits by one
// player. `before` is stored ahead of the first frame and may be empty to go on from the last
// visit.
std::vector<Json> PlayDay(MemoryStore& store, const std::string& before, const std::string& day,
                          const std::string& after) {
    Launch launch(store);
    // The clock is set before any time passes, so the scene starts on the wanted day. The dump
    // after 1.2 seconds is at index 0 of the result; the dumps that `after` asks for follow it.
    return launch.Play(before + "clock " + day + "T10:00:00Z\nseconds 1.2\ndump\n" + after);
}

struct DayCase {
    const char* what;
    int login_day, count, claimed;
    const char* date;
    int opened_with;  // the day count the screen shows
    int pays;
};

class DailyDays : public ::testing::TestWithParam<DayCase> {};

TEST_P(DailyDays, TheCalendarOpensOnTheCountedDayAndAClaimPaysThatDaysReward) {
    const DayCase& c = GetParam();
    MemoryStore store;
    // The balance starts at 100 and not at 0, so a claim that replaced the coins instead of adding
    // to them would show.
    std::vector<Json> dumps = PlayDay(store, Counters(c.login_day, c.count, c.claimed, 100), c.date,
                                      "click btn_claim\nseconds 1.5\ndump\n");
    ASSERT_EQ(dumps.size(), 2u);
    ASSERT_TRUE(Open(dumps[0], "DailyReward")) << dumps[0]["ui"]["popups"];
    EXPECT_EQ(dumps[0]["profile"]["day_count_from_install"], c.opened_with);
    const Json& after = dumps[1];
    EXPECT_FALSE(Open(after, "DailyReward")) << "closed 0.2 s after the claim";
    EXPECT_EQ(after["profile"]["coin"], 100 + c.pays);
    EXPECT_EQ(after["profile"]["day_claimed"], c.opened_with);
    // The panel counted to the new balance.
    EXPECT_EQ(after["ui"]["texts"]["txtCoin"], std::to_string(100 + c.pays));
}

// Rewards repeat every seven counted days: day 8 pays 2000 as the round begins again, and day 14
// pays the 12000 of day 7. In the last case the login day 2 equals the 2 of 2026-02-02 although
// the month differs, so the count stays at 3; day 3 is not yet claimed, and the calendar opens on
// it again.
INSTANTIATE_TEST_SUITE_P(
    Days, DailyDays,
    ::testing::Values(DayCase{"the next day", 1, 2, 2, "2026-01-02", 3, 7000},
                      // Login days are counted, not calendar days: a gap is one more day.
                      DayCase{"after a skipped day", 1, 2, 2, "2026-01-03", 3, 7000},
                      DayCase{"the seventh day", 4, 6, 6, "2026-01-05", 7, 12000},
                      DayCase{"the eighth starts again", 5, 7, 7, "2026-01-06", 8, 2000},
                      DayCase{"the fourteenth", 5, 13, 13, "2026-01-06", 14, 12000},
                      // Only the day of the month tells days apart: an earlier one is new too.
                      DayCase{"a clock set back", 20, 4, 4, "2026-01-03", 5, 6000},
                      DayCase{"an unclaimed day reopens", 2, 3, 2, "2026-02-02", 3, 7000}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in a parameter's name: "the next day"
        // becomes the_next_day.
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ' || ch == '\'') ch = '_';
        return name;
    });

TEST(DailyReward, AClaimedDayStaysClaimedWhenTheGameIsOpenedAgainThatDay) {
    MemoryStore store;
    // This visit counts day 3 and claims it, which leaves 7000 coins, login day 2 and claimed day
    // 3 in the store for the launches below.
    PlayDay(store, Counters(1, 2, 2), "2026-01-02", "click btn_claim\nseconds 0.5\n");
    std::vector<Json> again = PlayDay(store, "", "2026-01-02", "");
    EXPECT_FALSE(Open(again[0], "DailyReward"));
    EXPECT_EQ(again[0]["profile"]["coin"], 7000);
    // A clock set back to the day claimed before it is still that day: nothing to take.
    std::vector<Json> back = PlayDay(store, "", "2025-12-02", "");
    EXPECT_FALSE(Open(back[0], "DailyReward"));
    // The day of the month is 2 again, the same as the stored login day, so no new day is counted.
    EXPECT_EQ(back[0]["profile"]["day_count_from_install"], 3);
}

TEST(DailyReward, ADoublePressOfClaimPaysOnce) {
    MemoryStore store;
    std::vector<Json> dumps = PlayDay(store, Counters(1, 2, 2, 10), "2026-01-02",
                                      "click btn_claim\nclick btn_claim\nseconds 0.5\ndump\n");
    EXPECT_EQ(dumps.back()["profile"]["coin"], 10 + 7000);
}

TEST(DailyReward, TheVideoClaimPaysTheDaysRewardOnceAndAPlainClaimAfterItNothing) {
    MemoryStore store;
    std::vector<Json> dumps = PlayDay(store, Counters(1, 2, 2, 10), "2026-01-02",
                                      "ad rewarded complete\nclick btn_claimx2\nclick btn_claim\n"
                                      "frames 2\ndump\nseconds 0.5\ndump\n");
    // One dump from PlayDay itself, one two frames after the clicks and one when the screen has
    // had time to close.
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_EQ(dumps[1]["ads"],
              Json::parse(R"([{"kind":"rewarded","where":"claimx2_daily_reward"}])"));
    // Both buttons were clicked, yet the balance rose by 7000 once. The button named btn_claimx2
    // pays the day's reward, not twice that.
    EXPECT_EQ(dumps[1]["profile"]["coin"], 10 + 7000);
    EXPECT_EQ(dumps[2]["profile"]["coin"], 10 + 7000);
    EXPECT_EQ(dumps[2]["profile"]["day_claimed"], 3);
    EXPECT_FALSE(Open(dumps[2], "DailyReward"));
}

TEST(DailyReward, AFailedVideoSaysTryAgainAndKeepsTheScreenOpenWithNothingPaid) {
    MemoryStore store;
    // The ad line sets how the next video ends, so it has to stand before the click that asks for
    // one.
    std::vector<Json> dumps = PlayDay(store, Counters(1, 2, 2, 10), "2026-01-02",
                                      "ad rewarded fail\nclick btn_claimx2\nframes 2\ndump\n"
                                      "click btn_claim\nseconds 0.5\ndump\n");
    ASSERT_EQ(dumps.size(), 3u);
    EXPECT_EQ(dumps[1]["ui"]["toast"], Json::parse(R"({"text":"Try again","success":false})"));
    EXPECT_TRUE(Open(dumps[1], "DailyReward"));
    EXPECT_EQ(dumps[1]["profile"]["coin"], 10);
    // The claimed day stays at 2, below the counted 3, and that is what leaves the plain claim
    // open afterwards.
    EXPECT_EQ(dumps[1]["profile"]["day_claimed"], 2);
    EXPECT_EQ(dumps[2]["profile"]["coin"], 10 + 7000) << "the plain claim still pays";
}

TEST(DailyReward, PastDaysAreClosedAndALaterDaySaysItIsNextDaysReward) {
    MemoryStore store;
    std::vector<Json> dumps =
        PlayDay(store, Counters(1, 2, 2), "2026-01-02", "click btn_day_5\nframes 2\ndump\n");
    EXPECT_EQ(dumps[1]["ui"]["toast"],
              Json::parse(R"({"text":"The next day's reward","success":false})"));
    EXPECT_EQ(dumps[1]["profile"]["coin"], 0);
    const Json& texts = dumps[1]["ui"]["texts"];
    EXPECT_EQ(texts["txt_reward_3"], "7000");
    EXPECT_EQ(texts["txt_reward_7"], "12000") << "plain digits, not 12K";
    // Today's glow sits inside the third day.
    const Json& objects = dumps[1]["ui"]["objects"];
    // The glow is looked for by its full path, because the path says which day's button it sits
    // in.
    bool marked = false;
    for (const Json& path : objects)
        marked = marked || path == "Canvas/daily_reward/main/btn_day_3/highlight";
    EXPECT_TRUE(marked);
}

TEST(DailyReward, ABalanceNearTheTopSaturatesInsteadOfWrapping) {
    MemoryStore store;
    // 2147480000 + 7000 is 2147487000, which is 3353 more than a signed 32-bit number can hold, so
    // the balance stops at 2147483647.
    std::vector<Json> dumps = PlayDay(store, Counters(1, 2, 2, 2147480000), "2026-01-02",
                                      "click btn_claim\nseconds 0.5\ndump\n");
    EXPECT_EQ(dumps.back()["profile"]["coin"], 2147483647);
}

// A facade that keeps the video's answers for the test to give when it likes.
class HeldAds final : public AdsFacade {
public:
    // Neither callback is called here; they are moved into the members, where the next video asked
    // for would replace them.
    void ShowRewardedVideo(std::function<void()> onComplete, std::function<void()> onFail,
                           std::string_view) override {
        complete = std::move(onComplete);
        fail = std::move(onFail);
    }
    void ShowInterstitial() override {}
    void ShowBanner() override {}
    std::function<void()> complete, fail;
};

// The callbacks outlive the screen that handed them over, so they must not touch it once the scene
// has been replaced.
TEST(DailyReward, AVideoThatAnswersAfterTheSceneIsGonePaysNothing) {
    MemoryStore store;
    Launch launch(store);
    launch.Play(Counters(1, 2, 2, 10) + "clock 2026-01-02T10:00:00Z\nseconds 1.2\n");
    HeldAds ads;
    launch.host.world().services().Provide<AdsFacade>(&ads);
    launch.Play("click btn_claimx2\n");
    // Proves that the click reached this facade. Calling an empty std::function would throw
    // std::bad_function_call.
    ASSERT_TRUE(ads.complete);
    launch.host.world().LoadScene(0);
    launch.Play("frames 3\n");
    // A real video gives one answer; both are called here so that the paying one and the one with
    // the notice are each tried against the replaced scene.
    ads.complete();
    ads.fail();
    std::vector<Json> dumps = launch.Play("frames 2\ndump\n");
    EXPECT_EQ(dumps[0]["profile"]["coin"], 10);
    EXPECT_EQ(dumps[0]["profile"]["day_claimed"], 2);
    EXPECT_TRUE(dumps[0]["ui"]["toast"].is_null()) << "no notice either";
}

// The gift: lost at `level`, the scene reloaded as the end-of-level screen does.
struct GiftRun {
    explicit GiftRun(int level_unlock, const std::string& profile = "") : launch(store) {
        // level_unlock counts the levels passed, so the level lost is the next one: 7 loses level
        // 8, and 4 loses level 5. All store lines, those of `profile` too, come before the first
        // frames. The lone weak unit is there to lose within the limit of 120.
        launch.Play(
            "store int level_unlock " + std::to_string(level_unlock) + "\n" + profile +
            R"(store string current_team {"positions":[{"type":0,"evolution":0,"index_pos":2}]})"
            "\nframes 3\nclick btn_start\nuntil lose max 120\n");
        // What the end-of-level screen records of a loss before it reloads the scene.
        WinPopup::isWin = false;
        // The reloaded scene decides about the gift as it starts, so isWin has to be false by now.
        launch.host.world().LoadScene(0);
        shown = launch.Play("frames 3\ndump\n").at(0);
    }
    // isWin is static and would carry the loss into the next test of the process. A destructor
    // puts it back even when a failed ASSERT leaves the test early.
    ~GiftRun() { WinPopup::isWin = true; }
    std::string TapGift() {
        // The position comes from the dump, so the tap follows the gift wherever the map puts it.
        // It is null while no gift lies there, and get<double> would then throw, so this is for
        // runs that show one.
        const Json& at = shown["world"]["gift_screen"];
        std::ostringstream tap;
        tap << "tap " << at[0].get<double>() << " " << at[1].get<double>() << "\n";
        return tap.str();
    }

    // Declared before the launch, which keeps a reference to it: it is built first and destroyed
    // last.
    MemoryStore store;
    Launch launch;
    Json shown;
};

TEST(Gift, AfterALossPastTheFifthLevelATapOnTheGiftOpensItsScreen) {
    GiftRun run(7);
    const Json& world = run.shown["world"];
    EXPECT_EQ(world["map"], 2);
    ASSERT_EQ(world["gift_visible"], true);
    ASSERT_TRUE(world["gift_screen"].is_array());
    std::vector<Json> dumps = run.launch.Play(run.TapGift() + "dump\n");
    ASSERT_TRUE(Open(dumps[0], "GiftPopup")) << dumps[0]["ui"]["popups"];
    EXPECT_EQ(dumps[0]["level"]["allies"].size(), 1u) << "the tap moved no unit";
}

TEST(Gift, AfterALossAtTheFifthLevelThereIsNoGift) {
    // The fifth level is the last one without a gift, so this is the edge of the rule.
    GiftRun run(4);
    EXPECT_EQ(run.shown["world"]["gift_visible"], false);
    EXPECT_TRUE(run.shown["world"]["gift_screen"].is_null());
}

TEST(Gift, TheVideoPaysTheOfferOnceAndAFailureSaysTryAgain) {
    GiftRun run(7);
    const int before = run.shown["profile"]["coin"];
    // The failed video comes first and must leave the offer open for the second try. After that
    // the claim is clicked twice, and only one of the clicks may pay.
    std::vector<Json> dumps = run.launch.Play(run.TapGift() +
                                              "ad rewarded fail\nclick btn_gift_claim\nframes 2\n"
                                              "dump\nad rewarded complete\nclick btn_gift_claim\n"
                                              "click btn_gift_claim\nframes 2\ndump\n");
    ASSERT_EQ(dumps.size(), 2u);
    EXPECT_EQ(dumps[0]["ui"]["toast"], Json::parse(R"({"text":"Try again","success":false})"));
    EXPECT_TRUE(Open(dumps[0], "GiftPopup"));
    EXPECT_EQ(dumps[0]["profile"]["coin"], before);
    EXPECT_EQ(dumps[0]["ads"], Json::parse(R"([{"kind":"rewarded","where":"buy_coin_gift"}])"));
    GiftPopup* gift = static_cast<GiftPopup*>(UIController::instace->GiftPopup.get());
    ASSERT_NE(gift, nullptr);
    EXPECT_FALSE(Open(dumps[1], "GiftPopup"));
    // The amount is read from the popup, since the offer depends on the profile. A second payment
    // would make the balance before + 2 * coin.
    EXPECT_EQ(dumps[1]["profile"]["coin"], before + gift->coin);
    EXPECT_EQ(dumps[1]["ui"]["texts"]["txtCoin"], std::to_string(before + gift->coin));
}

struct AmountCase {
    GiftPopup::Progress progress;
    int32_t amount;  // before rounding for display
    const char* shown;
};

class GiftAmounts : public ::testing::TestWithParam<AmountCase> {};

// Amount works on the numbers passed in alone, so no game is launched. The exact offer and its
// shown form are compared apart, because the display drops digits: 37888 is shown as 37K, cut and
// not rounded up.
TEST_P(GiftAmounts, TheOfferGrowsWithProgressAndTheLossStreak) {
    const AmountCase& c = GetParam();
    EXPECT_EQ(GiftPopup::Amount(c.progress), c.amount);
    EXPECT_EQ(Utils::GetNumberAroundString(Utils::GetNumberAround(c.amount)), c.shown);
}

// Fields a case does not name keep their defaults. (15 + 50) * 16 is 1040, still shown in full,
// while the last case would pass the 32-bit limit and is held at 2147483647, shown as 2B.
INSTANTIATE_TEST_SUITE_P(
    Offers, GiftAmounts,
    ::testing::Values(
        // Nothing bought, both kinds at level 1: m = 2, h = a = 2.
        AmountCase{{.human_level = 1, .animal_level = 1}, 128, "128"},
        AmountCase{{.level_unlock = 10,
                    .human_spawn_count = 5,
                    .animal_spawn_count = 4,
                    .human_level = 3,
                    .animal_level = 4},
                   37888,
                   "37K"},
        // Two losses in a row at u = 3: m = 2 + 3.
        AmountCase{{.level_unlock = 3, .losses_in_a_row = 2}, 5 * 16, "80"},
        AmountCase{{.level_unlock = 22, .losses_in_a_row = 12}, (15 + 50) * 16, "1040"},
        // Far past any authored profile the offer holds at the top instead of wrapping.
        AmountCase{{.level_unlock = 50000,
                    .human_spawn_count = 40000,
                    .animal_spawn_count = 40000,
                    .human_level = 30,
                    .animal_level = 30},
                   2147483647,
                   "2B"}));

}  // namespace
}  // namespace mf
