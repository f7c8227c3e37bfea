#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "platform/ad_sdk.h"
#include "platform/main_thread_queue.h"
#include "platform/ref.h"

namespace mf {

enum class AdKind : uint8_t { Interstitial, Rewarded };

// Whoever shows a full-screen ad to the player: the window's overlay, or a stand-in that
// closes it at once. Main thread only.
class AdPresenter {
public:
    // Called with whether the player stayed until the countdown reached 0.
    using Closed = std::function<void(bool watched_to_end)>;

    virtual ~AdPresenter() = default;
    // Shows the ad. Rewarded: closable at any time, watched to the end after `seconds`;
    // interstitial: closable after `seconds`. False when it cannot show one now (another ad
    // is up); `on_closed` then never runs. It may run inside this call.
    virtual bool Present(AdKind kind, float seconds, Closed on_closed) = 0;
};

// Closes every ad at once, watched to the end or skipped as configured: for hosts with
// nobody to watch, and for tests.
class HeadlessAdPresenter final : public AdPresenter {
public:
    explicit HeadlessAdPresenter(bool watch_to_end = true) : watch_to_end_(watch_to_end) {}
    void set_watch_to_end(bool on) { watch_to_end_ = on; }
    bool Present(AdKind kind, float seconds, Closed on_closed) override;
    int presented() const { return presented_; }

private:
    bool watch_to_end_;
    int presented_ = 0;
};

// Where the network's load timers run: on a worker thread of its own, as a real SDK's do, or
// inside AdvanceTime for hosts without threads (the browser build).
enum class AdTimerThread : uint8_t { Worker, Inline };

#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
inline constexpr AdTimerThread kDefaultAdTimerThread = AdTimerThread::Inline;
#else
inline constexpr AdTimerThread kDefaultAdTimerThread = AdTimerThread::Worker;
#endif

struct LocalAdNetworkConfig {
    // The share of loads that get an ad, 0..1.
    double fill_rate = 0.9;
    // Seconds from a load request to its answer, in the network's time.
    double load_latency_seconds = 1.0;
    double initialize_seconds = 0.2;
    // The share of shows of a loaded ad that fail to display, 0..1.
    double display_failure_rate = 0;
    float rewarded_seconds = 5;
    // An interstitial can be closed after this long.
    float interstitial_close_seconds = 2;
    // Revenue of one impression, per format.
    double interstitial_revenue = 0.004;
    double rewarded_revenue = 0.012;
    double banner_revenue = 0.0004;
    // A shown banner pays an impression this often; 0 for never.
    double banner_impression_seconds = 30;
    // A banner that got no ad tries again after this long.
    double banner_retry_seconds = 10;
    std::string network_name = "LocalNet";
    std::string reward_label = "reward";
    int reward_amount = 1;
    // The network's own random numbers; the game's random service never takes part.
    uint64_t seed = 1;
    AdTimerThread timers = kDefaultAdTimerThread;
};

// A simulated ad network behind the SDK's operations. Its load timers run on a worker thread
// of its own, which posts every answer to the main-thread queue as a real SDK's threads
// would (or, with AdTimerThread::Inline, inside AdvanceTime, still through the queue);
// nothing reaches the listener inside a call. Time is the network's own and moves
// only by AdvanceTime (the host gives it each frame's seconds), so tests step it.
//
// Lifetime: the queue must outlive the worker. An owner whose components may still call the
// SDK while the world (and its queue) tears down keeps the network alive longer and calls
// Shutdown before the world goes: that joins the worker, and from then on nothing is posted.
// The destructor shuts down too. Posted calls are owned by the network, so any still queued
// when it is gone are dropped. The SDK key is never kept, logged or shown.
class LocalAdNetwork final : public AdSdk, public Tracked {
public:
    // Error codes of the events, as real networks number theirs.
    static constexpr int kErrorNoFill = 204;
    static constexpr int kErrorNotInitialized = -1000;
    static constexpr int kErrorNotReady = -24;
    static constexpr int kErrorDisplayFailed = -23;
    static constexpr int kErrorNoPresenter = -5001;

    // Main thread: the queue's owner is, and the network's handle is made here.
    LocalAdNetwork(MainThreadQueue& queue, LocalAdNetworkConfig config);
    ~LocalAdNetwork() override;
    LocalAdNetwork(const LocalAdNetwork&) = delete;
    LocalAdNetwork& operator=(const LocalAdNetwork&) = delete;

    // Borrowed; nullptr for none (every show then fails to display).
    void set_presenter(AdPresenter* presenter) { presenter_ = presenter; }
    const LocalAdNetworkConfig& config() const { return config_; }

    // Moves the network's clock; loads whose latency has passed are answered by the worker.
    void AdvanceTime(double seconds);
    double now() const;
    // Blocks until the worker has answered everything that is due at the current time (or,
    // inline, answers it), so a test can drain the queue knowing what is in it. The window
    // never waits for it.
    void Settle();
    // Joins the worker and stops all posting; every later call is answered by nothing.
    void Shutdown();

    // Whether a banner is up with an ad in it: what a host that draws the banner reserves
    // its strip for. Any thread.
    bool banner_visible() const;
    // The background the game asked for behind the banner's ad (transparent by default).
    Color banner_background() const;

    void SetListener(AdSdkListener* listener) override;
    void SetSdkKey(std::string_view key) override;
    void Initialize() override;

    void CreateBanner(std::string_view ad_unit_id) override;
    void SetBannerBackgroundColor(std::string_view ad_unit_id, Color color) override;
    void ShowBanner(std::string_view ad_unit_id) override;
    void HideBanner(std::string_view ad_unit_id) override;

    void LoadInterstitial(std::string_view ad_unit_id) override;
    bool IsInterstitialReady(std::string_view ad_unit_id) const override;
    void ShowInterstitial(std::string_view ad_unit_id) override;

    void LoadRewardedAd(std::string_view ad_unit_id) override;
    bool IsRewardedAdReady(std::string_view ad_unit_id) const override;
    void ShowRewardedAd(std::string_view ad_unit_id) override;

private:
    enum class Job : uint8_t {
        Initialize,
        LoadInterstitial,
        LoadRewarded,
        LoadBanner,
        BannerImpression
    };
    struct Timer {
        Job job = Job::Initialize;
        std::string unit;
        uint64_t banner_showing = 0;  // impression timers: the showing they belong to
    };
    struct Banner {
        bool loaded = false;
        bool shown = false;
        // Counts each time the banner is shown, so that a hidden banner's timer pays nothing.
        uint64_t showing = 0;
    };
    // A listener event waiting in the queue; `call` runs only for the listener it was meant
    // for.
    using Event = std::function<void(AdSdkListener&)>;

    void Run();
    // With `mutex_` held: fires every timer that is due.
    void FireDue();
    bool HasDue() const;
    void Fire(Timer timer);
    void Schedule(double delay, Job job, std::string_view unit, uint64_t banner_showing = 0);
    void RequestLoad(Job job, std::string_view unit);
    void Show(AdKind kind, std::string_view unit);
    void Closed(AdKind kind, const std::string& unit, bool watched_to_end);
    void PayBannerImpression(const std::string& unit, Banner& banner);
    void PayPendingImpression();
    AdImpression Impression(std::string_view unit, std::string_view format, double revenue) const;
    // With `mutex_` held, on either thread.
    void Post(Event event, std::function<void()> on_main = {});
    static double Uniform(uint64_t& state);

    MainThreadQueue& queue_;
    const LocalAdNetworkConfig config_;
    Ref<Tracked> self_;

    // Main thread only.
    AdSdkListener* listener_ = nullptr;
    AdPresenter* presenter_ = nullptr;
    std::set<std::string, std::less<>> ready_interstitials_;
    std::set<std::string, std::less<>> ready_rewarded_;
    bool showing_ = false;
    std::optional<AdImpression> pending_impression_;
    bool has_key_ = false;
    uint64_t display_random_;

    // Shared with the worker, under `mutex_`.
    mutable std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable idle_;
    double now_ = 0;
    uint64_t next_order_ = 0;
    // By due time, then request order, so equal times fire in the order asked.
    std::map<std::pair<double, uint64_t>, Timer> timers_;
    std::map<std::string, Banner, std::less<>> banners_;
    Color banner_background_{0, 0, 0, 0};
    bool initialized_ = false;
    bool stopping_ = false;
    bool shut_down_ = false;
    // Read by the worker when it posts, written on the main thread.
    uint64_t listener_generation_ = 0;
    uint64_t load_random_;

    std::thread worker_;
};

}  // namespace mf
