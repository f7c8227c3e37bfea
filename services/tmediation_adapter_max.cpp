/*
 * Runs interstitial, rewarded and banner ads through the AdSdk service and turns its events back
 * into loads, callbacks and analytics. Setup stores the key and unit ids, so it has to come before
 * Init, which hands the key over and starts the SDK; the first loads wait for OnSdkInitialized.
 * From then on a closed ad or a failed display asks for the next load directly, while a failed
 * load goes through a timer. The two retry counters and the `rewarded` flag carry state between
 * events, and a null `sdk_` turns requests to the SDK into no-ops.
 */
#include "services/tmediation_adapter_max.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/analytics.h"
#include "platform/timers.h"
#include "platform/world.h"

namespace mf {
namespace {

// Runs a stored callback at most once: a repeated SDK event never pays or refuses twice, and
// a callback that makes a new request keeps the callbacks that request stored.
void RunOnce(std::function<void()>& callback) {
    if (std::function<void()> call = std::exchange(callback, nullptr)) call();
}

}  // namespace

// Doubles the wait with each failure up to a ceiling: attempt 1 gives 2, attempt 3 gives 8, and
// attempts 6 and 7 both give 64. Zero or a negative attempt is clamped to exponent 0, which is 1
// second.
int32_t TMediation_AdapterMAX::RetryDelaySeconds(int32_t attempt) {
    const int32_t exponent = std::clamp(attempt, 0, kMaxBackoffExponent);
    return static_cast<int32_t>(std::pow(2.0, exponent));
}

TMediation_AdapterMAX& TMediation_AdapterMAX::Setup(std::string_view maxSdkKey,
                                                    std::string_view interstitialAdUnitId,
                                                    std::string_view rewardedAdUnitId,
                                                    std::string_view rewardedInterstitialAdUnitId,
                                                    std::string_view bannerAdUnitId,
                                                    std::string_view mRecAdUnitId) {
    MaxSdkKey = maxSdkKey;
    InterstitialAdUnitId = interstitialAdUnitId;
    RewardedAdUnitId = rewardedAdUnitId;
    RewardedInterstitialAdUnitId = rewardedInterstitialAdUnitId;
    BannerAdUnitId = bannerAdUnitId;
    MRecAdUnitId = mRecAdUnitId;
    return *this;
}

void TMediation_AdapterMAX::Init(bool isShowInterBackupForVideoNotAvailable) {
    sdk_ = world().services().Find<AdSdk>();
    // Stored before the null check, so the setting holds even when the host has no ad service.
    backup_enabled_ = isShowInterBackupForVideoNotAvailable;
    if (sdk_ == nullptr) return;
    // One listener takes every event, the revenue of each format among them.
    sdk_->SetListener(this);
    // The listener is already set and the key comes before Initialize, so the start uses this key
    // and its completion event finds a receiver.
    sdk_->SetSdkKey(MaxSdkKey);
    sdk_->Initialize();
}

void TMediation_AdapterMAX::OnDestroy() {
    // Detached while the pointer is still held; after the reset, readiness reads false and later
    // loads do nothing.
    if (sdk_) sdk_->SetListener(nullptr);
    sdk_ = nullptr;
}

void TMediation_AdapterMAX::OnSdkInitialized() {
    LoadInterstitial();
    LoadRewardedVideo();
    // The two loads above check `sdk_` themselves, but the banner calls below use it directly.
    if (!sdk_) return;
    sdk_->CreateBanner(BannerAdUnitId);
    sdk_->SetBannerBackgroundColor(BannerAdUnitId, bannerBackgroundColor);
    banner_made_ = true;
}

void TMediation_AdapterMAX::ShowBanner() {
    if (!sdk_) return;
    sdk_->ShowBanner(BannerAdUnitId);
    // Takes the value of `banner_made_`, so a show asked for before the SDK started leaves the
    // banner reported as not shown.
    banner_shown_ = banner_made_;
}

void TMediation_AdapterMAX::HideBanner() {
    if (!sdk_) return;
    sdk_->HideBanner(BannerAdUnitId);
    banner_shown_ = false;
}

bool TMediation_AdapterMAX::interstitialReady() const {
    return sdk_ && sdk_->IsInterstitialReady(InterstitialAdUnitId);
}

void TMediation_AdapterMAX::LoadInterstitial() {
    if (sdk_) sdk_->LoadInterstitial(InterstitialAdUnitId);
}

void TMediation_AdapterMAX::ShowInterstitial(std::string_view, int32_t) {
    // When nothing is ready the request is dropped: no callback runs and no load is started here.
    if (interstitialReady()) sdk_->ShowInterstitial(InterstitialAdUnitId);
}

bool TMediation_AdapterMAX::rewardedVideoReady() const {
    return sdk_ && sdk_->IsRewardedAdReady(RewardedAdUnitId);
}

void TMediation_AdapterMAX::LoadRewardedVideo() {
    if (sdk_) sdk_->LoadRewardedAd(RewardedAdUnitId);
}

void TMediation_AdapterMAX::ShowRewardedVideo(std::string_view, int32_t) {
    if (rewardedVideoReady()) {
        // Cleared before the show, so a reward from the previous video cannot make OnAdHidden
        // treat this one as paid.
        rewarded = false;
        sdk_->ShowRewardedAd(RewardedAdUnitId);
        return;
    }
    // With no video ready the failure callback runs inside this call, before it returns to the
    // caller.
    RunOnce(onRewardedVideoFail);
}

void TMediation_AdapterMAX::OnRewardedVideoCheck() {
    if (rewarded) RunOnce(onRewardedVideoSuccess);
}

void TMediation_AdapterMAX::ScheduleReload(bool interstitial) {
    int32_t& attempt = interstitial ? interstitialRetryAttempt : rewardedRetryAttempt;
    // Counted before the delay is computed, so the first failure waits 2 seconds. The count stops
    // at the largest int32_t because going past it would be signed overflow.
    if (attempt < std::numeric_limits<int32_t>::max()) ++attempt;
    const float seconds = static_cast<float>(RetryDelaySeconds(attempt));
    // The adapter owns the timer: a reload never runs into a destroyed adapter.
    world().timers().After(
        *this, seconds,
        [this, interstitial] {
            // The format is captured by value and the load checks `sdk_` when the timer fires, not
            // when it was set.
            if (interstitial)
                LoadInterstitial();
            else
                LoadRewardedVideo();
        },
        TimeMode::Game);
}

void TMediation_AdapterMAX::OnAdLoaded(std::string_view ad_unit_id) {
    // A success ends the run of failures, so the next failure of that format waits 2 seconds
    // again. Ids of other units match neither branch and are ignored.
    if (IsInterstitialUnit(ad_unit_id))
        interstitialRetryAttempt = 0;
    else if (IsRewardedUnit(ad_unit_id))
        rewardedRetryAttempt = 0;
}

void TMediation_AdapterMAX::OnAdLoadFailed(std::string_view ad_unit_id, int) {
    if (IsInterstitialUnit(ad_unit_id))
        ScheduleReload(true);
    else if (IsRewardedUnit(ad_unit_id))
        ScheduleReload(false);
}

// The request that asked gets neither callback now; the format loads again at once.
void TMediation_AdapterMAX::OnAdDisplayFailed(std::string_view ad_unit_id, int) {
    // No backoff here: the retry counters count failed loads only, and a display failure leaves
    // them unchanged.
    if (IsInterstitialUnit(ad_unit_id))
        LoadInterstitial();
    else if (IsRewardedUnit(ad_unit_id))
        LoadRewardedVideo();
}

void TMediation_AdapterMAX::OnAdHidden(std::string_view ad_unit_id) {
    if (IsInterstitialUnit(ad_unit_id)) {
        LoadInterstitial();
        if (isApplyInterBackupForVideo) {
            // Cleared before the callback, so a request made from inside it does not have its own
            // flag wiped afterwards.
            isApplyInterBackupForVideo = false;
            RunOnce(onRewardedVideoSuccess);
        }
    } else if (IsRewardedUnit(ad_unit_id)) {
        // A video closed without a reward counts as refused. With a reward, OnRewardReceived has
        // already run the success callback, so only the next load remains.
        if (!rewarded) RunOnce(onRewardedVideoFail);
        LoadRewardedVideo();
    }
}

void TMediation_AdapterMAX::OnRewardReceived(std::string_view ad_unit_id, std::string_view, int) {
    if (!IsRewardedUnit(ad_unit_id)) return;
    // Set before the check, which pays only when it finds the flag true.
    rewarded = true;
    OnRewardedVideoCheck();
}

void TMediation_AdapterMAX::OnBannerLoaded(std::string_view) {
    banner_ready_ = true;
}

void TMediation_AdapterMAX::OnBannerLoadFailed(std::string_view, int) {
    banner_ready_ = false;
}

void TMediation_AdapterMAX::OnRevenuePaid(const AdImpression& impression) {
    // Looked up for each impression rather than kept; without a client the impression is simply
    // not reported.
    AnalyticsClient* analytics = world().services().Find<AnalyticsClient>();
    if (analytics == nullptr) return;
    // The unit by its id, as the revenue reports are keyed: unit ids ship in every app and
    // are no secret (the SDK key is, and never leaves the adapter).
    const std::array<AnalyticsParam, 6> params{{
        {"ad_platform", std::string("AppLovin")},
        {"ad_source", impression.network_name},
        {"ad_unit_name", impression.ad_unit_id},
        {"ad_format", impression.ad_format},
        {"value", impression.revenue},
        {"currency", std::string("USD")},
    }};
    analytics->LogEvent("ad_impression", params);
}

}  // namespace mf
