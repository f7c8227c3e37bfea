/*
 * Plays the part of an ad network without one: loads and shows change a small state per format,
 * and what the listener should hear is posted to the main-thread queue instead of being called
 * directly. A load makes its format ready when its queued task runs. A show uses that readiness
 * up, takes the next scripted outcome and writes it onto the newest logged request, so OnAdRequest
 * has to come before the show it belongs to. Listener events carry the generation they were posted
 * under.
 */
#include "engine/doubles/scripted_ad_sdk.h"

#include <utility>

#include "platform/log.h"
#include "platform/time.h"
#include "platform/world.h"

namespace mf {

template <class Event>
void ScriptedAdSdk::Post(Event event) {
    if (!queue_) return;
    const uint64_t generation = listener_generation_;
    // The task keeps a plain pointer to this object, which must still exist when the queue runs
    // it.
    queue_->Post([this, generation, event = std::move(event)]() mutable {
        // A listener replaced or cleared since the post never hears of it.
        if (generation != listener_generation_ || listener_ == nullptr) return;
        event(*listener_);
    });
}

void ScriptedAdSdk::SetListener(AdSdkListener* listener) {
    listener_ = listener;
    // Counts up even when the same listener is set again, so events posted earlier are dropped
    // then too; comparing pointers alone would let them through.
    ++listener_generation_;
}

void ScriptedAdSdk::SetSdkKey(std::string_view key) {
    // Only whether one was given: the key itself is a secret of the build.
    key_given_ = !key.empty();
}

void ScriptedAdSdk::Initialize() {
    Post([](AdSdkListener& listener) { listener.OnSdkInitialized(); });
}

void ScriptedAdSdk::CreateBanner(std::string_view ad_unit_id) {
    // The id is copied because the caller's view may be gone by the time the event runs.
    Post([id = std::string(ad_unit_id)](AdSdkListener& listener) { listener.OnBannerLoaded(id); });
}

void ScriptedAdSdk::SetBannerBackgroundColor(std::string_view, Color) {}

void ScriptedAdSdk::ShowBanner(std::string_view ad_unit_id) {
    // A banner pays once, when it first goes up.
    if (!banner_shown_) PostImpression(ad_unit_id, "BANNER");
    banner_shown_ = true;
}

void ScriptedAdSdk::HideBanner(std::string_view) {
    // The next ShowBanner counts as going up again and posts another impression; repeated shows
    // without a hide post just one.
    banner_shown_ = false;
}

void ScriptedAdSdk::ScriptLoadFailures(Kind kind, int count) {
    // Unit() maps every kind but Rewarded to the interstitial, so a banner's failures would land
    // there.
    if (kind == Kind::Banner) return;
    Unit(kind).failures_scripted += count > 0 ? count : 0;
}

void ScriptedAdSdk::Load(Kind kind, std::string_view ad_unit_id) {
    UnitState& unit = Unit(kind);
    unit.id = std::string(ad_unit_id);
    if (unit.load_times.size() >= kKept)
        unit.load_times.erase(unit.load_times.begin(), unit.load_times.begin() + kKept / 2);
    // Logged before the early return below, so a request made while an ad is loading or ready is
    // recorded although it starts no load.
    unit.load_times.push_back(time_ ? time_->time() : 0.0);
    if (unit.loaded || unit.loading) return;
    unit.loading = true;
    const bool fail = unit.failures_scripted > 0;
    // A failure is spent when the load starts: with one scripted, this load fails and the next one
    // succeeds.
    if (fail) --unit.failures_scripted;
    if (!queue_) return;
    // The load ends whether or not anyone still listens: readiness is the SDK's own state.
    const uint64_t generation = listener_generation_;
    queue_->Post([this, kind, fail, generation, id = unit.id] {
        UnitState& state = Unit(kind);
        // Both flags are settled before the listener is called, so a listener that asks for a new
        // load from its callback is not turned away as still loading.
        state.loading = false;
        state.loaded = !fail;
        if (generation != listener_generation_ || listener_ == nullptr) return;
        if (fail)
            listener_->OnAdLoadFailed(id, -1);
        else
            listener_->OnAdLoaded(id);
    });
}

void ScriptedAdSdk::LoadInterstitial(std::string_view ad_unit_id) {
    Load(Kind::Interstitial, ad_unit_id);
}

void ScriptedAdSdk::LoadRewardedAd(std::string_view ad_unit_id) {
    Load(Kind::Rewarded, ad_unit_id);
}

bool ScriptedAdSdk::IsInterstitialReady(std::string_view) const {
    return interstitial_unit_.loaded;
}

bool ScriptedAdSdk::IsRewardedAdReady(std::string_view) const {
    return rewarded_unit_.loaded;
}

void ScriptedAdSdk::ShowInterstitial(std::string_view ad_unit_id) {
    Show(Kind::Interstitial, ad_unit_id);
}

void ScriptedAdSdk::ShowRewardedAd(std::string_view ad_unit_id) {
    Show(Kind::Rewarded, ad_unit_id);
}

void ScriptedAdSdk::Show(Kind kind, std::string_view ad_unit_id) {
    UnitState& unit = Unit(kind);
    const std::string id(ad_unit_id);
    // Nothing is taken from the script here and the request stays unmarked, so the outcome waits
    // for a show that has an ad.
    if (!unit.loaded) {
        Post([id](AdSdkListener& listener) { listener.OnAdDisplayFailed(id, -1); });
        return;
    }
    // A shown ad is used up: the next show needs a new load.
    unit.loaded = false;
    const bool rewarded = kind == Kind::Rewarded;
    std::deque<bool>& script = rewarded ? rewarded_ : interstitial_;
    // With an empty script only a rewarded show can succeed by default; an interstitial then fails
    // to display.
    bool outcome = rewarded && unscripted_rewarded_;
    if (!script.empty()) {
        outcome = script.front();
        script.pop_front();
    } else {
        log::Info("ads: {} shown with no outcome scripted: {}",
                  rewarded ? "rewarded" : "interstitial",
                  outcome ? "it pays" : (rewarded ? "closed without reward" : "nothing displayed"));
    }
    MarkRequest(kind, outcome);
    if (!rewarded && !outcome) {
        Post([id](AdSdkListener& listener) { listener.OnAdDisplayFailed(id, -1); });
        return;
    }
    PostImpression(id, rewarded ? "REWARDED" : "INTER");
    // The reward is posted ahead of the closing. A video closed early skips it but still reports
    // its impression and its closing.
    if (rewarded && outcome)
        Post([id](AdSdkListener& listener) { listener.OnRewardReceived(id, "reward", 1); });
    Post([id](AdSdkListener& listener) { listener.OnAdHidden(id); });
    if (queue_) {
        // Gone once its closing has been heard, whoever listens.
        full_screen_showing_ = true;
        // Goes to the queue directly, because Post would discard it after a listener change and
        // leave the flag set.
        queue_->Post([this] { full_screen_showing_ = false; });
    }
}

void ScriptedAdSdk::PostImpression(std::string_view ad_unit_id, std::string_view format) {
    AdImpression impression{.ad_unit_id = std::string(ad_unit_id),
                            .ad_format = std::string(format),
                            .network_name = "scripted",
                            .placement = "",
                            .revenue = revenue_};
    Post([impression = std::move(impression)](AdSdkListener& listener) {
        listener.OnRevenuePaid(impression);
    });
}

void ScriptedAdSdk::OnAdRequest(Kind kind, std::string_view where) {
    if (requests_.size() >= kKept) {
        requests_.erase(requests_.begin(), requests_.begin() + kKept / 2);
        // taken_ is an index into requests_, so it moves down with the erase: 700 becomes 188,
        // while 300 becomes 0 and the 212 untaken entries among those dropped are lost.
        taken_ = taken_ > kKept / 2 ? taken_ - kKept / 2 : 0;
    }
    requests_.push_back({kind, std::string(where), kind == Kind::Banner, false, kind});
}

// The show runs inside the request that asked for it, so the request is the last one logged.
void ScriptedAdSdk::MarkRequest(Kind shown_as, bool answered) {
    if (requests_.empty()) return;
    Request& last = requests_.back();
    // An outcome already written stays, so a second show without a new request cannot overwrite
    // it.
    if (last.outcome_taken || last.kind == Kind::Banner) return;
    last.outcome_taken = true;
    last.outcome_kind = shown_as;
    last.answered = answered;
}

int ScriptedAdSdk::DropUnusedOutcomes() {
    const int dropped = static_cast<int>(rewarded_.size() + interstitial_.size());
    rewarded_.clear();
    interstitial_.clear();
    return dropped;
}

std::vector<ScriptedAdSdk::Request> ScriptedAdSdk::TakeRequests() {
    std::vector<Request> since(requests_.begin() + static_cast<std::ptrdiff_t>(taken_),
                               requests_.end());
    taken_ = requests_.size();
    return since;
}

void UseScriptedAdSdk(World& world, ScriptedAdSdk& sdk) {
    sdk.Attach(world.main_thread_queue(), world.time());
    world.services().Provide<AdSdk>(&sdk);
    // The same object serves both roles, which lets a show find its request in the log.
    world.services().Provide<AdRequestObserver>(&sdk);
}

}  // namespace mf
