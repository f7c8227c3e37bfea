#pragma once

#include <string>
#include <string_view>

#include "platform/math.h"

namespace mf {

// What the network reports of one paid impression.
struct AdImpression {
    std::string ad_unit_id;
    // The format as the network names it ("INTER", "REWARDED", "BANNER", "MREC").
    std::string ad_format;
    std::string network_name;
    std::string placement;
    double revenue = 0;
};

// The ad network's events, always delivered on the main thread: an SDK's own threads post
// them to the main-thread queue first. Ad units are named by their ids.
class AdSdkListener {
public:
    virtual ~AdSdkListener() = default;
    virtual void OnSdkInitialized() {}
    virtual void OnAdLoaded(std::string_view ad_unit_id) { static_cast<void>(ad_unit_id); }
    virtual void OnAdLoadFailed(std::string_view ad_unit_id, int error_code) {
        static_cast<void>(ad_unit_id), static_cast<void>(error_code);
    }
    virtual void OnAdDisplayFailed(std::string_view ad_unit_id, int error_code) {
        static_cast<void>(ad_unit_id), static_cast<void>(error_code);
    }
    // The player closed the ad.
    virtual void OnAdHidden(std::string_view ad_unit_id) { static_cast<void>(ad_unit_id); }
    virtual void OnRewardReceived(std::string_view ad_unit_id, std::string_view label, int amount) {
        static_cast<void>(ad_unit_id), static_cast<void>(label), static_cast<void>(amount);
    }
    virtual void OnBannerLoaded(std::string_view ad_unit_id) { static_cast<void>(ad_unit_id); }
    virtual void OnBannerLoadFailed(std::string_view ad_unit_id, int error_code) {
        static_cast<void>(ad_unit_id), static_cast<void>(error_code);
    }
    virtual void OnRevenuePaid(const AdImpression& impression) { static_cast<void>(impression); }
};

// The ad network's SDK, as the mediation adapter drives it. The host provides one (a local
// simulated network, or a scripted double in tests and the scenario runner); an Android build
// would wrap the real SDK behind the same operations.
class AdSdk {
public:
    virtual ~AdSdk() = default;
    // The one listener that gets every event from now on; nullptr stops delivery. An event
    // still queued for a listener that has been replaced or cleared is dropped, so an event
    // never reaches an object that is gone.
    virtual void SetListener(AdSdkListener* listener) = 0;
    // Secrets of the build: an implementation never logs, shows or stores them.
    virtual void SetSdkKey(std::string_view key) = 0;
    // Starts the SDK; OnSdkInitialized follows.
    virtual void Initialize() = 0;

    // A banner at the bottom centre of the screen; it loads by itself.
    virtual void CreateBanner(std::string_view ad_unit_id) = 0;
    virtual void SetBannerBackgroundColor(std::string_view ad_unit_id, Color color) = 0;
    virtual void ShowBanner(std::string_view ad_unit_id) = 0;
    virtual void HideBanner(std::string_view ad_unit_id) = 0;

    virtual void LoadInterstitial(std::string_view ad_unit_id) = 0;
    virtual bool IsInterstitialReady(std::string_view ad_unit_id) const = 0;
    virtual void ShowInterstitial(std::string_view ad_unit_id) = 0;

    virtual void LoadRewardedAd(std::string_view ad_unit_id) = 0;
    virtual bool IsRewardedAdReady(std::string_view ad_unit_id) const = 0;
    virtual void ShowRewardedAd(std::string_view ad_unit_id) = 0;
};

}  // namespace mf
