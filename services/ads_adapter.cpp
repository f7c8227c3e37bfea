/*
 * Passes the game's ad requests on to the mediation layer and keeps the records around them. A
 * shown banner, interstitial or rewarded video is first reported to the observer; the latter two
 * are then counted in the key-value store, logged as events and handed to TMediation_AdaptSwitcher
 * with a level taken from the same store. OnCreate must have run on the surviving instance before
 * the game can find the service.
 */
#include "services/ads_adapter.h"

#include <string>
#include <utility>

#include "platform/key_value_store.h"
#include "platform/log.h"
#include "platform/saturating.h"
#include "platform/scene_object.h"
#include "platform/world.h"
#include "services/analytics_hook.h"
#include "services/tmediation_adapt_switcher.h"

namespace mf {

void AdsAdapter::OnCreate() {
    // A copy leaves here before it can replace the service or set up the mediation layer a second
    // time.
    if (instance && instance.get() != this) {
        object().Destroy();
        return;
    }
    instance = *this;
    object().KeepAcrossLoads();
#if defined(__ANDROID__) && defined(NDEBUG)
    // A store build for phones writes nothing to the device's log. Desktop and headless
    // builds are developers' and testers' tools: they keep their log lines (a failed save,
    // a scripted ad nobody asked for).
    log::SetEnabled(false);
#endif
    world().services().Provide<AdsFacade>(this);
    Init();
}

void AdsAdapter::OnStart() {
    // Copies made by later loads are gone before their start: this counts launches.
    if (KeyValueStore* store = world().services().Find<KeyValueStore>())
        store->SetInt(kOpenGameCountKey, OneMore(StoredInt(kOpenGameCountKey)));
}

void AdsAdapter::OnDestroy() {
    // A destroyed copy may come through here as well, so the service is withdrawn only if it is
    // this very object.
    if (world().services().Find<AdsFacade>() == this)
        world().services().Provide<AdsFacade>(nullptr);
}

void AdsAdapter::Init() {
    TMediation_Adapter::bannerBackgroundColor = {0, 0, 0, 0};
    TMediation_AdaptSwitcher::SetupMAX(world(), true);
}

// A missing store reads as 0, just like a missing key, so counts start from 0.
int32_t AdsAdapter::StoredInt(std::string_view key) const {
    const KeyValueStore* store = world().services().Find<KeyValueStore>();
    return store ? store->GetInt(key, 0) : 0;
}

int32_t AdsAdapter::adscount() const {
    return StoredInt(kAdsCountKey);
}

void AdsAdapter::set_adscount(int32_t value) {
    if (KeyValueStore* store = world().services().Find<KeyValueStore>())
        store->SetInt(kAdsCountKey, value);
}

void AdsAdapter::CountRequest() {
    set_adscount(OneMore(adscount()));
}

// Called ahead of the level gate, so the observer also hears of interstitials that are then held
// back.
void AdsAdapter::Report(AdRequestKind kind, std::string_view where) {
    if (AdRequestObserver* observer = world().services().Find<AdRequestObserver>())
        observer->OnAdRequest(kind, where);
}

void AdsAdapter::ShowBanner() {
    Report(AdRequestKind::Banner, {});
    TMediation_AdaptSwitcher::ShowBanner();
}

bool AdsAdapter::BannerShown() const {
    return TMediation_AdaptSwitcher::IsBannerShown();
}

void AdsAdapter::HideBanner() {
    TMediation_AdaptSwitcher::HideBanner();
}

void AdsAdapter::LoadRewardedVideo() {
    TMediation_AdaptSwitcher::LoadRewardedVideo();
}

void AdsAdapter::ShowInterstitial() {
    Report(AdRequestKind::Interstitial, {});
    const int32_t level = StoredInt(kLevelKey);
    // The stored level is a zero-based index: 2 is level 3 and stops here uncounted, 3 is level 4
    // and goes on with maxLevel 4.
    if (level < kFirstInterstitialLevel - 1) return;
    const int32_t maxLevel = OneMore(level);
    CountRequest();
    TMediation_AdaptSwitcher::ShowInterstitial("Home", maxLevel);
    const std::string value = std::to_string(maxLevel);
    if (TMediation_AdaptSwitcher::IsInterstitialReady())
        LogAFAndFB(world(), "tovari_game_ad_opened_interstitial", "level", value);
    LogAFAndFB(world(), "tovari_game_ad_show", "level", value);
}

void AdsAdapter::ShowRewardedVideo(std::function<void()> onComplete, std::function<void()> onFail,
                                   std::string_view where) {
    Report(AdRequestKind::Rewarded, where);
    CountRequest();
    // The level of the request, even if the profile moves on before the video ends.
    const int32_t level_index = StoredInt(kLevelKey);
    const std::string level = std::to_string(level_index);
    Ref<AdsAdapter> self(this);
    // The caller's callback runs first and does not depend on the facade; only the event needs it
    // alive. The level text is captured by value for the same late answer.
    std::function<void()> completion = [self, onComplete = std::move(onComplete), level] {
        if (onComplete) onComplete();
        if (AdsAdapter* facade = self.get())
            LogAFAndFB(facade->world(), "tovari_game_ad_completed_rewarded_video", "level", level);
    };
    // Logged before the request is handed over, since a refusal can come inside that call and
    // would otherwise precede these events.
    LogAFAndFB(world(), "tovari_game_ad_opened_rewarded_video", "level", level);
    LogAFAndFB(world(), "tovari_game_ad_show", "level", level);
    TMediation_AdaptSwitcher::ShowRewardedVideo(std::move(completion), std::move(onFail), where,
                                                level_index);
}

}  // namespace mf
