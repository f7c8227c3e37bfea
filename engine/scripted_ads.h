#pragma once

#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads.h"
#include "platform/main_thread_queue.h"

namespace mf {

// The ads facade of the headless host: every request is recorded, and answered with the next
// scripted outcome at the start of the next frame, as an SDK callback would be. With nothing
// scripted a rewarded video fails (or completes, where the host says so) and an interstitial
// shows nothing.
class ScriptedAds final : public AdsFacade {
public:
    enum class Kind { Rewarded, Interstitial, Banner };

    struct Request {
        Kind kind = Kind::Rewarded;
        std::string where;      // the placement of a rewarded request; empty otherwise
        bool answered = false;  // rewarded: completed; interstitial: shown
    };

    explicit ScriptedAds(MainThreadQueue& queue) : queue_(queue) {}

    void ShowRewardedVideo(std::function<void()> onComplete, std::function<void()> onFail,
                           std::string_view where) override;
    void ShowInterstitial() override;
    void ShowBanner() override;

    // The outcome of the next rewarded request: true completes it, false fails it.
    void ScriptRewarded(bool complete) { rewarded_.push_back(complete); }
    // Whether the next interstitial request shows one.
    void ScriptInterstitial(bool shown) { interstitial_.push_back(shown); }
    // The outcome of a rewarded request when nothing is scripted: the window has no ad to
    // show, so a player there gets the reward at once instead of a failure every time.
    void set_unscripted_rewarded(bool complete) { unscripted_rewarded_ = complete; }

    const std::vector<Request>& requests() const { return requests_; }
    // The requests since the last call, for reports that show what happened in between.
    std::vector<Request> TakeRequests();

private:
    static bool Next(std::deque<bool>& script, bool unscripted);

    MainThreadQueue& queue_;
    std::deque<bool> rewarded_;
    std::deque<bool> interstitial_;
    std::vector<Request> requests_;
    std::size_t taken_ = 0;
    bool unscripted_rewarded_ = false;
};

}  // namespace mf
