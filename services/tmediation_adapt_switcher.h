#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/ref.h"
#include "services/tmediation_adapter.h"

namespace mf {

class World;

// The mediation layer's one entry point: it owns the adapter in use and hands every request
// of the facade to it. Every operation but the set-up expects SetupMAX to have run; until then
// (or once the adapter is gone with its world) nothing is ready, nothing shows, and a rewarded
// request is refused at once.
class TMediation_AdaptSwitcher {
public:
    TMediation_AdaptSwitcher() = delete;

    static inline Ref<TMediation_Adapter> adapter;

    static void Setup(World& world, bool isShowInterBackupForVideoNotAvailable) {
        SetupMAX(world, isShowInterBackupForVideoNotAvailable);
    }
    // Makes the MAX adapter with the build's SDK key and ad units on an object kept across
    // scene loads, and starts it.
    static void SetupMAX(World& world, bool isShowInterBackupForVideoNotAvailable);

    static bool IsBannerReady();
    static bool IsBannerShown();
    static void LoadBanner();
    static void ShowBanner();
    static void HideBanner();

    static bool IsInterstitialReady();
    static void LoadInterstitial();
    static void ShowInterstitial(std::string_view where, int32_t maxLevel);

    static bool IsRewardedVideoReady();
    static void LoadRewardedVideo();
    // The video if one is loaded; else, with the backup enabled, a loaded interstitial whose
    // closing grants the reward; else onFail at once, inside this call.
    static void ShowRewardedVideo(std::function<void()> onComplete, std::function<void()> onFail,
                                  std::string_view where, int32_t maxLevel);
};

}  // namespace mf
