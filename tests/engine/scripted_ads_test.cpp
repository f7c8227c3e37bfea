#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/scripted_ads.h"
#include "platform/main_thread_queue.h"

namespace mf {
namespace {

// A rewarded request answers with what was scripted; with nothing scripted, with the host's
// unscripted outcome (a failure unless the host asks otherwise). Either way the answer waits
// for the queue, as an SDK callback does, and the record says how it went.
TEST(ScriptedAds, ARewardedRequestAnswersTheScriptFirstThenTheUnscriptedOutcome) {
    struct Case {
        std::optional<bool> scripted;
        bool unscripted;
        bool completes;
    };
    const Case cases[] = {
        {std::nullopt, false, false},
        {std::nullopt, true, true},
        {false, true, false},
        {true, false, true},
    };
    for (const Case& c : cases) {
        MainThreadQueue queue;
        ScriptedAds ads(queue);
        ads.set_unscripted_rewarded(c.unscripted);
        if (c.scripted) ads.ScriptRewarded(*c.scripted);
        std::string answer;
        ads.ShowRewardedVideo([&] { answer = "complete"; }, [&] { answer = "fail"; }, "shop");
        EXPECT_EQ(answer, "") << "answered inside the request";
        queue.Drain();
        EXPECT_EQ(answer, c.completes ? "complete" : "fail");
        ASSERT_EQ(ads.requests().size(), 1u);
        EXPECT_EQ(ads.requests()[0].answered, c.completes);
        EXPECT_EQ(ads.requests()[0].where, "shop");
    }
}

TEST(ScriptedAds, TheUnscriptedRewardLeavesInterstitialsUnshown) {
    MainThreadQueue queue;
    ScriptedAds ads(queue);
    ads.set_unscripted_rewarded(true);
    ads.ShowInterstitial();
    ASSERT_EQ(ads.requests().size(), 1u);
    EXPECT_FALSE(ads.requests()[0].answered);
}

}  // namespace
}  // namespace mf
