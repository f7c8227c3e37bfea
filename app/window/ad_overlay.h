#pragma once

#include <string>

#include "app/window/pointer_sink.h"
#include "engine/local_ad_network.h"
#include "render/screen_layer.h"

namespace mf {

// The window's face of the local ad network: while an ad shows, a dark screen over the game
// with the format, a countdown and a close button at the top right. It stands between the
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
    enum class Press { None, Game, Overlay };

    void Rebuild();
    std::string Countdown() const;

    PointerSink* game_;
    Vec2 screen_{540, 960};
    bool active_ = false;
    AdKind kind_ = AdKind::Interstitial;
    float seconds_ = 0;
    float elapsed_ = 0;
    Closed on_closed_;
    Press press_ = Press::None;
    bool press_on_close_ = false;
    // The whole seconds shown last, so the layer is rebuilt once a second, not every frame.
    int shown_seconds_ = -1;
    ScreenLayer layer_;
};

}  // namespace mf
