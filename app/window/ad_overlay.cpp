/*
 * Shows a timed full-screen ad and a banner strip over the game, and decides who receives each
 * pointer press. Every visible change, be it a new size, banner, ad, countdown second or a close,
 * rebuilds the whole layer of blocks and text lines from the current state. A press gets its owner
 * at PointerDown and keeps it until PointerUp, whatever opens or closes in between. Coordinates
 * are pixels with y running up from the bottom of the screen.
 */
#include "app/window/ad_overlay.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/format.h"

namespace mf {
namespace {

constexpr Color kBackdrop{0.04f, 0.05f, 0.08f, 0.94f};
constexpr Color kPanel{0.14f, 0.16f, 0.22f, 1};
constexpr Color kBadge{0.98f, 0.80f, 0.18f, 1};
constexpr Color kBadgeText{0.10f, 0.08f, 0.02f, 1};
constexpr Color kTitle{1, 1, 1, 1};
constexpr Color kCountdown{0.85f, 0.88f, 0.95f, 1};
constexpr Color kHint{0.62f, 0.66f, 0.74f, 1};
constexpr Color kCloseButton{0.92f, 0.93f, 0.96f, 1};
constexpr Color kCloseGlyph{0.10f, 0.11f, 0.14f, 1};

// The banner: the strip's base where the game's background leaves it see-through, and a
// light ad in its middle, as the network's test banners look.
constexpr Color kBannerBase{0.06f, 0.07f, 0.10f, 1};
constexpr Color kBannerAd{0.96f, 0.97f, 0.99f, 1};
constexpr Color kBannerText{0.16f, 0.18f, 0.24f, 1};
constexpr Color kBannerHint{0.45f, 0.48f, 0.55f, 1};
constexpr float kBannerAspect = 320.0f / 50.0f;

Rect Box(float x0, float y0, float x1, float y1) {
    return Rect{{x0, y0}, {x1, y1}};
}

}  // namespace

// Written as a negated test so that NaN is refused along with sizes below one pixel; the last good
// size then stays in use.
void AdOverlay::set_screen(Vec2 pixels) {
    if (!(pixels.x >= 1 && pixels.y >= 1) || pixels == screen_) return;
    screen_ = pixels;
    Rebuild();
}

// A 540 by 960 screen gives 540 * 50 / 360 = 75, well under the cap of 240. At 1000 by 400 the
// width asks for about 139 and the cap holds it to 100.
float AdOverlay::BannerHeightFor(Vec2 screen) {
    if (!(screen.x >= 1 && screen.y >= 1)) return 0;
    // A landscape window would give a banner as tall as a phone's: a quarter of the height
    // at most, so the game keeps most of a short window.
    return std::round(std::min(screen.x * 50.0f / 360.0f, screen.y * 0.25f));
}

void AdOverlay::set_banner(float height, Color background) {
    // Negative and NaN heights become 0, which means no banner. Clamping before the comparison
    // below keeps a repeated, too tall request from rebuilding each time.
    height = height > 0 ? std::min(height, screen_.y) : 0;
    if (height == banner_height_ && background == banner_background_) return;
    banner_height_ = height;
    banner_background_ = background;
    Rebuild();
}

bool AdOverlay::Present(AdKind kind, float seconds, Closed on_closed) {
    // One ad at a time: a refused call leaves the running ad untouched, and its own callback is
    // not kept or called.
    if (active_) return false;
    active_ = true;
    kind_ = kind;
    seconds_ = std::max(0.0f, seconds);
    elapsed_ = 0;
    on_closed_ = std::move(on_closed);
    Rebuild();
    return true;
}

void AdOverlay::Advance(float seconds) {
    if (!active_ || !(seconds > 0)) return;
    // Capping at the full length lets seconds_left reach exactly 0, which an interstitial needs
    // before it can close.
    elapsed_ = std::min(elapsed_ + seconds, seconds_);
    // With 5 seconds in all, 0.3 elapsed still rounds up to 5 and nothing is rebuilt; at 1.0 the
    // number becomes 4. The change from 1 to 0 falls at the moment an interstitial becomes
    // closable, so that rebuild also adds its close button.
    if (static_cast<int>(std::ceil(seconds_left())) != shown_seconds_) Rebuild();
}

float AdOverlay::seconds_left() const {
    return std::max(0.0f, seconds_ - elapsed_);
}

bool AdOverlay::can_close() const {
    // A rewarded ad can be left at any time, at the cost of its reward.
    return active_ && (kind_ == AdKind::Rewarded || seconds_left() <= 0);
}

void AdOverlay::Close() {
    if (!can_close()) return;
    // Read before the callback runs, because an ad presented from there replaces the timing
    // fields.
    const bool watched_to_end = seconds_left() <= 0;
    active_ = false;
    shown_seconds_ = -1;
    Rebuild();
    // Moved out first: the call may present the next ad at once.
    Closed call = std::move(on_closed_);
    // Cleared before the call, not after it, or the callback of an ad presented inside the call
    // would be lost.
    on_closed_ = nullptr;
    if (call) call(watched_to_end);
}

Rect AdOverlay::close_button() const {
    // At 540 by 960 the side is 59.4 and the margin about 20.8. The clamp keeps the button big
    // enough to hit on a small screen: a short side of 200 would give 22 and gets 28.
    const float side = std::clamp(std::min(screen_.x, screen_.y) * 0.11f, 28.0f, 160.0f);
    const float margin = side * 0.35f;
    return Box(screen_.x - margin - side, screen_.y - margin - side, screen_.x - margin,
               screen_.y - margin);
}

std::string AdOverlay::Countdown() const {
    // Rounds up, so 0.2 seconds left still reads 1, and 0 appears only when the time is truly
    // over.
    const int left = static_cast<int>(std::ceil(seconds_left()));
    if (kind_ == AdKind::Rewarded)
        return left > 0 ? Format("Reward in {}", left) : std::string("Reward earned");
    return left > 0 ? Format("Close in {}", left) : std::string();
}

void AdOverlay::AddBanner() {
    const float w = screen_.x, h = banner_height_;
    layer_.blocks.push_back({Box(0, 0, w, h), 0, kBannerBase});
    if (banner_background_.a > 0) layer_.blocks.push_back({Box(0, 0, w, h), 0, banner_background_});
    // On a strip 540 wide and 75 high the ad is 75 * 6.4 = 480 wide, centred from x 30 to 510. A
    // strip too narrow for that shape is filled from edge to edge.
    const float ad_w = std::min(w, h * kBannerAspect);
    const float unit = h / 50;
    const Rect ad = Box((w - ad_w) / 2, 0, (w + ad_w) / 2, h);
    layer_.blocks.push_back({ad, 0, kBannerAd});
    const Rect badge = Box(ad.min.x + 4 * unit, h - 16 * unit, ad.min.x + 24 * unit, h - 4 * unit);
    layer_.blocks.push_back({badge, 2 * unit, kBadge});
    layer_.lines.push_back({"AD", badge, 9 * unit, TextAlign::Center, kBadgeText});
    layer_.lines.push_back({"Local ad network", Box(ad.min.x, 22 * unit, ad.max.x, 42 * unit),
                            17 * unit, TextAlign::Center, kBannerText});
    layer_.lines.push_back({"Test banner", Box(ad.min.x, 6 * unit, ad.max.x, 20 * unit), 12 * unit,
                            TextAlign::Center, kBannerHint});
}

// The banner goes in before the ad's backdrop, so the ad covers it. Recording shown_seconds_ here
// gives Advance the number that the layer really holds.
void AdOverlay::Rebuild() {
    layer_.Clear();
    if (banner_height_ > 0) AddBanner();
    if (!active_) return;
    shown_seconds_ = static_cast<int>(std::ceil(seconds_left()));
    const float w = screen_.x, h = screen_.y;
    // Sizes are laid out for 540 by 960 and scaled by the tighter direction: 1080 by 1920 gives 2,
    // while 1920 by 1080 gives 1.125, which limits the panel to 702 pixels across.
    const float unit = std::min(w / 540.0f, h / 960.0f);
    layer_.blocks.push_back({Box(0, 0, w, h), 0, kBackdrop});
    const float panel_w = std::min(w * 0.86f, 520 * unit * 1.2f);
    const float panel_h = 300 * unit;
    const Rect panel =
        Box((w - panel_w) / 2, (h - panel_h) / 2, (w + panel_w) / 2, (h + panel_h) / 2);
    layer_.blocks.push_back({panel, 18 * unit, kPanel});
    const Rect badge = Box(panel.min.x + 20 * unit, panel.max.y - 64 * unit,
                           panel.min.x + 100 * unit, panel.max.y - 20 * unit);
    layer_.blocks.push_back({badge, 8 * unit, kBadge});
    layer_.lines.push_back({"AD", badge, 30 * unit, TextAlign::Center, kBadgeText});
    const std::string title = kind_ == AdKind::Rewarded ? "Rewarded video" : "Interstitial";
    layer_.lines.push_back(
        {title, Box(panel.min.x, panel.max.y - 150 * unit, panel.max.x, panel.max.y - 90 * unit),
         48 * unit, TextAlign::Center, kTitle});
    layer_.lines.push_back(
        {Countdown(),
         Box(panel.min.x, panel.min.y + 80 * unit, panel.max.x, panel.min.y + 130 * unit),
         40 * unit, TextAlign::Center, kCountdown});
    if (kind_ == AdKind::Rewarded && seconds_left() > 0)
        layer_.lines.push_back(
            {"Closing now gives no reward",
             Box(panel.min.x, panel.min.y + 30 * unit, panel.max.x, panel.min.y + 70 * unit),
             26 * unit, TextAlign::Center, kHint});
    if (can_close()) {
        const Rect close = close_button();
        layer_.blocks.push_back({close, close.size().x / 2, kCloseButton});
        layer_.lines.push_back(
            {"X", close, close.size().y * 0.55f, TextAlign::Center, kCloseGlyph});
    }
}

void AdOverlay::PointerDown(Vec2 position) {
    if (active_) {
        press_ = Press::Overlay;
        // Only the place of the press is noted; whether the ad may close is asked at release, by
        // Close.
        press_on_close_ = close_button().Contains(position);
        return;
    }
    // A press on the banner is the banner's: the game has nothing there.
    if (position.y < banner_height_) {
        press_ = Press::Banner;
        return;
    }
    press_ = Press::Game;
    game_->PointerDown(ToGame(position));
}

void AdOverlay::PointerMove(Vec2 position) {
    // Hovering reaches the game while no ad is up, and a drag it already owns continues under an
    // ad. Drags begun on the banner or the ad are withheld.
    if (press_ == Press::Game || (press_ == Press::None && !active_))
        game_->PointerMove(ToGame(position));
}

void AdOverlay::PointerUp(Vec2 position) {
    // The press is cleared before calling out, so the handlers run with no press pending. A
    // release without a press, or one begun on the banner, does nothing further.
    const Press press = std::exchange(press_, Press::None);
    if (press == Press::Game) {
        game_->PointerUp(ToGame(position));
        return;
    }
    // A click: down and up both on the button.
    if (press == Press::Overlay && press_on_close_ && active_ && close_button().Contains(position))
        Close();
}

}  // namespace mf
