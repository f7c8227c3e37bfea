// The local ad network's ads in the window: the overlay over a paused game, its countdown
// and close button, and the mouse kept from the game while it is up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/window/ad_overlay.h"
#include "app/window/screenshot.h"
#include "board/level_control.h"
#include "feedback/noti_popup.h"
#include "tests/window/window_game.h"

namespace mf {
namespace {

using test::MouseButton;
using test::WindowGame;

class Heard final : public AdSdkListener {
public:
    std::vector<std::string> events;
    void OnSdkInitialized() override { events.push_back("initialized"); }
    void OnAdLoaded(std::string_view unit) override {
        events.push_back("loaded " + std::string(unit));
    }
    void OnAdLoadFailed(std::string_view unit, int) override {
        events.push_back("load failed " + std::string(unit));
    }
    void OnAdHidden(std::string_view unit) override {
        events.push_back("hidden " + std::string(unit));
    }
    void OnRewardReceived(std::string_view unit, std::string_view, int) override {
        events.push_back("reward " + std::string(unit));
    }
    bool Has(const std::string& event) const {
        return std::find(events.begin(), events.end(), event) != events.end();
    }
};

// Steps the window until the listener has heard the event: the worker answers on its own
// time, so it may land a frame or two after its due frame.
void StepUntilHeard(WindowHost& host, const Heard& heard, const std::string& event,
                    int most_frames) {
    for (int i = 0; i < most_frames && !heard.Has(event); ++i) host.StepFrame();
    ASSERT_TRUE(heard.Has(event)) << "never heard: " << event;
}

void Click(WindowHost& host, Vec2 at) {
    SDL_Event down = MouseButton(host, SDL_MOUSEBUTTONDOWN, at);
    SDL_Event up = MouseButton(host, SDL_MOUSEBUTTONUP, at);
    EXPECT_EQ(SDL_PushEvent(&down), 1) << SDL_GetError();
    EXPECT_EQ(SDL_PushEvent(&up), 1) << SDL_GetError();
    host.StepFrames(4);
}

// The game on a profile with coins to spend, its SDK started through the world's service.
struct AdWindow {
    AdWindow() {
        if (!game.ok()) return;
        // Past the tutorial, which holds the shop back on the first levels.
        EXPECT_EQ(game.Play("store int coin 1000\n"
                            "store int level_unlock 2\n"
                            "store string current_team {\"positions\":[{\"type\":0,"
                            "\"evolution\":0,\"index_pos\":2}]}\n"
                            "frames 3\n"),
                  0)
            << game.err();
        sdk = game.world().services().Find<AdSdk>();
        EXPECT_EQ(sdk, &game.host().ad_network()) << "the window provides its network";
        if (!sdk) return;
        sdk->SetListener(&heard);
        sdk->SetSdkKey("window-test-key");
        sdk->Initialize();
        StepUntilHeard(game.host(), heard, "initialized", 60);
    }
    ~AdWindow() {
        if (sdk) sdk->SetListener(nullptr);
    }
    // Loads until an ad fills (the window's network fills most loads, not all), then shows it.
    void ShowLoaded(AdKind kind, const std::string& unit) {
        for (int attempt = 0; attempt < 20 && !heard.Has("loaded " + unit); ++attempt) {
            heard.events.clear();
            if (kind == AdKind::Rewarded)
                sdk->LoadRewardedAd(unit);
            else
                sdk->LoadInterstitial(unit);
            for (int i = 0; i < 120 && heard.events.empty(); ++i) game.host().StepFrame();
        }
        ASSERT_TRUE(heard.Has("loaded " + unit));
        if (kind == AdKind::Rewarded)
            sdk->ShowRewardedAd(unit);
        else
            sdk->ShowInterstitial(unit);
        ASSERT_TRUE(game.host().ad_overlay().active());
    }
    int coins() { return game.store().GetInt("coin", 0); }

    WindowGame game;
    Heard heard;
    AdSdk* sdk = nullptr;
};

// A click on a shop button while a rewarded ad is up buys nothing, then or after the ad
// closes; the close button closes the ad early, and an ad closed early pays no reward.
// The same click with no ad up does buy, so the click itself is sound.
TEST(AdOverlay, SwallowsClicksAndItsCloseButtonClosesItWithoutAReward) {
    AdWindow w;
    ASSERT_TRUE(w.game.ok() && w.sdk);
    WindowHost& host = w.game.host();
    const Vec2 buy = test::ButtonCentre(w.game.host(), "buy_animal");
    const int before = w.coins();

    w.ShowLoaded(AdKind::Rewarded, "rv");
    Click(host, buy);
    EXPECT_TRUE(host.ad_overlay().active());
    Click(host, host.ad_overlay().close_button().center());
    EXPECT_FALSE(host.ad_overlay().active());
    host.StepFrames(4);
    EXPECT_EQ(w.coins(), before) << "the click under the ad reached the game";
    EXPECT_TRUE(w.heard.Has("hidden rv"));
    EXPECT_FALSE(w.heard.Has("reward rv")) << "closed early, yet rewarded";

    Click(host, buy);
    EXPECT_LT(w.coins(), before) << "the same click without an ad bought nothing";
}

// Watched until the countdown reaches 0, a rewarded ad pays its reward once, then is
// hidden; the game does not move meanwhile, and moves again once it is closed.
TEST(AdOverlay, ARewardedAdWatchedToTheEndPaysOnceWithTheGamePausedUnderIt) {
    AdWindow w;
    ASSERT_TRUE(w.game.ok() && w.sdk);
    WindowHost& host = w.game.host();
    w.ShowLoaded(AdKind::Rewarded, "rv");
    const int64_t frame = w.game.world().time().frame();
    const float seconds = host.ad_network().config().rewarded_seconds;
    const int frames = static_cast<int>(std::lround(seconds / WindowHost::kFrameSeconds));
    host.StepFrames(frames - 1);
    EXPECT_GT(host.ad_overlay().seconds_left(), 0);
    host.StepFrames(1);
    EXPECT_EQ(host.ad_overlay().seconds_left(), 0);
    EXPECT_EQ(w.game.world().time().frame(), frame) << "the game stepped under the ad";
    Click(host, host.ad_overlay().close_button().center());
    host.StepFrames(2);
    EXPECT_GT(w.game.world().time().frame(), frame);
    const std::vector<std::string> tail(w.heard.events.end() - 2, w.heard.events.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"reward rv", "hidden rv"}));
    EXPECT_EQ(std::count(w.heard.events.begin(), w.heard.events.end(), "reward rv"), 1);
}

// The music waits under the ad, as the game does, and goes on after it from where it was.
TEST(AdOverlay, TheMusicWaitsUnderTheAdAndPlaysOnAfterIt) {
    AdWindow w;
    ASSERT_TRUE(w.game.ok() && w.sdk);
    WindowHost& host = w.game.host();
    ASSERT_TRUE(host.mixer().audible()) << "ctest sets the dummy audio driver";
    ASSERT_TRUE(host.mixer().MusicPlaying()) << "a fresh profile has music on";
    w.ShowLoaded(AdKind::Rewarded, "rv");
    host.StepFrame();
    EXPECT_FALSE(host.mixer().MusicPlaying());
    EXPECT_TRUE(host.mixer().MusicLoaded());
    EXPECT_EQ(host.mixer().record().music().why(), "ad");
    Click(host, host.ad_overlay().close_button().center());
    ASSERT_FALSE(host.ad_overlay().active());
    EXPECT_TRUE(host.mixer().MusicPlaying());
    EXPECT_EQ(host.mixer().record().music().starts, 1) << "resumed, not started over";
}

// An interstitial cannot be closed until its countdown ends: its close button is not there
// and a click where it will be does nothing.
TEST(AdOverlay, AnInterstitialClosesOnlyAfterItsCountdown) {
    AdWindow w;
    ASSERT_TRUE(w.game.ok() && w.sdk);
    WindowHost& host = w.game.host();
    w.ShowLoaded(AdKind::Interstitial, "inter");
    const Vec2 close = host.ad_overlay().close_button().center();
    EXPECT_FALSE(host.ad_overlay().can_close());
    Click(host, close);
    EXPECT_TRUE(host.ad_overlay().active());
    const float seconds = host.ad_network().config().interstitial_close_seconds;
    host.StepFrames(static_cast<int>(std::lround(seconds / WindowHost::kFrameSeconds)));
    ASSERT_TRUE(host.ad_overlay().can_close());
    Click(host, close);
    EXPECT_FALSE(host.ad_overlay().active());
    EXPECT_TRUE(w.heard.Has("hidden inter"));
}

// The overlay is drawn over the game: the sky at the top corner turns dark, the close
// button is light, and a closed ad leaves the frame as it was.
TEST(AdOverlay, IsDrawnOverTheGameWithItsCloseButton) {
    AdWindow w;
    ASSERT_TRUE(w.game.ok() && w.sdk);
    WindowHost& host = w.game.host();
    auto brightness = [&host](Vec2 at) {
        RgbaImage image;
        std::string error;
        EXPECT_TRUE(host.Capture(image, error)) << error;
        // The image's rows run top-down; `at` is bottom-up.
        const int x = static_cast<int>(at.x);
        const int y = image.height - 1 - static_cast<int>(at.y);
        const std::size_t i = (static_cast<std::size_t>(y) * image.width + x) * 4;
        return (image.rgba[i] + image.rgba[i + 1] + image.rgba[i + 2]) / 3;
    };
    const Vec2 screen = host.drawable_size();
    const Vec2 corner{4, screen.y - 4};
    const int sky = brightness(corner);
    w.ShowLoaded(AdKind::Rewarded, "rv");
    host.StepFrames(1);
    EXPECT_LT(brightness(corner), 40) << "sky was " << sky;
    EXPECT_GT(brightness(host.ad_overlay().close_button().center() + Vec2{0, -4}), 200);
    Click(host, host.ad_overlay().close_button().center());
    EXPECT_EQ(brightness(corner), sky);
}

// Each press belongs to whoever had the screen when it began: one the game had goes to
// the game to its release, also across an ad opening; one made on the ad never reaches the
// game, also when the ad closes before it lifts.
TEST(AdOverlay, APressBelongsToWhoeverHadTheScreenWhenItBegan) {
    struct Sink final : PointerSink {
        std::vector<std::string> seen;
        void PointerDown(Vec2) override { seen.push_back("down"); }
        void PointerMove(Vec2) override { seen.push_back("move"); }
        void PointerUp(Vec2) override { seen.push_back("up"); }
    } game;
    AdOverlay overlay(game);
    overlay.set_screen({540, 960});
    const Vec2 close = overlay.close_button().center();
    bool closed = false;

    overlay.PointerDown({100, 100});
    ASSERT_TRUE(overlay.Present(AdKind::Rewarded, 5, [&](bool) { closed = true; }));
    EXPECT_FALSE(overlay.Present(AdKind::Rewarded, 5, [](bool) {})) << "one ad at a time";
    overlay.PointerMove({110, 100});
    overlay.PointerUp({110, 100});
    EXPECT_EQ(game.seen, (std::vector<std::string>{"down", "move", "up"}));

    overlay.PointerMove({200, 200});
    overlay.PointerDown(close);
    overlay.PointerUp(close);
    EXPECT_TRUE(closed);
    EXPECT_FALSE(overlay.active());
    EXPECT_TRUE(overlay.layer().empty());
    EXPECT_EQ(game.seen.size(), 3u) << "the ad's presses reached the game";

    ASSERT_TRUE(overlay.Present(AdKind::Rewarded, 5, [&](bool) {}));
    overlay.PointerDown({300, 300});
    overlay.Close();
    overlay.PointerMove({310, 300});
    overlay.PointerUp({310, 300});
    EXPECT_EQ(game.seen.size(), 3u) << "a press begun on the ad ended in the game";
    overlay.PointerMove({320, 300});
    EXPECT_EQ(game.seen.back(), "move") << "with the ad gone the pointer is the game's again";
}

// The countdown reads in whole seconds, and a rewarded ad says what closing it early costs.
TEST(AdOverlay, TheCountdownSaysWhatIsLeft) {
    struct Case {
        AdKind kind;
        float seconds;
        float elapsed;
        std::string countdown;
        bool closable;
    };
    const Case cases[] = {
        {AdKind::Rewarded, 5, 0, "Reward in 5", true},
        {AdKind::Rewarded, 5, 4.01f, "Reward in 1", true},
        {AdKind::Rewarded, 5, 5, "Reward earned", true},
        {AdKind::Interstitial, 2, 0.5f, "Close in 2", false},
        {AdKind::Interstitial, 2, 2, "", true},
    };
    for (const Case& c : cases) {
        struct : PointerSink {
            void PointerDown(Vec2) override {}
            void PointerMove(Vec2) override {}
            void PointerUp(Vec2) override {}
        } game;
        AdOverlay overlay(game);
        ASSERT_TRUE(overlay.Present(c.kind, c.seconds, [](bool) {}));
        overlay.Advance(c.elapsed);
        std::vector<std::string> texts;
        for (const ScreenLayer::Line& line : overlay.layer().lines) texts.push_back(line.text);
        EXPECT_NE(std::find(texts.begin(), texts.end(), "AD"), texts.end());
        if (!c.countdown.empty()) {
            EXPECT_NE(std::find(texts.begin(), texts.end(), c.countdown), texts.end())
                << c.countdown;
        }
        const bool hint =
            std::find(texts.begin(), texts.end(), "Closing now gives no reward") != texts.end();
        EXPECT_EQ(hint, c.kind == AdKind::Rewarded && c.elapsed < c.seconds) << c.countdown;
        EXPECT_EQ(overlay.can_close(), c.closable) << c.countdown;
        EXPECT_EQ(std::find(texts.begin(), texts.end(), "X") != texts.end(), c.closable);
    }
}

// The whole path in free play: the shop's video offer asks the game's ads facade, whose
// mediation shows the local network's video in the overlay; closing it early pays nothing and
// says "Try again", watching it to the end gives the unit.
TEST(AdOverlay, AVideoOfferPaysItsUnitOnlyWhenWatchedToTheEnd) {
    WindowGame game;
    ASSERT_TRUE(game.ok());
    ASSERT_EQ(game.Play("store int coin 1000\n"
                        "store int level_unlock 2\n"
                        "store string current_team {\"positions\":[{\"type\":0,"
                        "\"evolution\":0,\"index_pos\":2}]}\n"
                        "frames 3\n"),
              0)
        << game.err();
    WindowHost& host = game.host();
    const auto allies = [&game] {
        const LevelControl* level = LevelControl::instance.get();
        return level ? level->allies.size() : 0u;
    };
    const auto offer = [&] {
        // Time for the network to start and fill a video (a load that finds none is retried
        // after 2 s, then 4 s, ...).
        host.StepFrames(60 * 6);
        Click(host, test::ButtonCentre(host, "buy_animal_ads"));
        ASSERT_TRUE(host.ad_overlay().active()) << "the offer showed no video";
    };
    const std::size_t before = allies();

    offer();
    Click(host, host.ad_overlay().close_button().center());  // closed early
    host.StepFrames(4);
    EXPECT_FALSE(host.ad_overlay().active());
    EXPECT_EQ(allies(), before);
    const NotiPopup* toast = LevelControl::instance->noti_popup.get();
    ASSERT_NE(toast, nullptr);
    EXPECT_EQ(toast->txtNoti->text, "Try again");

    offer();
    const float seconds = host.ad_network().config().rewarded_seconds;
    host.StepFrames(static_cast<int>(std::lround(seconds / WindowHost::kFrameSeconds)) + 2);
    Click(host, host.ad_overlay().close_button().center());
    host.StepFrames(4);
    EXPECT_EQ(allies(), before + 1);
}

}  // namespace
}  // namespace mf
