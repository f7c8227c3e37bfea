// The mediation layer between the facade and the ad SDK: loading and its back-off, the reward
// confirmation, the backup interstitial and the revenue event, stepped frame by frame.
#include <cmath>
#include <string>
#include <vector>

#include "tests/services/ads_game.h"

namespace mf {
namespace {

using Kind = AdRequestKind;

class Mediation : public test::AdsGame {
protected:
    // Seconds between each load of the format and the next.
    std::vector<double> Gaps(Kind kind) {
        const std::vector<double>& times = sdk().load_times(kind);
        std::vector<double> gaps;
        for (std::size_t i = 1; i < times.size(); ++i) gaps.push_back(times[i] - times[i - 1]);
        return gaps;
    }
    // Each gap is the back-off plus the frame in which the failure was delivered, and at most
    // one frame more for the timer that starts counting the frame after it was made.
    void ExpectBackoff(Kind kind, const std::vector<int>& seconds) {
        const std::vector<double> gaps = Gaps(kind);
        ASSERT_GE(gaps.size(), seconds.size());
        const double frame = host().frame_seconds();
        for (std::size_t i = 0; i < seconds.size(); ++i) {
            SCOPED_TRACE("reload " + std::to_string(i + 1));
            EXPECT_GE(gaps[i], seconds[i] + frame * 0.5);
            EXPECT_LE(gaps[i], seconds[i] + frame * 2.5);
        }
    }
    void StepSeconds(double seconds) { host().StepSeconds(seconds); }
};

TEST_F(Mediation, FailedLoadsRetryAfterTwoFourEightAndASuccessStartsAgainAtTwo) {
    MakeHost();
    sdk().ScriptLoadFailures(Kind::Rewarded, 3);
    Start();
    StepSeconds(2 + 4 + 8 + 1);
    ExpectBackoff(Kind::Rewarded, {2, 4, 8});
    ASSERT_EQ(sdk().load_times(Kind::Rewarded).size(), 4u) << "the fourth load succeeded";
    EXPECT_TRUE(TMediation_AdaptSwitcher::IsRewardedVideoReady());
    EXPECT_EQ(max().rewardedRetryAttempt, 0);

    // The video is watched and closed: the reload fails once and is retried after 2 s.
    sdk().ScriptLoadFailures(Kind::Rewarded, 1);
    sdk().ScriptRewarded(true);
    TMediation_AdaptSwitcher::ShowRewardedVideo(nullptr, nullptr, "buy_animal_start", 0);
    StepSeconds(3);
    const std::vector<double> gaps = Gaps(Kind::Rewarded);
    ASSERT_EQ(gaps.size(), 5u);
    EXPECT_NEAR(gaps[4], 2, host().frame_seconds() * 2.5);
}

TEST_F(Mediation, PastTheSixthFailureInARowEveryReloadWaitsSixtyFourSeconds) {
    MakeHost();
    sdk().ScriptLoadFailures(Kind::Interstitial, 9);
    Start();
    StepSeconds(2 + 4 + 8 + 16 + 32 + 64 + 64 + 64 + 1);
    ExpectBackoff(Kind::Interstitial, {2, 4, 8, 16, 32, 64, 64, 64});
    EXPECT_FALSE(TMediation_AdaptSwitcher::IsInterstitialReady());
    // No reload sooner than the cap: nothing more within the next 63 s.
    const std::size_t loads = sdk().load_times(Kind::Interstitial).size();
    StepSeconds(62);
    EXPECT_EQ(sdk().load_times(Kind::Interstitial).size(), loads);
}

TEST_F(Mediation, TheRewardPaysOnceWhicheverOrderTheSdkReportsRewardAndClose) {
    Start();
    int completed = 0, failed = 0;
    auto ask = [&] {
        TMediation_AdaptSwitcher::ShowRewardedVideo([&] { ++completed; }, [&] { ++failed; },
                                                    "buy_animal_start", 0);
    };

    // Watched to the end: the reward, then the close.
    sdk().ScriptRewarded(true);
    ask();
    host().StepFrames(1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(failed, 0);
    host().StepFrames(3);
    EXPECT_EQ(completed, 1) << "the close after the reward pays nothing more";
    EXPECT_EQ(failed, 0);

    // Closed first, the reward reported after: the refusal at the close, the reward when it
    // comes, and a repeated report pays nothing twice.
    completed = failed = 0;
    sdk().ScriptRewarded(false);
    ask();
    host().StepFrames(1);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(completed, 0);
    max().OnRewardReceived(max().RewardedAdUnitId, "reward", 1);
    max().OnRewardReceived(max().RewardedAdUnitId, "reward", 1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(failed, 1);
    // The close reloads the video.
    host().StepFrames(2);
    EXPECT_TRUE(TMediation_AdaptSwitcher::IsRewardedVideoReady());
}

TEST_F(Mediation, WithNoVideoALoadedInterstitialStandsInAndItsClosePays) {
    MakeHost();
    sdk().ScriptLoadFailures(Kind::Rewarded, 1000);
    Start();
    ASSERT_FALSE(TMediation_AdaptSwitcher::IsRewardedVideoReady());
    ASSERT_TRUE(TMediation_AdaptSwitcher::IsInterstitialReady());
    int completed = 0, failed = 0;
    sdk().ScriptInterstitial(true);
    sdk().OnAdRequest(Kind::Rewarded, "buy_ally_in_battle");
    TMediation_AdaptSwitcher::ShowRewardedVideo([&] { ++completed; }, [&] { ++failed; },
                                                "buy_ally_in_battle", 0);
    EXPECT_TRUE(max().isApplyInterBackupForVideo);
    const std::size_t loads = sdk().load_times(Kind::Interstitial).size();
    host().StepFrames(1);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(failed, 0);
    EXPECT_FALSE(max().isApplyInterBackupForVideo);
    EXPECT_EQ(sdk().load_times(Kind::Interstitial).size(), loads + 1) << "reloaded at its close";
    const ScriptedAdSdk::Request& logged = sdk().requests().back();
    EXPECT_TRUE(logged.outcome_taken);
    EXPECT_EQ(logged.outcome_kind, Kind::Interstitial);

    // An interstitial between levels, with no backup pending, pays nobody.
    host().StepFrames(2);
    sdk().ScriptInterstitial(true);
    TMediation_AdaptSwitcher::ShowInterstitial("Home", 4);
    host().StepFrames(2);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(failed, 0);
}

TEST_F(Mediation, AVideoTheNetworkCannotDisplayGetsNoAnswerAndIsReloaded) {
    Start();
    int answers = 0;
    // The SDK said ready, then failed to display it.
    max().OnAdDisplayFailed(max().RewardedAdUnitId, -1);
    sdk().ScriptInterstitial(false);
    TMediation_AdaptSwitcher::ShowInterstitial("Home", 4);
    host().StepFrames(2);
    TMediation_AdaptSwitcher::ShowRewardedVideo([&] { ++answers; }, [&] { ++answers; }, "x", 0);
    max().OnAdDisplayFailed(max().RewardedAdUnitId, -1);
    EXPECT_EQ(answers, 0);
    EXPECT_GE(sdk().load_times(Kind::Interstitial).size(), 2u);
}

TEST_F(Mediation, EveryPaidImpressionIsReportedWithItsRevenueAsANumber) {
    Start();
    heard_.events.clear();
    sdk().set_revenue(0.0012);
    TMediation_AdaptSwitcher::ShowBanner();
    host().StepFrames(1);
    ASSERT_EQ(heard_.events.size(), 1u);
    const test::Heard::Event& event = heard_.events[0];
    EXPECT_EQ(event.name, "ad_impression");
    ASSERT_EQ(event.params.size(), 6u);
    const char* names[] = {"ad_platform", "ad_source", "ad_unit_name",
                           "ad_format",   "value",     "currency"};
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(event.params[i].name, names[i]);
    auto text = [&](std::size_t i) { return std::get<std::string>(event.params[i].value); };
    EXPECT_EQ(text(0), "AppLovin");
    EXPECT_EQ(text(1), "scripted");
    EXPECT_EQ(text(2), max().BannerAdUnitId) << "the unit's id, by which revenue is reported";
    EXPECT_EQ(text(3), "BANNER");
    ASSERT_TRUE(std::holds_alternative<double>(event.params[4].value));
    EXPECT_EQ(std::get<double>(event.params[4].value), 0.0012);
    EXPECT_EQ(text(5), "USD");
}

}  // namespace
}  // namespace mf
