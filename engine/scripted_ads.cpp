/*
 * Answers ad requests straight from scripted outcomes, with no loading step: each request is
 * logged with its result, and a rewarded one also posts one of its two callbacks to the queue.
 */
#include "engine/scripted_ads.h"

#include <utility>

namespace mf {

bool ScriptedAds::Next(std::deque<bool>& script, bool unscripted) {
    if (script.empty()) return unscripted;
    bool outcome = script.front();
    script.pop_front();
    return outcome;
}

void ScriptedAds::ShowRewardedVideo(std::function<void()> onComplete, std::function<void()> onFail,
                                    std::string_view where) {
    bool complete = Next(rewarded_, unscripted_rewarded_);
    requests_.push_back({Kind::Rewarded, std::string(where), complete});
    // The outcome is fixed now but the callback runs later, from the queue; an empty callback is
    // not posted.
    std::function<void()> answer = complete ? std::move(onComplete) : std::move(onFail);
    if (answer) queue_.Post(std::move(answer));
}

void ScriptedAds::ShowInterstitial() {
    requests_.push_back({Kind::Interstitial, {}, Next(interstitial_, false)});
}

void ScriptedAds::ShowBanner() {
    requests_.push_back({Kind::Banner, {}, true});
}

std::vector<ScriptedAds::Request> ScriptedAds::TakeRequests() {
    std::vector<Request> since(requests_.begin() + static_cast<std::ptrdiff_t>(taken_),
                               requests_.end());
    // Moves the mark to the end, so the next call starts after these.
    taken_ = requests_.size();
    return since;
}

}  // namespace mf
