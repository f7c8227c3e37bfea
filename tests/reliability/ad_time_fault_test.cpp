// Ads and the clock misbehaving in play, on the real game scene through the scenario runner:
// an ad network that reports a finished video twice, answers late (after its screen closed or
// its scene was reloaded) or loses the network mid-video, and a local clock that jumps back
// and forward across days. Nothing is paid twice, nothing is lost, nothing crashes.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/doubles/scripted_ad_sdk.h"
#include "engine/memory_store.h"
#include "platform/ad_sdk.h"
#include "scene/game_scene.h"
#include "tests/board/headless_game.h"
#include "tests/support/fresh_process.h"
#include "tools/scenario/scenario_runner.h"

namespace mf {
namespace {

using Json = nlohmann::json;

// The scripted SDK behind a network that misbehaves in one of these ways.
enum class Fault {
    None,
    Twice,        // every reward and every close is reported two times
    Held,         // rewards and closes wait until the test lets them go
    NetworkDrop,  // a video answered while the device has no network fails to display
};

class UnrulySdk final : public AdSdk, public AdSdkListener {
public:
    explicit UnrulySdk(Fault fault) : fault_(fault) {}
    // The scripted SDK it wraps and the device whose network it watches, before the first frame.
    void Attach(ScriptedAdSdk& inner, const ScriptedDevice& device) {
        inner_ = &inner;
        device_ = &device;
    }

    // Delivers what was held, now, to the listener of now, as a late SDK does.
    void Release() {
        std::vector<std::function<void(AdSdkListener&)>> held;
        held.swap(held_);
        for (auto& event : held)
            if (listener_ != nullptr) event(*listener_);
    }
    std::size_t held() const { return held_.size(); }

    // --- AdSdk: the scripted SDK does the work, and answers through this object.
    // Cleared, it drops what the scripted SDK still reports: that SDK may be gone by then.
    void SetListener(AdSdkListener* listener) override {
        listener_ = listener;
        if (listener != nullptr) inner_->SetListener(this);
    }
    void SetSdkKey(std::string_view key) override { inner_->SetSdkKey(key); }
    void Initialize() override { inner_->Initialize(); }
    void CreateBanner(std::string_view id) override { inner_->CreateBanner(id); }
    void SetBannerBackgroundColor(std::string_view id, Color color) override {
        inner_->SetBannerBackgroundColor(id, color);
    }
    void ShowBanner(std::string_view id) override { inner_->ShowBanner(id); }
    void HideBanner(std::string_view id) override { inner_->HideBanner(id); }
    void LoadInterstitial(std::string_view id) override { inner_->LoadInterstitial(id); }
    bool IsInterstitialReady(std::string_view id) const override {
        return inner_->IsInterstitialReady(id);
    }
    void ShowInterstitial(std::string_view id) override { inner_->ShowInterstitial(id); }
    void LoadRewardedAd(std::string_view id) override { inner_->LoadRewardedAd(id); }
    bool IsRewardedAdReady(std::string_view id) const override {
        return inner_->IsRewardedAdReady(id);
    }
    void ShowRewardedAd(std::string_view id) override { inner_->ShowRewardedAd(id); }

    // --- AdSdkListener: what the scripted SDK reports, passed on as the fault has it.
    void OnSdkInitialized() override {
        if (listener_ != nullptr) listener_->OnSdkInitialized();
    }
    void OnAdLoaded(std::string_view id) override {
        if (listener_ != nullptr) listener_->OnAdLoaded(id);
    }
    void OnAdLoadFailed(std::string_view id, int code) override {
        if (listener_ != nullptr) listener_->OnAdLoadFailed(id, code);
    }
    void OnAdDisplayFailed(std::string_view id, int code) override {
        if (listener_ != nullptr) listener_->OnAdDisplayFailed(id, code);
    }
    void OnAdHidden(std::string_view id) override {
        if (listener_ == nullptr) return;
        if (fault_ == Fault::NetworkDrop && !device_->network_reachable()) {
            listener_->OnAdDisplayFailed(id, -1009);
            return;
        }
        Pass([id = std::string(id)](AdSdkListener& l) { l.OnAdHidden(id); });
    }
    void OnRewardReceived(std::string_view id, std::string_view label, int amount) override {
        if (fault_ == Fault::NetworkDrop && !device_->network_reachable()) return;
        Pass([id = std::string(id), label = std::string(label), amount](AdSdkListener& l) {
            l.OnRewardReceived(id, label, amount);
        });
    }
    void OnBannerLoaded(std::string_view id) override {
        if (listener_ != nullptr) listener_->OnBannerLoaded(id);
    }
    void OnBannerLoadFailed(std::string_view id, int code) override {
        if (listener_ != nullptr) listener_->OnBannerLoadFailed(id, code);
    }
    void OnRevenuePaid(const AdImpression& impression) override {
        if (listener_ != nullptr) listener_->OnRevenuePaid(impression);
    }

private:
    void Pass(std::function<void(AdSdkListener&)> event) {
        if (listener_ == nullptr) return;
        if (fault_ == Fault::Held) {
            held_.push_back(std::move(event));
            return;
        }
        event(*listener_);
        if (fault_ == Fault::Twice) event(*listener_);
    }

    ScriptedAdSdk* inner_ = nullptr;
    const ScriptedDevice* device_ = nullptr;
    Fault fault_;
    AdSdkListener* listener_ = nullptr;
    std::vector<std::function<void(AdSdkListener&)>> held_;
};

// One launch of the game on a profile that outlives it, its SDK behind the fault.
struct Launch {
    // `no_video`: every video load fails, so a loaded interstitial stands in for the video.
    Launch(KeyValueStore& store, Fault fault, bool no_video = false) : store(store), sdk(fault) {
        RegisterScenes(scenes);
        sdk.Attach(host.ads(), host.device());
        if (no_video) host.ads().ScriptLoadFailures(AdRequestKind::Rewarded, 1000);
        host.world().services().Provide<KeyValueStore>(&store);
        host.world().services().Provide<SceneContent>(&test::ShippedContent());
        host.world().services().Provide<AdSdk>(&sdk);
    }
    // The last dump of the script; a bad line fails the test.
    Json Play(const std::string& script) {
        out.str("");
        std::ostringstream err;
        std::istringstream in(script);
        EXPECT_EQ(runner.Run(in, "play.txt", err), 0) << err.str() << "in:\n" << script;
        std::istringstream lines(out.str());
        Json last;
        for (std::string line; std::getline(lines, line);) last = Json::parse(line);
        return last;
    }
    void Reload() { host.world().LoadScene(kGameSceneIndex); }

    KeyValueStore& store;
    UnrulySdk sdk;  // outlives the host, whose game clears its listener at the end
    SceneRegistry scenes;
    HeadlessHost host{scenes, HeadlessOptions{.seed = 7}};
    std::ostringstream out;
    ScenarioRunner runner{host, store, out};
};

// A rewarded offer of the game, played to the point where its video is asked for.
struct Offer {
    const char* name;
    std::string before;  // the profile and play up to the offer
    std::string ask;     // the line whose frame asks for the video
    std::string settle;  // what brings the reward into the profile, once the video has paid
    std::string close;   // what the player does next without waiting for the video
    // Whether a video answered after `close` still pays: its screen is still there and has
    // not paid otherwise.
    bool pays_after_close;
};

const std::string kOneAnimal =
    R"(store string current_team {"positions":[{"type":0,"evolution":0,"index_pos":2}]})"
    "\n";
const std::string kStrongAnimal =
    R"(store string current_team {"positions":[{"type":0,"evolution":6,"index_pos":2}]})"
    "\n";

std::vector<Offer> Offers() {
    return {
        {"the shop's free unit",
         "store int level_unlock 6\nstore int coin 300\n" + kOneAnimal + "frames 3\n",
         "click buy_animal_ads\n", "frames 3\n", "click btn_start\nseconds 1\n", true},
        {"the daily reward doubled",
         "store int level_unlock 2\nstore int login_day 1\nstore int day_count_from_install 2\n"
         "store int day_claimed 2\nstore int coin 10\n" +
             kOneAnimal + "clock 2026-01-02T10:00:00Z\nseconds 1.2\n",
         "click btn_claimx2\n", "seconds 0.5\n", "click btn_claim\nseconds 0.5\n", false},
        {"the bonus after a win",
         "store int level_unlock 6\nstore int coin 0\n" + kStrongAnimal +
             "frames 3\nclick btn_start\nuntil win max 60\nuntil screen WinPopup max 10\n"
             "seconds 3\nclick btn_rate_close\nframes 3\n",
         "click btn_bonus_coin\n", "frames 2\n", "click btn_next\nseconds 1\nframes 3\n", false},
    };
}

// What the player holds: coins, units and the counters of what was bought and claimed.
Json Holdings(const Json& profile) {
    auto value = [&](const char* key) { return profile.value(key, Json()); };
    const Json team = Json::parse(profile.value("current_team", std::string("{}")), nullptr, false);
    return Json{{"coin", value("coin")},
                {"units", team.is_object() ? team.value("positions", Json::array()).size() : 0},
                {"animal_spawn_count", value("animal_spawn_count")},
                {"human_spawn_count", value("human_spawn_count")},
                {"day_claimed", value("day_claimed")},
                {"level_unlock", value("level_unlock")}};
}

// The profile a play leaves, with a well-behaved network.
Json ProfileAfter(const std::string& script, bool no_video = false) {
    test::FreshProcess();
    MemoryStore store;
    Json profile;
    {
        Launch launch(store, Fault::None, no_video);
        profile = launch.Play(script + "dump\n")["profile"];
    }
    test::FreshProcess();
    return profile;
}

// A video reported as finished twice pays as one reported once, and so does the interstitial
// that stands in when no video is loaded, its close reported twice.
TEST(AdFaults, AVideoReportedFinishedTwicePaysOnce) {
    struct Kind {
        const char* what;
        bool no_video;
        const char* outcome;
    };
    for (const Kind kind : {Kind{"a video", false, "ad rewarded complete\n"},
                            Kind{"a stand-in interstitial", true, "ad interstitial shown\n"}}) {
        for (const Offer& offer : Offers()) {
            SCOPED_TRACE(std::string(offer.name) + ", " + kind.what);
            const std::string play = offer.before + kind.outcome + offer.ask + offer.settle;
            const Json once = ProfileAfter(play, kind.no_video);
            ASSERT_NE(Holdings(once), Holdings(ProfileAfter(offer.before + offer.settle)))
                << "the video pays nothing to compare";
            test::FreshProcess();
            MemoryStore store;
            {
                Launch launch(store, Fault::Twice, kind.no_video);
                EXPECT_EQ(launch.Play(play + "dump\n")["profile"], once);
            }
            test::FreshProcess();
        }
    }
}

// A video answered late, after the player moved on or after its scene was reloaded, pays at
// most once: as if in time while its screen is still there and has not paid otherwise, else
// nothing.
TEST(AdFaults, AVideoAnsweredLatePaysAtMostOnce) {
    struct When {
        const char* what;
        bool reload;  // the scene reloaded by the game before the answer, else the player's move
    };
    for (const Offer& offer : Offers()) {
        for (const When when :
             {When{"after the player's move", false}, When{"after a scene reload", true}}) {
            SCOPED_TRACE(std::string(offer.name) + ", " + when.what);
            const std::string moved_on = when.reload ? "" : offer.close;
            const bool pays = !when.reload && offer.pays_after_close;
            const Json expected = Holdings(ProfileAfter(
                pays ? offer.before + "ad rewarded complete\n" + offer.ask + offer.settle
                     : offer.before + "ad rewarded fail\n" + offer.ask + "frames 1\n" + moved_on));
            test::FreshProcess();
            MemoryStore store;
            {
                Launch launch(store, Fault::Held);
                launch.Play(offer.before + "ad rewarded complete\n" + offer.ask + "frames 1\n" +
                            moved_on);
                ASSERT_GT(launch.sdk.held(), 0u) << "the video's answer was not held";
                if (when.reload) {
                    launch.Reload();
                    launch.Play("frames 3\n");
                }
                launch.sdk.Release();
                const Json paid = Holdings(launch.Play("frames 3\ndump\n")["profile"]);
                EXPECT_EQ(paid["coin"], expected["coin"]);
                EXPECT_EQ(paid["units"], expected["units"]);
                EXPECT_EQ(paid["day_claimed"], expected["day_claimed"]);
            }
            test::FreshProcess();
        }
    }
}

// The network lost while the video plays: it fails to display and nothing is paid; once the
// network is back the same offer's next video pays once, as after a video that failed.
TEST(AdFaults, ANetworkLostDuringAVideoPaysNothingAndTheNextVideoPays) {
    for (const Offer& offer : Offers()) {
        SCOPED_TRACE(offer.name);
        const std::string first = offer.ask + "frames 3\n";
        const std::string second = "frames 2\nad rewarded complete\n" + offer.ask + offer.settle;
        const Json unpaid = Holdings(ProfileAfter(offer.before + "ad rewarded fail\n" + first));
        // Frame for frame the same play, the first video answered as failed.
        const Json paid =
            Holdings(ProfileAfter(offer.before + "ad rewarded fail\n" + first + second));
        ASSERT_NE(paid, unpaid);
        test::FreshProcess();
        MemoryStore store;
        {
            Launch launch(store, Fault::NetworkDrop);
            launch.Play(offer.before);
            const Json dropped =
                launch.Play("ad rewarded complete\n" + offer.ask + "network off\nframes 3\ndump\n");
            EXPECT_EQ(Holdings(dropped["profile"]), unpaid) << "a video that failed paid";
            const Json again = launch.Play("network on\n" + second + "dump\n");
            EXPECT_EQ(Holdings(again["profile"]), paid);
        }
        test::FreshProcess();
    }
}

bool Open(const Json& dump, const std::string& screen) {
    for (const Json& name : dump["ui"]["popups"])
        if (name == screen) return true;
    return false;
}

// The local clock set back and forward across days, between launches and while the game runs.
// A day is new when its day of the month differs from the last counted one, whichever way the
// clock went; each counted day is paid once, however often its screen opens or is pressed.
TEST(ClockJumps, EachCountedDayOfTheDailyRewardIsPaidOnce) {
    struct Step {
        const char* what;
        bool new_launch;  // a new process; else the scene reloads in the same one
        const char* clock;
        int opens;  // the day count the screen opens with; 0: it stays closed
        bool claim;
        int32_t coin;  // after the step
    };
    // Rewards by day count: 3 pays 7000, 4 pays 5000, 5 pays 6000.
    const Step steps[] = {
        {"the next day", true, "2026-01-02T10:00:00Z", 3, true, 10 + 7000},
        {"later that day", true, "2026-01-02T23:00:00Z", 0, false, 7010},
        {"back to the day before", true, "2026-01-01T10:00:00Z", 4, true, 7010 + 5000},
        {"that day again, pressed twice", true, "2026-01-01T12:00:00Z", 0, true, 12010},
        {"a week on, not claimed", true, "2026-01-09T10:00:00Z", 5, false, 12010},
        {"the same day, in the same process", false, "2026-01-09T11:00:00Z", 5, true, 12010 + 6000},
        {"a month back, the same day of the month", true, "2025-12-09T10:00:00Z", 0, false, 18010},
        {"an hour back across midnight, in the same process", false, "2025-12-08T23:30:00Z", 6,
         true, 18010 + 7000},
    };
    test::FreshProcess();
    MemoryStore store;
    store.SetInt("level_unlock", 2);
    store.SetInt("login_day", 1);
    store.SetInt("day_count_from_install", 2);
    store.SetInt("day_claimed", 2);
    store.SetInt("coin", 10);
    store.SetString("current_team", R"({"positions":[{"type":0,"evolution":0,"index_pos":2}]})");
    std::unique_ptr<Launch> launch;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.new_launch || !launch) {
            launch.reset();
            test::FreshProcess();
            launch = std::make_unique<Launch>(store, Fault::None);
            launch->Play(std::string("clock ") + step.clock + "\nframes 1\n");
        } else {
            launch->Play(std::string("clock ") + step.clock + "\n");
            launch->Reload();
        }
        const Json shown = launch->Play("seconds 1.2\ndump\n");
        EXPECT_EQ(Open(shown, "DailyReward"), step.opens > 0);
        if (step.opens > 0) {
            EXPECT_EQ(shown["profile"]["day_count_from_install"], step.opens);
        }
        if (step.claim && step.opens > 0)
            launch->Play("click btn_claim\nclick btn_claim\nseconds 0.5\n");
        const Json after = launch->Play("frames 2\ndump\n");
        EXPECT_EQ(after["profile"]["coin"], step.coin);
        EXPECT_FALSE(step.claim && Open(after, "DailyReward")) << "a claimed day stays open";
    }
    launch.reset();
    test::FreshProcess();
}

// The rating prompt shows once a process, from the fourth level on, wherever the clock moves;
// a new process shows it again until the player rates.
TEST(ClockJumps, TheRatingPromptShowsOnceAProcessWhateverTheClock) {
    struct Win {
        const char* clock;
        bool new_launch;
        bool rating;
    };
    const Win wins[] = {
        {"2026-03-10T10:00:00Z", true, true},
        {"2026-03-11T10:00:00Z", false, false},  // the next day
        {"2026-03-09T10:00:00Z", false, false},  // two days back
        {"2026-03-09T10:00:00Z", true, true},    // a new process
    };
    test::FreshProcess();
    MemoryStore store;
    store.SetInt("level_unlock", 6);
    std::unique_ptr<Launch> launch;
    for (const Win& win : wins) {
        SCOPED_TRACE(std::string(win.clock) + (win.new_launch ? ", a new process" : ""));
        store.SetString("current_team",
                        R"({"positions":[{"type":0,"evolution":8,"index_pos":2}]})");
        if (win.new_launch || !launch) {
            launch.reset();
            test::FreshProcess();
            launch = std::make_unique<Launch>(store, Fault::None);
        } else {
            launch->Reload();
        }
        const Json ended = launch->Play(std::string("clock ") + win.clock +
                                        "\nframes 3\nclick btn_start\nuntil win max 90\n"
                                        "until screen WinPopup max 10\nseconds 3\ndump\n");
        EXPECT_EQ(Open(ended, "RatingPopup"), win.rating);
        if (Open(ended, "RatingPopup")) launch->Play("click btn_rate_close\nframes 3\n");
        launch->Play("click btn_next\nseconds 1\nframes 3\n");
    }
    launch.reset();
    test::FreshProcess();
}

}  // namespace
}  // namespace mf
