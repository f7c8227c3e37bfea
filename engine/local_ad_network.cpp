/*
 * Simulates an ad network with its own clock: requests become timers ordered by due time, and
 * AdvanceTime moves the clock that makes them due. Due timers fire on the worker or inside
 * AdvanceTime and Settle, draw a random number to decide whether a load gets an ad, and post the
 * answer to the main-thread queue. Full-screen ads are shown on the main thread through the
 * presenter, which reports back to Closed. Clock, timers and banners are guarded by `mutex_`; the
 * ready sets and the show in progress belong to the main thread and are used without it.
 */
#include "engine/local_ad_network.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/log.h"

namespace mf {
namespace {

// Time sums of many frame steps land a hair short of a round deadline: a load due after one
// second of 1/60 s frames is answered on the 60th frame, not the 61st.
constexpr double kTimeSlack = 1e-9;

double Share(double value, double fallback) {
    if (std::isnan(value)) return fallback;
    return std::clamp(value, 0.0, 1.0);
}

// Infinity passes through: a timer with an infinite delay stays in the map and does not come due
// at any finite time.
double Seconds(double value) {
    return std::isnan(value) || value < 0 ? 0 : value;
}

float Seconds(float value) {
    return std::isnan(value) || value < 0 ? 0 : value;
}

// Out-of-range settings (from the command line or a test) become the nearest sensible ones,
// so the worker can never spin on a zero-length repeat.
LocalAdNetworkConfig Sanitized(LocalAdNetworkConfig config) {
    const LocalAdNetworkConfig defaults;
    config.fill_rate = Share(config.fill_rate, defaults.fill_rate);
    config.display_failure_rate = Share(config.display_failure_rate, 0);
    config.load_latency_seconds = Seconds(config.load_latency_seconds);
    config.initialize_seconds = Seconds(config.initialize_seconds);
    config.rewarded_seconds = Seconds(config.rewarded_seconds);
    config.interstitial_close_seconds = Seconds(config.interstitial_close_seconds);
    config.banner_impression_seconds = Seconds(config.banner_impression_seconds);
    config.banner_retry_seconds = Seconds(config.banner_retry_seconds);
    return config;
}

}  // namespace

// The close runs before this returns, so a caller must have its own state ready before calling.
// `on_closed` must hold a function, since it is called unchecked.
bool HeadlessAdPresenter::Present(AdKind kind, float seconds, Closed on_closed) {
    static_cast<void>(kind), static_cast<void>(seconds);
    ++presented_;
    on_closed(watch_to_end_);
    return true;
}

// Loads and display failures draw from separate random states. The worker can draw for loads under
// the mutex while the main thread draws for shows without it, and the number of shows does not
// change which loads are filled.
LocalAdNetwork::LocalAdNetwork(MainThreadQueue& queue, LocalAdNetworkConfig config)
    : queue_(queue),
      config_(Sanitized(std::move(config))),
      self_(this),
      display_random_(config_.seed ^ 0x9e3779b97f4a7c15ull),
      load_random_(config_.seed) {
    // Started last, when every member the worker reads has been initialised.
    if (config_.timers == AdTimerThread::Worker) worker_ = std::thread([this] { Run(); });
}

LocalAdNetwork::~LocalAdNetwork() {
    Shutdown();
}

// A second call returns early, so the destructor may follow an explicit Shutdown. Timers still
// waiting are not fired.
void LocalAdNetwork::Shutdown() {
    {
        std::lock_guard lock(mutex_);
        if (shut_down_) return;
        stopping_ = true;
        shut_down_ = true;
    }
    // Both conditions are notified: the worker must wake to leave Run, and a thread blocked in
    // Settle must stop waiting. The join comes after the lock is released, because the worker
    // needs the mutex to wake up and return.
    work_.notify_all();
    idle_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void LocalAdNetwork::AdvanceTime(double seconds) {
    // Written as a negation so that NaN is turned away along with zero and negative steps; the
    // clock never runs backwards.
    if (!(seconds > 0)) return;
    {
        std::lock_guard lock(mutex_);
        now_ += seconds;
        if (config_.timers == AdTimerThread::Inline && !shut_down_) FireDue();
    }
    work_.notify_one();
}

double LocalAdNetwork::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void LocalAdNetwork::Settle() {
    std::unique_lock lock(mutex_);
    if (config_.timers == AdTimerThread::Inline) {
        if (!shut_down_) FireDue();
        return;
    }
    // The worker holds the mutex for a whole FireDue, so once this sees nothing due, the answers
    // of the fired timers have already been posted.
    idle_.wait(lock, [this] { return shut_down_ || !HasDue(); });
}

// The mutex is held except while waiting. The condition is tested before sleeping, so a
// notification sent while the worker was busy is not lost. Stopping is tested ahead of firing, so
// a shutdown leaves due timers unanswered.
void LocalAdNetwork::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        work_.wait(lock, [this] { return stopping_ || HasDue(); });
        if (stopping_) return;
        FireDue();
        idle_.notify_all();
    }
}

// The timer is moved out and erased before it fires, because Fire may add timers to the same map.
// Looping on HasDue also picks up new ones that are already due, such as those with no delay.
void LocalAdNetwork::FireDue() {
    while (HasDue()) {
        Timer timer = std::move(timers_.begin()->second);
        timers_.erase(timers_.begin());
        Fire(std::move(timer));
    }
}

bool LocalAdNetwork::HasDue() const {
    return !timers_.empty() && timers_.begin()->first.first <= now_ + kTimeSlack;
}

void LocalAdNetwork::Schedule(double delay, Job job, std::string_view unit,
                              uint64_t banner_showing) {
    // Counted from the clock as it stands now, not from the due time of the timer being fired.
    // With a 30 second impression timer due at 30, a single step from 0 to 60 pays once and sets
    // the next for 90; the skipped period is not made up.
    const double due = now_ + delay;
    timers_.emplace(std::pair(due, next_order_++), Timer{job, std::string(unit), banner_showing});
}

double LocalAdNetwork::Uniform(uint64_t& state) {
    // splitmix64: the same numbers on every platform and standard library.
    uint64_t z = (state += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    // Keeps the top 53 bits, which a double holds exactly, and scales them to at least 0 and below
    // 1. A fill rate of 1 therefore fills every load and 0 fills none, and a display failure rate
    // of 0 never fails.
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

// The listener's generation is taken now and compared when the call runs, so an event queued
// before SetListener does not reach the new listener. `on_main` runs ahead of that test, so the
// network's own state is updated even when nobody is told.
void LocalAdNetwork::Post(Event event, std::function<void()> on_main) {
    if (shut_down_) return;
    const uint64_t generation = listener_generation_;
    queue_.Post(self_, [this, generation, event = std::move(event), on_main = std::move(on_main)] {
        if (on_main) on_main();
        // Meant for a listener that has since been replaced or cleared: it may be gone.
        if (generation != listener_generation_ || !listener_) return;
        event(*listener_);
    });
}

AdImpression LocalAdNetwork::Impression(std::string_view unit, std::string_view format,
                                        double revenue) const {
    return AdImpression{std::string(unit), std::string(format), config_.network_name, "", revenue};
}

// Runs with `mutex_` held. The timer is taken by value, so `unit` stays valid while Schedule
// changes the map.
void LocalAdNetwork::Fire(Timer timer) {
    const std::string& unit = timer.unit;
    switch (timer.job) {
        case Job::Initialize:
            // Set when the timer fires, not when the listener hears of it, so loads requested in
            // between are already accepted.
            initialized_ = true;
            Post([](AdSdkListener& listener) { listener.OnSdkInitialized(); });
            return;
        case Job::LoadInterstitial:
        case Job::LoadRewarded: {
            const bool rewarded = timer.job == Job::LoadRewarded;
            // At a fill rate of 0.9 a draw of 0.93 gets no ad and 0.42 gets one. Each load takes
            // one draw when it fires, so the same seed and firing order give the same answers.
            if (Uniform(load_random_) >= config_.fill_rate) {
                Post([unit](AdSdkListener& l) { l.OnAdLoadFailed(unit, kErrorNoFill); });
                return;
            }
            // Ready from the moment the listener hears of it, whoever that is by then.
            Post([unit](AdSdkListener& l) { l.OnAdLoaded(unit); },
                 [this, unit, rewarded] {
                     (rewarded ? ready_rewarded_ : ready_interstitials_).insert(unit);
                 });
            return;
        }
        case Job::LoadBanner: {
            Banner& banner = banners_[unit];
            if (Uniform(load_random_) >= config_.fill_rate) {
                banner.loaded = false;
                Post([unit](AdSdkListener& l) { l.OnBannerLoadFailed(unit, kErrorNoFill); });
                // Retries go on until an ad arrives. A period of 0 turns them off, which also
                // keeps FireDue from looping on a retry that is due at once.
                if (config_.banner_retry_seconds > 0)
                    Schedule(config_.banner_retry_seconds, Job::LoadBanner, unit);
                return;
            }
            banner.loaded = true;
            Post([unit](AdSdkListener& l) { l.OnBannerLoaded(unit); });
            // A banner shown before its ad arrived was paid nothing by ShowBanner, so its first
            // impression is paid here.
            if (banner.shown) PayBannerImpression(unit, banner);
            return;
        }
        case Job::BannerImpression: {
            auto found = banners_.find(unit);
            if (found == banners_.end()) return;
            Banner& banner = found->second;
            // Shown at 0, the banner sets a timer for 30 that carries showing 1. Hidden at 10 and
            // shown again at 20, it is on showing 2 with a timer for 50; the one at 30 no longer
            // matches and ends there, so two chains never pay side by side.
            if (banner.shown && banner.loaded && banner.showing == timer.banner_showing)
                PayBannerImpression(unit, banner);
            return;
        }
    }
}

void LocalAdNetwork::PayBannerImpression(const std::string& unit, Banner& banner) {
    // A period of 0 stops the first impression too, not only the repeats.
    if (config_.banner_impression_seconds <= 0) return;
    const AdImpression impression = Impression(unit, "BANNER", config_.banner_revenue);
    Post([impression](AdSdkListener& l) { l.OnRevenuePaid(impression); });
    Schedule(config_.banner_impression_seconds, Job::BannerImpression, unit, banner.showing);
}

void LocalAdNetwork::SetListener(AdSdkListener* listener) {
    std::lock_guard lock(mutex_);
    listener_ = listener;
    // Raised even when the same listener is set again, so events queued before this call are
    // dropped in that case as well.
    ++listener_generation_;
}

void LocalAdNetwork::SetSdkKey(std::string_view key) {
    // Only whether there is one: the key itself stays with the caller.
    has_key_ = !key.empty();
}

void LocalAdNetwork::Initialize() {
    if (!has_key_) log::Warning("{}: no SDK key was set; starting anyway", config_.network_name);
    {
        std::lock_guard lock(mutex_);
        if (shut_down_) return;
        Schedule(config_.initialize_seconds, Job::Initialize, "");
    }
    // Without a worker this wakes nobody: even a job with no delay waits for the next AdvanceTime
    // or Settle.
    work_.notify_one();
}

// Each request gets its own timer and its own answer, even for a unit that is already loading or
// ready; the ready set still holds that unit once.
void LocalAdNetwork::RequestLoad(Job job, std::string_view unit) {
    {
        std::lock_guard lock(mutex_);
        if (!initialized_) {
            // A real SDK refuses loads before it has started; so does this one, so that an
            // adapter loading too early finds out here and not on a phone.
            std::string id(unit);
            Post([id](AdSdkListener& l) { l.OnAdLoadFailed(id, kErrorNotInitialized); });
            return;
        }
        Schedule(config_.load_latency_seconds, job, unit);
    }
    work_.notify_one();
}

void LocalAdNetwork::CreateBanner(std::string_view ad_unit_id) {
    {
        std::lock_guard lock(mutex_);
        // One entry per unit means one chain of load timers per banner; a repeated call starts no
        // second one.
        if (banners_.contains(ad_unit_id)) return;
        banners_.emplace(std::string(ad_unit_id), Banner{});
        Schedule(config_.load_latency_seconds, Job::LoadBanner, ad_unit_id);
    }
    work_.notify_one();
}

void LocalAdNetwork::SetBannerBackgroundColor(std::string_view ad_unit_id, Color color) {
    // One banner is drawn, whatever its unit: its colour is the network's.
    static_cast<void>(ad_unit_id);
    std::lock_guard lock(mutex_);
    banner_background_ = color;
}

bool LocalAdNetwork::banner_visible() const {
    std::lock_guard lock(mutex_);
    for (const auto& [unit, banner] : banners_)
        if (banner.shown && banner.loaded) return true;
    return false;
}

Color LocalAdNetwork::banner_background() const {
    std::lock_guard lock(mutex_);
    return banner_background_;
}

void LocalAdNetwork::ShowBanner(std::string_view ad_unit_id) {
    std::lock_guard lock(mutex_);
    auto found = banners_.find(ad_unit_id);
    // Showing a banner that is already up changes nothing; otherwise every call would pay an
    // impression and start another chain of timers.
    if (found == banners_.end() || found->second.shown) return;
    Banner& banner = found->second;
    banner.shown = true;
    ++banner.showing;
    if (banner.loaded) PayBannerImpression(found->first, banner);
}

void LocalAdNetwork::HideBanner(std::string_view ad_unit_id) {
    std::lock_guard lock(mutex_);
    auto found = banners_.find(ad_unit_id);
    // `loaded` stays as it is, so showing the banner again pays at once. The running timer is left
    // to fire and finds it has nothing to pay.
    if (found != banners_.end()) found->second.shown = false;
}

void LocalAdNetwork::LoadInterstitial(std::string_view ad_unit_id) {
    RequestLoad(Job::LoadInterstitial, ad_unit_id);
}

bool LocalAdNetwork::IsInterstitialReady(std::string_view ad_unit_id) const {
    // Needs no lock: the set is filled by a call run from the queue and emptied by Show, both on
    // the main thread.
    return ready_interstitials_.contains(ad_unit_id);
}

void LocalAdNetwork::ShowInterstitial(std::string_view ad_unit_id) {
    Show(AdKind::Interstitial, ad_unit_id);
}

void LocalAdNetwork::LoadRewardedAd(std::string_view ad_unit_id) {
    RequestLoad(Job::LoadRewarded, ad_unit_id);
}

bool LocalAdNetwork::IsRewardedAdReady(std::string_view ad_unit_id) const {
    return ready_rewarded_.contains(ad_unit_id);
}

void LocalAdNetwork::ShowRewardedAd(std::string_view ad_unit_id) {
    Show(AdKind::Rewarded, ad_unit_id);
}

// A unit that is not ready, a missing presenter or an ad already up is refused before the ad is
// taken, so a loaded ad survives those failures. The random display failure comes after and costs
// the ad.
void LocalAdNetwork::Show(AdKind kind, std::string_view unit) {
    const bool rewarded = kind == AdKind::Rewarded;
    auto& ready = rewarded ? ready_rewarded_ : ready_interstitials_;
    std::string id(unit);
    auto fail = [this, &id](int code) {
        // Post needs the mutex held, and it is not recursive, so `fail` must be called without it.
        std::lock_guard lock(mutex_);
        Post([id, code](AdSdkListener& l) { l.OnAdDisplayFailed(id, code); });
    };
    auto found = ready.find(unit);
    if (found == ready.end()) return fail(kErrorNotReady);
    if (!presenter_) return fail(kErrorNoPresenter);
    if (showing_) return fail(kErrorDisplayFailed);
    // A shown ad is used up, whether or not it displays.
    ready.erase(found);
    if (Uniform(display_random_) < config_.display_failure_rate) return fail(kErrorDisplayFailed);
    // Paid once the ad is on the screen, and before its close, which may come inside Present.
    pending_impression_ = rewarded ? Impression(id, "REWARDED", config_.rewarded_revenue)
                                   : Impression(id, "INTER", config_.interstitial_revenue);
    // Set before Present because the close may run inside it. Set afterwards, it would overwrite
    // the false written by Closed and block every later show.
    showing_ = true;
    const float seconds = rewarded ? config_.rewarded_seconds : config_.interstitial_close_seconds;
    // The presenter may outlive the network: its close then finds nobody.
    const bool shown =
        presenter_->Present(kind, seconds, [self = self_, this, kind, id](bool watched) {
            if (self) Closed(kind, id, watched);
        });
    // The presenter refused and its close will not run, so everything is undone here: no revenue
    // is paid and the ad is ready again.
    if (!shown) {
        showing_ = false;
        pending_impression_.reset();
        ready.insert(id);
        return fail(kErrorDisplayFailed);
    }
    // Does nothing if the ad was closed inside Present, since Closed has then paid already.
    PayPendingImpression();
}

void LocalAdNetwork::PayPendingImpression() {
    if (!pending_impression_) return;
    std::lock_guard lock(mutex_);
    Post([impression = std::move(*pending_impression_)](AdSdkListener& l) {
        l.OnRevenuePaid(impression);
    });
    // Moving the value out leaves the optional engaged; this reset is what keeps the impression
    // from being paid twice.
    pending_impression_.reset();
}

void LocalAdNetwork::Closed(AdKind kind, const std::string& unit, bool watched_to_end) {
    showing_ = false;
    // Comes before the lock below because it takes the same mutex. For a rewarded ad closed inside
    // Present and watched to the end, the events are posted as revenue, reward, hidden.
    PayPendingImpression();
    std::lock_guard lock(mutex_);
    if (kind == AdKind::Rewarded && watched_to_end) {
        Post([unit, label = config_.reward_label, amount = config_.reward_amount](
                 AdSdkListener& l) { l.OnRewardReceived(unit, label, amount); });
    }
    Post([unit](AdSdkListener& l) { l.OnAdHidden(unit); });
}

}  // namespace mf
