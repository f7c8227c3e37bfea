#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ad_sdk.h"
#include "platform/ads.h"
#include "platform/main_thread_queue.h"

namespace mf {

class Time;
class World;

// The ad network's SDK as the headless host (and, until it has a network of its own, the
// window) provides it: it initialises at once, fills every load unless a failure is scripted,
// and answers each show with the next scripted outcome. Every event goes through the
// main-thread queue, as a real SDK's would, so it arrives at the start of the next frame.
//
// It also keeps the log of the game's requests (as the facade's request observer), each
// marked with the outcome its show took, for the scenario dump and the session recorder.
// A session asks without end: past kKept entries a log drops its older half.
class ScriptedAdSdk final : public AdSdk, public AdRequestObserver {
public:
    using Kind = AdRequestKind;
    static constexpr std::size_t kKept = 1024;

    struct Request {
        Kind kind = Kind::Rewarded;
        std::string where;      // the placement of a rewarded request; empty otherwise
        bool answered = false;  // rewarded: completed; interstitial: shown
        // Whether the request reached a show and took an outcome (scripted or not), and as
        // which format: a rewarded request with no video loaded may be shown an interstitial.
        bool outcome_taken = false;
        Kind outcome_kind = Kind::Rewarded;
    };

    // The queue and the clock belong to the world, which is made after the host's services:
    // they are lent once it exists. Events posted before that are lost.
    void Attach(MainThreadQueue& queue, const Time& time) {
        queue_ = &queue;
        time_ = &time;
    }

    // --- scripting
    // The outcome of the next rewarded show: true = the video plays to its end, pays and
    // closes; false = it plays and is closed without a reward.
    void ScriptRewarded(bool complete) { rewarded_.push_back(complete); }
    // Whether the next interstitial show displays one; false = the network cannot display it.
    void ScriptInterstitial(bool shown) { interstitial_.push_back(shown); }
    // The next `count` loads of that format fail.
    void ScriptLoadFailures(Kind kind, int count);
    // A rewarded show with nothing scripted: the window has no ad to show, so a player there
    // gets the reward instead of a failure every time.
    void set_unscripted_rewarded(bool complete) { unscripted_rewarded_ = complete; }
    // The revenue every displayed impression reports.
    void set_revenue(double revenue) { revenue_ = revenue; }
    // Drops every outcome no show has taken, so that it cannot answer an unrelated later
    // request; returns how many were dropped.
    int DropUnusedOutcomes();

    // --- what happened
    const std::vector<Request>& requests() const { return requests_; }
    // The requests since the last call, for reports that show what happened in between (of
    // the newest kKept).
    std::vector<Request> TakeRequests();
    // Game seconds at which each load of the format was asked for, in order (the newest
    // kKept at most).
    const std::vector<double>& load_times(Kind kind) const { return Unit(kind).load_times; }
    bool banner_shown() const { return banner_shown_; }
    // A full-screen ad is up: from a show that displays one until its closing has been
    // delivered (the start of the next frame), as long as a player would see it.
    bool full_screen_showing() const { return full_screen_showing_; }
    bool key_given() const { return key_given_; }

    // --- AdSdk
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

    // --- AdRequestObserver
    void OnAdRequest(Kind kind, std::string_view where) override;

private:
    struct UnitState {
        std::string id;  // in memory only: never written anywhere
        bool loaded = false;
        bool loading = false;
        int failures_scripted = 0;
        std::vector<double> load_times;
    };

    UnitState& Unit(Kind kind) {
        return kind == Kind::Rewarded ? rewarded_unit_ : interstitial_unit_;
    }
    const UnitState& Unit(Kind kind) const {
        return kind == Kind::Rewarded ? rewarded_unit_ : interstitial_unit_;
    }
    void Load(Kind kind, std::string_view ad_unit_id);
    void Show(Kind kind, std::string_view ad_unit_id);
    void MarkRequest(Kind shown_as, bool answered);
    // Posts an event for the listener of now: dropped if the listener changes before it runs.
    template <class Event>
    void Post(Event event);
    void PostImpression(std::string_view ad_unit_id, std::string_view format);

    MainThreadQueue* queue_ = nullptr;
    const Time* time_ = nullptr;
    AdSdkListener* listener_ = nullptr;
    uint64_t listener_generation_ = 0;
    bool key_given_ = false;
    bool banner_shown_ = false;
    bool full_screen_showing_ = false;
    UnitState rewarded_unit_;
    UnitState interstitial_unit_;
    std::deque<bool> rewarded_;
    std::deque<bool> interstitial_;
    bool unscripted_rewarded_ = false;
    double revenue_ = 0.0012;
    std::vector<Request> requests_;
    std::size_t taken_ = 0;
};

// Lends the double to a world: its queue and clock, and the double as the world's AdSdk and as
// the facade's request observer.
void UseScriptedAdSdk(World& world, ScriptedAdSdk& sdk);

}  // namespace mf
