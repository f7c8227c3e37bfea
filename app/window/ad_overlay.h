#pragma once

#include <algorithm>
#include <string>

#include "app/window/pointer_sink.h"
#include "engine/local_ad_network.h"
#include "render/screen_layer.h"

namespace mf {

// The window's face of the local ad network: while an ad shows, a dark screen over the game
// with the format, a countdown and a close button at the top right; while a banner is up,
// the banner in its strip at the screen's bottom, which the game's area leaves free (the
// game's pointer coordinates start above it). It stands between the
// window's pointer and the game's: a press made while the ad is up is the overlay's from
// down to up (so neither it nor its release reaches the game, even if the ad closes in
// between), and a press the game already had stays the game's to its release.
class AdOverlay final : public AdPresenter, public PointerSink {
public:
    explicit AdOverlay(PointerSink& game) : game_(&game) {}

    // Where presses go while no ad is up.
    void set_game_sink(PointerSink& sink) { game_ = &sink; }
    // The drawable size in pixels, for the layout and the close button's place.
    void set_screen(Vec2 pixels);

    // The banner's strip: `height` pixels at the bottom (0 while no banner is up), on the
    // background the game asked for.
    void set_banner(float height, Color background);
    float banner_height() const { return banner_height_; }
    // The banner's height on a screen: the usual phone banner (50 of 360 units across),
    // scaled to the width, and never more than a quarter of the height.
    static float BannerHeightFor(Vec2 screen);

    bool Present(AdKind kind, float seconds, Closed on_closed) override;
    // One frame of the countdown.
    void Advance(float seconds);
    // As the close button's click does; nothing while the ad cannot be closed yet.
    void Close();

    bool active() const { return active_; }
    AdKind kind() const { return kind_; }
    bool can_close() const;
    float seconds_left() const;
    Rect close_button() const;
    // What the renderer draws over the game: empty while no ad is up.
    const ScreenLayer& layer() const { return layer_; }

    void PointerDown(Vec2 position) override;
    void PointerMove(Vec2 position) override;
    void PointerUp(Vec2 position) override;

private:
    enum class Press { None, Game, Overlay, Banner };

    void Rebuild();
    void AddBanner();
    // A window point as the game's area sees it, from the top of the banner's strip.
    Vec2 ToGame(Vec2 position) const {
        return {position.x, std::max(0.0f, position.y - banner_height_)};
    }
    std::string Countdown() const;

    PointerSink* game_;
    Vec2 screen_{540, 960};
    bool active_ = false;
    AdKind kind_ = AdKind::Interstitial;
    float seconds_ = 0;
    float elapsed_ = 0;
    float banner_height_ = 0;
    Color banner_background_{0, 0, 0, 0};
    Closed on_closed_;
    Press press_ = Press::None;
    bool press_on_close_ = false;
    // The whole seconds shown last, so the layer is rebuilt once a second, not every frame.
    int shown_seconds_ = -1;
    ScreenLayer layer_;
};

}  // namespace mf
