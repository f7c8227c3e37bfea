#pragma once

#include <functional>
#include <string_view>

namespace mf {

// The ads facade as the game asks it: a banner, an interstitial between levels, and rewarded
// videos answered through two callbacks. onComplete means the reward was earned; onFail that
// none will come for this request. Both arrive on the main thread, never inside the request,
// and at most one of them per request. `where` names the place in the game that asked.
class AdsFacade {
public:
    virtual ~AdsFacade() = default;

    virtual void ShowRewardedVideo(std::function<void()> onComplete, std::function<void()> onFail,
                                   std::string_view where) = 0;
    virtual void ShowInterstitial() = 0;
    virtual void ShowBanner() = 0;
};

}  // namespace mf
