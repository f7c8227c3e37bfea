#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/ads.h"
#include "platform/component.h"
#include "platform/ref.h"

namespace mf {

// The one place the game asks for advertisements. It decides only the level gate of
// interstitials (none before the fourth level), the count of requests ("ads_count"), the
// analytics hook's events and the level number each request carries; everything else belongs
// to the mediation layer behind TMediation_AdaptSwitcher.
//
// The scene builds one with every load; the first keeps its object across loads, serves the
// whole process as `instance` and as the world's AdsFacade service, and sets up the mediation
// layer once. Every later copy destroys itself in its creation step, before anything else of
// it runs.
class AdsAdapter final : public Component, public AdsFacade {
public:
    static constexpr std::string_view kAdsCountKey = "ads_count";
    static constexpr std::string_view kOpenGameCountKey = "first_open";
    static constexpr std::string_view kLevelKey = "level_unlock";
    // The first level (1-based) that is shown interstitials.
    static constexpr int32_t kFirstInterstitialLevel = 4;

    // The live facade; empty until the first is made.
    static inline Ref<AdsAdapter> instance;

    // Ad requests ever made, straight from the store on every access.
    int32_t adscount() const;
    void set_adscount(int32_t value);

    void ShowBanner() override;
    bool BannerShown() const override;
    void HideBanner();
    void LoadRewardedVideo();
    void ShowInterstitial() override;
    // onComplete runs when the reward is granted, followed by the completion event carrying
    // the level index of the request; onFail when none will come, possibly inside this call.
    void ShowRewardedVideo(std::function<void()> onComplete, std::function<void()> onFail,
                           std::string_view where) override;
    // Sets up the mediation layer; run once, from the first facade's creation.
    void Init();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    int32_t StoredInt(std::string_view key) const;
    void Report(AdRequestKind kind, std::string_view where);
    void CountRequest();
};

}  // namespace mf
