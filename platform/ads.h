#pragma once

#include <functional>
#include <string_view>

namespace mf {

// The ads facade as the game asks it: a banner, an interstitial between levels, and rewarded
// videos answered through two callbacks. onComplete means the reward was earned; onFail that
// none will come for this request. At most one of them runs per request, on the main thread.
// onComplete always comes later than the request; onFail may run inside the request itself,
// when nothing can be shown at all, so a caller must be ready for its answer before it asks.
// `where` names the place in the game that asked.
class AdsFacade {
public:
    virtual ~AdsFacade() = default;

    virtual void ShowRewardedVideo(std::function<void()> onComplete, std::function<void()> onFail,
                                   std::string_view where) = 0;
    virtual void ShowInterstitial() = 0;
    virtual void ShowBanner() = 0;
    // Whether the banner is up: once shown it stays until hidden, so a repeated request only
    // asks again for what is there. A facade that cannot tell says no.
    virtual bool BannerShown() const { return false; }
};

enum class AdRequestKind { Rewarded, Interstitial, Banner };

// Told of every request the game makes of the facade, as it is made, before it is answered:
// the scenario runner's dump and the session recorder list them. A host provides one if it
// wants to know; the game works the same without.
class AdRequestObserver {
public:
    virtual ~AdRequestObserver() = default;
    // `where` is the placement of a rewarded request, empty otherwise.
    virtual void OnAdRequest(AdRequestKind kind, std::string_view where) = 0;
};

}  // namespace mf
