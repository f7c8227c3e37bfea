#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/component.h"
#include "platform/math.h"

namespace mf {

// What every ad network adapter of the mediation layer offers. An adapter is a component on a
// long-lived object; the switcher holds the one in use.
class TMediation_Adapter : public Component {
public:
    // True while a backup interstitial stands in for a rewarded video: its closing then grants
    // the reward.
    bool isApplyInterBackupForVideo = false;
    // The banner's background; the facade makes it transparent before set-up.
    static inline Color bannerBackgroundColor{0, 0, 0, 0};
    // The callbacks of the latest rewarded request; a new request replaces both.
    std::function<void()> onRewardedVideoSuccess;
    std::function<void()> onRewardedVideoFail;

    // Starts the network's SDK; the flag enables the backup interstitial.
    virtual void Init(bool isShowInterBackupForVideoNotAvailable) = 0;
    virtual bool isShowInterBackupForVideoNotAvailable() const = 0;
    virtual void set_isShowInterBackupForVideoNotAvailable(bool value) = 0;

    virtual bool bannerReady() const = 0;
    virtual void set_bannerReady(bool value) = 0;
    virtual void LoadBanner() = 0;
    virtual void ShowBanner() = 0;
    virtual void HideBanner() = 0;
    // Shown, and not hidden since, on a banner the network has been asked to make.
    virtual bool bannerShown() const { return false; }

    virtual bool interstitialReady() const = 0;
    virtual void set_interstitialReady(bool value) = 0;
    virtual void LoadInterstitial() = 0;
    // `where` names the placement, `maxLevel` the level value the facade passes.
    virtual void ShowInterstitial(std::string_view where, int32_t maxLevel) = 0;

    virtual bool rewardedVideoReady() const = 0;
    virtual void set_rewardedVideoReady(bool value) = 0;
    virtual void LoadRewardedVideo() = 0;
    virtual void ShowRewardedVideo(std::string_view where, int32_t maxLevel) = 0;

protected:
    virtual void onInterstitialReady() = 0;
    virtual void onInterstitialClose() = 0;
    // Pays the reward if the network has confirmed it.
    virtual void OnRewardedVideoCheck() = 0;
};

}  // namespace mf
