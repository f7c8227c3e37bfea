/*
 * Forwards each request to the one adapter held in a static reference, testing that reference
 * every time. Queries answer false and plain commands do nothing while it is empty. The rewarded
 * request holds the only real choice: it stores the callbacks on the adapter, then picks the video
 * or a backup interstitial by what is ready.
 */
#include "services/tmediation_adapt_switcher.h"

#include <utility>

#include "platform/scene_object.h"
#include "platform/world.h"
#include "services/ad_build_settings.h"
#include "services/tmediation_adapter_max.h"

namespace mf {

void TMediation_AdaptSwitcher::SetupMAX(World& world, bool isShowInterBackupForVideoNotAvailable) {
    SceneObject& object = world.CreateObject("[TMediation] MAX");
    // The static reference is used across scenes, so the object behind it has to outlive each
    // load.
    object.KeepAcrossLoads();
    TMediation_AdapterMAX& max = object.AddComponent<TMediation_AdapterMAX>();
    // The rewarded-interstitial and medium-rectangle units are not used.
    max.Setup(ad_build::kMaxSdkKey, ad_build::kInterstitialAdUnitId, ad_build::kRewardedAdUnitId,
              "", ad_build::kBannerAdUnitId, "");
    // Assigned before Init, so that a request made while the network starts already finds the
    // adapter.
    adapter = max;
    max.Init(isShowInterBackupForVideoNotAvailable);
}

bool TMediation_AdaptSwitcher::IsBannerReady() {
    return adapter && adapter->bannerReady();
}

bool TMediation_AdaptSwitcher::IsBannerShown() {
    return adapter && adapter->bannerShown();
}

void TMediation_AdaptSwitcher::LoadBanner() {
    if (adapter) adapter->LoadBanner();
}

void TMediation_AdaptSwitcher::ShowBanner() {
    if (adapter) adapter->ShowBanner();
}

void TMediation_AdaptSwitcher::HideBanner() {
    if (adapter) adapter->HideBanner();
}

bool TMediation_AdaptSwitcher::IsInterstitialReady() {
    return adapter && adapter->interstitialReady();
}

void TMediation_AdaptSwitcher::LoadInterstitial() {
    if (adapter) adapter->LoadInterstitial();
}

void TMediation_AdaptSwitcher::ShowInterstitial(std::string_view where, int32_t maxLevel) {
    if (adapter) adapter->ShowInterstitial(where, maxLevel);
}

bool TMediation_AdaptSwitcher::IsRewardedVideoReady() {
    return adapter && adapter->rewardedVideoReady();
}

void TMediation_AdaptSwitcher::LoadRewardedVideo() {
    if (adapter) adapter->LoadRewardedVideo();
}

void TMediation_AdaptSwitcher::ShowRewardedVideo(std::function<void()> onComplete,
                                                 std::function<void()> onFail,
                                                 std::string_view where, int32_t maxLevel) {
    TMediation_Adapter* active = adapter.get();
    if (active == nullptr) {
        // No network at all: the request gets its answer, no reward.
        if (onFail) onFail();
        return;
    }
    active->onRewardedVideoSuccess = std::move(onComplete);
    active->onRewardedVideoFail = std::move(onFail);
    if (active->rewardedVideoReady()) {
        // Cleared for a real video, or a mark left by an earlier backup would let an
        // interstitial's closing grant a reward.
        active->isApplyInterBackupForVideo = false;
        active->ShowRewardedVideo(where, maxLevel);
        return;
    }
    if (!active->isShowInterBackupForVideoNotAvailable()) return;
    if (active->interstitialReady()) {
        // Set before the interstitial shows, because its closing reads the mark to decide on the
        // reward.
        active->isApplyInterBackupForVideo = true;
        active->ShowInterstitial(where, maxLevel);
        return;
    }
    active->isApplyInterBackupForVideo = false;
    // The callback is moved out before it runs: it cannot be called a second time from the
    // adapter, and if it makes a new request, the callback stored by that request is neither
    // overwritten nor cleared here.
    if (std::function<void()> fail = std::exchange(active->onRewardedVideoFail, nullptr)) fail();
}

}  // namespace mf
