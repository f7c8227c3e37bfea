// The simulated ad network driven with a real main-thread queue and a listener that records
// what it hears and on which thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/local_ad_network.h"
#include "platform/main_thread_queue.h"

namespace mf {
namespace {

constexpr double kFrame = 1.0 / 60.0;

class RecordingListener final : public AdSdkListener {
public:
    std::vector<std::string> events;
    std::vector<AdImpression> impressions;
    std::vector<std::thread::id> threads;

    void OnSdkInitialized() override { Hear("initialized"); }
    void OnAdLoaded(std::string_view unit) override { Hear("loaded " + std::string(unit)); }
    void OnAdLoadFailed(std::string_view unit, int code) override {
        Hear("load failed " + std::string(unit) + " " + std::to_string(code));
    }
    void OnAdDisplayFailed(std::string_view unit, int code) override {
        Hear("display failed " + std::string(unit) + " " + std::to_string(code));
    }
    void OnAdHidden(std::string_view unit) override { Hear("hidden " + std::string(unit)); }
    void OnRewardReceived(std::string_view unit, std::string_view label, int amount) override {
        Hear("reward " + std::string(unit) + " " + std::string(label) + " " +
             std::to_string(amount));
    }
    void OnBannerLoaded(std::string_view unit) override {
        Hear("banner loaded " + std::string(unit));
    }
    void OnBannerLoadFailed(std::string_view unit, int code) override {
        Hear("banner failed " + std::string(unit) + " " + std::to_string(code));
    }
    void OnRevenuePaid(const AdImpression& impression) override {
        Hear("revenue " + impression.ad_unit_id + " " + impression.ad_format);
        impressions.push_back(impression);
    }

    int Count(const std::string& event) const {
        return static_cast<int>(std::count(events.begin(), events.end(), event));
    }

private:
    void Hear(std::string event) {
        events.push_back(std::move(event));
        threads.push_back(std::this_thread::get_id());
    }
};

// Keeps the close of the ad it was shown, for the test to close it when it likes.
class HeldPresenter final : public AdPresenter {
public:
    bool accept = true;
    AdKind kind{};
    float seconds = -1;
    Closed on_closed;

    bool Present(AdKind shown, float length, Closed closed) override {
        if (!accept) return false;
        kind = shown;
        seconds = length;
        on_closed = std::move(closed);
        return true;
    }
    void Close(bool watched_to_end) {
        ASSERT_TRUE(on_closed) << "no ad was presented";
        Closed call = std::move(on_closed);
        on_closed = nullptr;
        call(watched_to_end);
    }
};

// Every behaviour holds whether the network's timers run on its worker or inline (the
// browser build has no threads); the fixture below runs each test both ways.
AdTimerThread timers_under_test = kDefaultAdTimerThread;

class LocalAdNetworkTest : public ::testing::TestWithParam<AdTimerThread> {
protected:
    void SetUp() override {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        if (GetParam() == AdTimerThread::Worker)
            GTEST_SKIP() << "a worker thread; the browser build runs the timers inline";
#endif
        timers_under_test = GetParam();
    }
    void TearDown() override {
        timers_under_test = kDefaultAdTimerThread;
    }
};

// A network on a real queue, stepped as a host steps it: the network's time, then the
// queue drained as the next frame begins.
struct Harness {
    explicit Harness(LocalAdNetworkConfig config = {}) {
        config.timers = timers_under_test;
        network = std::make_unique<LocalAdNetwork>(queue, std::move(config));
        network->SetSdkKey("test-key");
        network->SetListener(&listener);
        network->set_presenter(&presenter);
    }
    void Step(double seconds) {
        network->AdvanceTime(seconds);
        network->Settle();
        queue.Drain();
    }
    void Start() {
        network->Initialize();
        Step(network->config().initialize_seconds);
        ASSERT_EQ(listener.Count("initialized"), 1);
        listener.events.clear();
    }
    void LoadReady(AdKind kind, const std::string& unit) {
        if (kind == AdKind::Rewarded)
            network->LoadRewardedAd(unit);
        else
            network->LoadInterstitial(unit);
        Step(network->config().load_latency_seconds);
        ASSERT_EQ(listener.Count("loaded " + unit), 1);
        listener.events.clear();
    }
    void Show(AdKind kind, const std::string& unit) {
        if (kind == AdKind::Rewarded)
            network->ShowRewardedAd(unit);
        else
            network->ShowInterstitial(unit);
    }

    MainThreadQueue queue;
    RecordingListener listener;
    HeldPresenter presenter;
    std::unique_ptr<LocalAdNetwork> network;
};

LocalAdNetworkConfig Filled(double fill = 1) {
    LocalAdNetworkConfig config;
    config.fill_rate = fill;
    config.timers = timers_under_test;
    return config;
}

// Over many loads the share that fills follows the fill rate, exactly at its ends; the same
// seed gives the same outcomes, and another seed others.
TEST_P(LocalAdNetworkTest, LoadsFillAtTheConfiguredRateAndRepeatForTheSameSeed) {
    constexpr int kLoads = 4000;
    auto outcomes = [](double fill, uint64_t seed) {
        LocalAdNetworkConfig config = Filled(fill);
        config.seed = seed;
        Harness h(config);
        h.Start();
        for (int i = 0; i < kLoads; ++i) h.network->LoadRewardedAd("rv");
        h.Step(config.load_latency_seconds);
        return h.listener.events;
    };
    for (double fill : {0.0, 0.25, 0.9, 1.0}) {
        const std::vector<std::string> events = outcomes(fill, 11);
        ASSERT_EQ(events.size(), static_cast<std::size_t>(kLoads)) << fill;
        const auto filled = std::count(events.begin(), events.end(), "loaded rv");
        const auto failed =
            std::count(events.begin(), events.end(),
                       "load failed rv " + std::to_string(LocalAdNetwork::kErrorNoFill));
        EXPECT_EQ(filled + failed, kLoads) << fill;
        EXPECT_NEAR(static_cast<double>(filled) / kLoads, fill, 0.03) << fill;
        if (fill == 0.0 || fill == 1.0) {
            EXPECT_EQ(filled, static_cast<long>(fill * kLoads));
        }
    }
    EXPECT_EQ(outcomes(0.5, 3), outcomes(0.5, 3));
    EXPECT_NE(outcomes(0.5, 3), outcomes(0.5, 4));
}

// A load is answered once its latency has passed in the network's time, stepped frame by
// frame, and the ad reads as ready from the moment the listener hears it loaded.
TEST_P(LocalAdNetworkTest, ALoadIsAnsweredWhenItsLatencyHasPassed) {
    for (double latency : {0.0, 0.5, 1.0, 2.5}) {
        LocalAdNetworkConfig config = Filled();
        config.load_latency_seconds = latency;
        Harness h(config);
        h.Start();
        h.network->LoadInterstitial("inter");
        const int due_frame = static_cast<int>(std::lround(latency / kFrame));
        int heard_at = -1;
        for (int frame = 0; frame <= due_frame + 2 && heard_at < 0; ++frame) {
            if (frame > 0) h.network->AdvanceTime(kFrame);
            h.network->Settle();
            EXPECT_FALSE(h.network->IsInterstitialReady("inter")) << "ready before it was heard";
            h.queue.Drain();
            if (h.listener.Count("loaded inter") == 1) heard_at = frame;
        }
        EXPECT_EQ(heard_at, due_frame) << latency;
        EXPECT_TRUE(h.network->IsInterstitialReady("inter")) << latency;
        EXPECT_FALSE(h.network->IsRewardedAdReady("inter")) << "formats are kept apart";
    }
}

// No operation calls the listener inside itself: everything waits for the queue, and what
// the listener hears, it hears on the thread that drains the queue, never on the worker.
TEST_P(LocalAdNetworkTest, EventsArriveOnlyThroughTheQueueOnTheDrainingThread) {
    LocalAdNetworkConfig config = Filled();
    config.banner_impression_seconds = 1;
    Harness h(config);
    h.network->LoadRewardedAd("early");  // refused: the SDK has not started
    h.network->Initialize();
    h.network->AdvanceTime(config.initialize_seconds);
    h.network->Settle();
    EXPECT_TRUE(h.listener.events.empty());
    h.queue.Drain();
    h.network->LoadRewardedAd("rv");
    h.network->LoadInterstitial("inter");
    h.network->CreateBanner("banner");
    h.network->ShowBanner("banner");
    h.network->ShowInterstitial("not loaded");
    h.network->AdvanceTime(config.load_latency_seconds);
    h.network->Settle();
    const std::size_t heard_before = h.listener.events.size();
    EXPECT_EQ(heard_before, 2u) << "only the first drain's two events";
    h.queue.Drain();
    const std::size_t heard = h.listener.events.size();
    h.network->ShowRewardedAd("rv");
    h.presenter.Close(true);
    EXPECT_EQ(h.listener.events.size(), heard) << "show and close wait for the queue";
    h.queue.Drain();

    const std::vector<std::string> expected = {
        "load failed early " + std::to_string(LocalAdNetwork::kErrorNotInitialized),
        "initialized",
        "display failed not loaded " + std::to_string(LocalAdNetwork::kErrorNotReady),
        "loaded rv",
        "loaded inter",
        "banner loaded banner",
        "revenue banner BANNER",
        "revenue rv REWARDED",
        "reward rv reward 1",
        "hidden rv",
    };
    EXPECT_EQ(h.listener.events, expected);
    for (std::thread::id thread : h.listener.threads) EXPECT_EQ(thread, std::this_thread::get_id());
}

// Events still queued for a listener that was replaced or cleared go nowhere; the new
// listener hears only what happened after it came. The ad itself did load.
TEST_P(LocalAdNetworkTest, AReplacedListenerGetsNothingQueuedForTheOldOne) {
    for (bool clear : {false, true}) {
        Harness h(Filled());
        h.Start();
        h.network->LoadRewardedAd("rv");
        h.network->AdvanceTime(1);
        h.network->Settle();  // posted for the first listener, not yet delivered
        RecordingListener second;
        h.network->SetListener(clear ? nullptr : &second);
        h.queue.Drain();
        EXPECT_TRUE(h.listener.events.empty());
        EXPECT_TRUE(second.events.empty());
        EXPECT_TRUE(h.network->IsRewardedAdReady("rv"));

        h.network->SetListener(&second);
        h.network->LoadInterstitial("inter");
        h.Step(1);
        EXPECT_EQ(second.events, std::vector<std::string>{"loaded inter"});
        EXPECT_TRUE(h.listener.events.empty());
    }
}

// Gone with loads in flight, half answered and queued, half still on the worker's timers:
// the worker stops, nothing queued runs, and nothing touches freed memory (ASan).
TEST_P(LocalAdNetworkTest, DestroyedWithLoadsInFlightDeliversNothingMore) {
    for (int round = 0; round < 20; ++round) {
        MainThreadQueue queue;
        RecordingListener listener;
        {
            LocalAdNetworkConfig config = Filled(0.5);
            config.seed = static_cast<uint64_t>(round);
            config.load_latency_seconds = 1;
            LocalAdNetwork network(queue, config);
            network.SetSdkKey("test-key");
            network.SetListener(&listener);
            network.Initialize();
            network.AdvanceTime(config.initialize_seconds);
            network.Settle();
            queue.Drain();
            listener.events.clear();
            for (int i = 0; i < 50; ++i) {
                network.LoadRewardedAd("rv");
                network.AdvanceTime(0.04);
            }
            // No Settle: the worker may be answering while the network goes.
        }
        queue.Drain();
        EXPECT_TRUE(listener.events.empty()) << round;
    }
}

// After Shutdown (the host's first step in tearing down) every call is answered by nothing,
// so components that still reach the SDK while the world goes post nothing into it.
TEST_P(LocalAdNetworkTest, AfterShutdownNothingIsPosted) {
    Harness h(Filled());
    h.Start();
    h.LoadReady(AdKind::Rewarded, "rv");
    h.network->Shutdown();
    h.network->LoadRewardedAd("rv");
    h.network->ShowRewardedAd("rv");
    h.network->Initialize();
    h.network->AdvanceTime(5);
    h.network->Settle();
    if (h.presenter.on_closed) h.presenter.Close(true);
    EXPECT_EQ(h.queue.pending_count(), 0u);
}

// A rewarded ad pays its reward only when watched to the end, once, before it is hidden;
// an interstitial is only hidden. Either way one impression is paid, with the unit, the
// format, the network and the revenue configured for it.
TEST_P(LocalAdNetworkTest, ARewardIsPaidOnlyWhenWatchedToTheEnd) {
    struct Case {
        AdKind kind;
        bool watched;
        std::vector<std::string> heard;
    };
    const Case cases[] = {
        {AdKind::Rewarded, true, {"revenue u REWARDED", "reward u coins 3", "hidden u"}},
        {AdKind::Rewarded, false, {"revenue u REWARDED", "hidden u"}},
        {AdKind::Interstitial, true, {"revenue u INTER", "hidden u"}},
    };
    for (const Case& c : cases) {
        LocalAdNetworkConfig config = Filled();
        config.reward_label = "coins";
        config.reward_amount = 3;
        config.network_name = "TestNet";
        Harness h(config);
        h.Start();
        h.LoadReady(c.kind, "u");
        h.Show(c.kind, "u");
        EXPECT_EQ(h.presenter.kind, c.kind);
        EXPECT_EQ(h.presenter.seconds, c.kind == AdKind::Rewarded
                                           ? config.rewarded_seconds
                                           : config.interstitial_close_seconds);
        h.Step(kFrame);
        ASSERT_EQ(h.listener.impressions.size(), 1u) << "paid when shown, before the close";
        h.presenter.Close(c.watched);
        h.Step(kFrame);
        h.Step(10);  // nothing more comes later
        EXPECT_EQ(h.listener.events, c.heard);
        const AdImpression& paid = h.listener.impressions[0];
        EXPECT_EQ(paid.ad_unit_id, "u");
        EXPECT_EQ(paid.network_name, "TestNet");
        EXPECT_EQ(paid.placement, "");
        EXPECT_EQ(paid.revenue, c.kind == AdKind::Rewarded ? config.rewarded_revenue
                                                           : config.interstitial_revenue);
        EXPECT_FALSE(h.network->IsRewardedAdReady("u") || h.network->IsInterstitialReady("u"))
            << "a shown ad is used up";
    }
}

// A show that cannot display says why through the queue and pays nothing: nothing loaded,
// no presenter, the presenter busy or refusing, or the network's own display failure
// (which uses the ad up).
TEST_P(LocalAdNetworkTest, AShowThatCannotDisplayFailsWithoutPaying) {
    enum class Setup { NotLoaded, NoPresenter, Refused, AnotherShowing, DisplayFailure };
    struct Case {
        Setup setup;
        int code;
        bool still_ready;
    };
    const Case cases[] = {
        {Setup::NotLoaded, LocalAdNetwork::kErrorNotReady, false},
        {Setup::NoPresenter, LocalAdNetwork::kErrorNoPresenter, true},
        {Setup::Refused, LocalAdNetwork::kErrorDisplayFailed, true},
        {Setup::AnotherShowing, LocalAdNetwork::kErrorDisplayFailed, true},
        {Setup::DisplayFailure, LocalAdNetwork::kErrorDisplayFailed, false},
    };
    for (const Case& c : cases) {
        LocalAdNetworkConfig config = Filled();
        if (c.setup == Setup::DisplayFailure) config.display_failure_rate = 1;
        Harness h(config);
        h.Start();
        if (c.setup != Setup::NotLoaded) h.LoadReady(AdKind::Rewarded, "rv");
        if (c.setup == Setup::NoPresenter) h.network->set_presenter(nullptr);
        if (c.setup == Setup::Refused) h.presenter.accept = false;
        if (c.setup == Setup::AnotherShowing) {
            h.LoadReady(AdKind::Interstitial, "inter");
            h.network->ShowInterstitial("inter");
            h.Step(kFrame);
            h.listener.events.clear();
        }
        h.network->ShowRewardedAd("rv");
        h.Step(kFrame);
        EXPECT_EQ(h.listener.events,
                  std::vector<std::string>{"display failed rv " + std::to_string(c.code)})
            << static_cast<int>(c.setup);
        EXPECT_EQ(h.network->IsRewardedAdReady("rv"), c.still_ready) << static_cast<int>(c.setup);
    }
}

// The close of an ad whose network is gone finds nobody (the presenter belongs to the
// window and may outlive it).
TEST_P(LocalAdNetworkTest, ACloseAfterTheNetworkIsGoneDoesNothing) {
    Harness h(Filled());
    h.Start();
    h.LoadReady(AdKind::Rewarded, "rv");
    h.network->ShowRewardedAd("rv");
    h.network.reset();
    h.presenter.Close(true);
    h.queue.Drain();
    EXPECT_TRUE(h.listener.events.empty());
}

// A banner loads by itself, pays an impression when shown and then at every interval while
// shown, and nothing while hidden; a showing hidden and shown again does not double its
// payments. An unfilled banner tries again.
TEST_P(LocalAdNetworkTest, AShownBannerPaysAtItsIntervalAndAHiddenOneNothing) {
    LocalAdNetworkConfig config = Filled();
    config.banner_impression_seconds = 10;
    Harness h(config);
    h.Start();
    h.network->CreateBanner("b");
    h.Step(config.load_latency_seconds);
    EXPECT_EQ(h.listener.events, std::vector<std::string>{"banner loaded b"});
    EXPECT_FALSE(h.network->banner_visible()) << "loaded, not yet shown";
    auto paid = [&h] { return h.listener.Count("revenue b BANNER"); };
    h.network->ShowBanner("b");
    EXPECT_TRUE(h.network->banner_visible());
    h.Step(kFrame);
    EXPECT_EQ(paid(), 1);
    h.Step(10);
    EXPECT_EQ(paid(), 2);
    h.network->HideBanner("b");
    EXPECT_FALSE(h.network->banner_visible());
    h.Step(30);
    EXPECT_EQ(paid(), 2);
    h.network->ShowBanner("b");
    h.network->HideBanner("b");
    h.network->ShowBanner("b");
    h.Step(kFrame);
    EXPECT_EQ(paid(), 4);
    h.Step(10);
    EXPECT_EQ(paid(), 5) << "the first showing's timer pays nothing";
    EXPECT_EQ(h.listener.impressions.back().revenue, config.banner_revenue);

    LocalAdNetworkConfig unfilled = Filled(0);
    unfilled.banner_retry_seconds = 5;
    Harness empty(unfilled);
    empty.Start();
    empty.network->CreateBanner("b");
    empty.Step(unfilled.load_latency_seconds);
    empty.Step(5);
    const std::string failed = "banner failed b " + std::to_string(LocalAdNetwork::kErrorNoFill);
    EXPECT_EQ(empty.listener.Count(failed), 2);
}

// Settings out of range become the nearest sensible ones rather than a worker that spins.
TEST(LocalAdNetwork, OutOfRangeSettingsAreBroughtIntoRange) {
    LocalAdNetworkConfig config;
    config.fill_rate = 7;
    config.display_failure_rate = -1;
    config.load_latency_seconds = -3;
    config.banner_impression_seconds = std::nan("");
    Harness h(config);
    EXPECT_EQ(h.network->config().fill_rate, 1);
    EXPECT_EQ(h.network->config().display_failure_rate, 0);
    EXPECT_EQ(h.network->config().load_latency_seconds, 0);
    EXPECT_EQ(h.network->config().banner_impression_seconds, 0);
    h.Start();
    h.network->CreateBanner("b");
    h.network->ShowBanner("b");
    h.Step(1);
    EXPECT_EQ(h.listener.Count("revenue b BANNER"), 0);
}

INSTANTIATE_TEST_SUITE_P(Timers, LocalAdNetworkTest,
                         ::testing::Values(AdTimerThread::Worker, AdTimerThread::Inline),
                         [](const ::testing::TestParamInfo<AdTimerThread>& info) {
                             return info.param == AdTimerThread::Worker ? "Worker" : "Inline";
                         });

}  // namespace
}  // namespace mf
