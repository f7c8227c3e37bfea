#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ad_sdk.h"
#include "services/tmediation_adapter.h"

namespace mf {

// The adapter for the MAX network: readiness is the SDK's answer, a failed load is retried
// after 2, 4, 8, ... 64 seconds of game time, a reward is paid when the SDK confirms it, a
// loaded interstitial stands in for a missing video, and every paid impression is reported to
// the analytics client as "ad_impression". The SDK is the host's AdSdk service; without one
// nothing ever loads. Its events reach this adapter only while it lives: it stops listening
// when destroyed, and its reload timers are its own.
class TMediation_AdapterMAX final : public TMediation_Adapter, public AdSdkListener {
public:
    static constexpr int32_t kMaxBackoffExponent = 6;

    // Secrets of the build: never logged, shown or stored.
    std::string MaxSdkKey = "ENTER_MAX_SDK_KEY_HERE";
    std::string InterstitialAdUnitId = "ENTER_INTERSTITIAL_AD_UNIT_ID_HERE";
    std::string RewardedAdUnitId = "ENTER_REWARD_AD_UNIT_ID_HERE";
    std::string RewardedInterstitialAdUnitId = "ENTER_REWARD_INTER_AD_UNIT_ID_HERE";
    std::string BannerAdUnitId = "ENTER_BANNER_AD_UNIT_ID_HERE";
    std::string MRecAdUnitId = "ENTER_MREC_AD_UNIT_ID_HERE";
    int32_t interstitialRetryAttempt = 0;
    int32_t rewardedRetryAttempt = 0;
    // The SDK has confirmed the reward of the video now or last shown.
    bool rewarded = false;

    // Seconds before the reload after the attempt-th failure in a row (attempt >= 1).
    static int32_t RetryDelaySeconds(int32_t attempt);

    TMediation_AdapterMAX& Setup(std::string_view maxSdkKey, std::string_view interstitialAdUnitId,
                                 std::string_view rewardedAdUnitId,
                                 std::string_view rewardedInterstitialAdUnitId,
                                 std::string_view bannerAdUnitId, std::string_view mRecAdUnitId);

    void Init(bool isShowInterBackupForVideoNotAvailable) override;
    bool isShowInterBackupForVideoNotAvailable() const override { return backup_enabled_; }
    void set_isShowInterBackupForVideoNotAvailable(bool value) override { backup_enabled_ = value; }

    bool bannerReady() const override { return banner_ready_; }
    void set_bannerReady(bool value) override { banner_ready_ = value; }
    void LoadBanner() override {}
    void ShowBanner() override;
    void HideBanner() override;
    bool bannerShown() const override { return banner_shown_; }

    bool interstitialReady() const override;
    // Readiness is the SDK's: writing it changes nothing.
    void set_interstitialReady(bool) override {}
    void LoadInterstitial() override;
    void ShowInterstitial(std::string_view where, int32_t maxLevel) override;

    bool rewardedVideoReady() const override;
    void set_rewardedVideoReady(bool) override {}
    void LoadRewardedVideo() override;
    void ShowRewardedVideo(std::string_view where, int32_t maxLevel) override;

    // --- the SDK's events
    void OnSdkInitialized() override;
    void OnAdLoaded(std::string_view ad_unit_id) override;
    void OnAdLoadFailed(std::string_view ad_unit_id, int error_code) override;
    void OnAdDisplayFailed(std::string_view ad_unit_id, int error_code) override;
    void OnAdHidden(std::string_view ad_unit_id) override;
    void OnRewardReceived(std::string_view ad_unit_id, std::string_view label, int amount) override;
    void OnBannerLoaded(std::string_view ad_unit_id) override;
    void OnBannerLoadFailed(std::string_view ad_unit_id, int error_code) override;
    void OnRevenuePaid(const AdImpression& impression) override;

protected:
    void onInterstitialReady() override {}
    void onInterstitialClose() override {}
    void OnRewardedVideoCheck() override;
    void OnDestroy() override;

private:
    bool IsInterstitialUnit(std::string_view id) const { return id == InterstitialAdUnitId; }
    bool IsRewardedUnit(std::string_view id) const { return id == RewardedAdUnitId; }
    void ScheduleReload(bool interstitial);

    AdSdk* sdk_ = nullptr;
    bool backup_enabled_ = false;
    bool banner_ready_ = false;
    // The banner is made when the SDK has started: a show before that finds nothing to show.
    bool banner_made_ = false;
    bool banner_shown_ = false;
};

}  // namespace mf
