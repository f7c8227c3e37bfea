#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/window/ad_overlay.h"
#include "app/window/frame_pacer.h"
#include "app/window/gl_window.h"
#include "app/window/pointer_sink.h"
#include "app/window/screenshot.h"
#include "app/window/window_pointer.h"
#include "engine/doubles/fixed_clock.h"
#include "engine/doubles/recording_url_opener.h"
#include "engine/doubles/recording_vibrator.h"
#include "engine/doubles/scripted_ad_sdk.h"
#include "engine/game_host.h"
#include "engine/host_analytics.h"
#include "engine/local_ad_network.h"
#include "engine/local_messaging_client.h"
#include "engine/pointer_input.h"
#include "engine/runtime.h"
#include "engine/system_clock.h"
#include "engine/system_device.h"
#include "engine/system_url_opener.h"
#include "platform/scene_registry.h"
#include "render/mixer_audio.h"
#include "render/scene_renderer.h"

namespace mf {

// Told of every game frame the window steps, interactive or scripted: a recorder of the
// session. ScreenChanged comes before the first frame that sees the new size.
class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    virtual void ScreenChanged(Vec2 pixels) = 0;
    virtual void BeforeFrame() = 0;
    virtual void AfterFrame() = 0;
};

struct WindowHostOptions {
    GlWindowOptions window;
    uint64_t seed = 1;
    // Where <clip>.ogg files are: content/sounds.
    std::string sounds_folder;
    // False: the audio device opens only when mixer().Open() is called (the page's first touch).
    bool open_audio = true;
    // A fixed clock (a script's dates are the sim's); the device's clock otherwise.
    bool fixed_clock = false;
    RendererOptions renderer;
    // The simulated network the world gets as its AdSdk; its ads show in the window.
    LocalAdNetworkConfig ads;
    // Ads answered by the scripted double instead, as the sim answers them: for scripts and
    // recordings, which must replay headless.
    bool scripted_ads = false;
};

// The game in a desktop window: the runtime every host owns, fed by the mouse and touch,
// drawn with OpenGL after each frame, heard through SDL_mixer. Game time always advances in
// fixed frames of 1/60 s, so what happens in the window replays headless frame for frame;
// only how many frames fall into one display frame follows the wall clock.
//
// While a full-screen ad is up the game is paused, as a phone pauses a game under an ad's
// own screen, so that no battle is fought unseen: only the ad's countdown and the ad
// network's clock move, and the mouse and touch reach only the ad.
class WindowHost final : public GameHost {
public:
    static constexpr float kFrameSeconds = 1.0f / 60.0f;

    // Nothing, with the reason, when the window, its context or the renderer cannot be made.
    static std::unique_ptr<WindowHost> Create(const SceneRegistry& scenes,
                                              const WindowHostOptions& options, std::string& error);
    // Create in two halves, for a start with other work to do meanwhile (the page's): Begin
    // makes the window and its context and hands the renderer's shaders to the driver;
    // Complete, before the first frame, finishes the renderer (SceneRenderer::Begin).
    static std::unique_ptr<WindowHost> Begin(const SceneRegistry& scenes,
                                             const WindowHostOptions& options, std::string& error);
    bool Complete(std::string& error);
    ~WindowHost() override;

    World& world() override { return runtime_.world(); }
    PointerInput& input() override { return input_; }
    UiEventSystem& event_system() override { return runtime_.event_system(); }
    Physics& physics() override { return runtime_.physics(); }
    ScriptedAdSdk& ads() override { return ads_; }
    const RecordedAudio& audio() const override { return audio_.record(); }
    HostAnalytics& analytics() override { return analytics_; }
    LocalMessagingClient& messaging() override { return messaging_; }
    // The fixed clock while a script plays (WindowHostOptions::fixed_clock); the device's
    // clock cannot be set. The device is always the real one.
    FixedClock* fixed_clock() override { return use_fixed_clock_ ? &fixed_clock_ : nullptr; }
    const Device& device() const { return device_; }
    // Addresses are recorded while a script plays (WindowHostOptions::fixed_clock), so that a
    // script never starts a browser; free play hands them to the system's opener.
    RecordingUrlOpener* url_record() override {
        return use_fixed_clock_ ? &recorded_urls_ : nullptr;
    }
    float frame_seconds() const override { return kFrameSeconds; }
    bool booted() const override { return runtime_.booted(); }
    void Boot(int build_index = 0) override { runtime_.Boot(build_index); }
    // A script's `screen W H`: the game takes the size at once, and the window is asked for
    // the size that draws that many pixels.
    void SetScreenSize(Vec2 pixels) override;

    // One game frame, drawn and shown: what a script steps. Paced to the wall clock while
    // real_time is on (a person watches); as fast as it goes otherwise. Nothing once the
    // window was closed.
    void StepFrame() override;
    // Interactive play: one display frame with the game frames the wall clock asks for
    // (possibly none), drawn once. Nothing once the window was closed.
    void PlayDisplayFrame();

    void set_real_time(bool on);
    // Off while a script plays: the mouse and touch then do not reach the game.
    void set_pointer_enabled(bool on) { pointer_enabled_ = on; }
    // Where the mouse and touch go; the game's pointer unless a recorder stands between.
    void set_pointer_sink(PointerSink& sink) { ad_overlay_.set_game_sink(sink); }
    PointerSink& direct_pointer_sink() { return direct_sink_; }
    // Borrowed; nullptr for none. Hears the current screen size at once.
    void set_frame_observer(FrameObserver* observer);
    // The window was closed or Escape pressed.
    bool quit_requested() const { return quit_; }

    // Draws the current state once more and reads it back; the frame shown stays as it was.
    bool Capture(RgbaImage& image, std::string& error);
    // Asks the window for a new size; the game sees it at the next frame's events.
    void RequestWindowSize(int width, int height);
    Vec2 drawable_size() const { return window_->drawable_size(); }
    GlWindow& window() { return *window_; }
    MixerAudio& mixer() { return audio_; }
    RecordingVibrator& vibrator() { return vibrator_; }
    const RenderStats& render_stats() const { return renderer_->stats(); }
    // The world's AdSdk, and the overlay it shows its ads on.
    LocalAdNetwork& ad_network() { return *ad_network_; }
    AdOverlay& ad_overlay() { return ad_overlay_; }
    bool banner_shown() override { return BannerUp(); }
    // The game's area in pixels: the drawable above the banner's strip.
    Vec2 game_screen() const { return game_screen_; }

    // The wall time of the last frame's parts, for the benchmark. The renderer's figure with
    // the GPU's work (glFinish) is measured only when asked: it stalls the pipeline.
    struct FrameTimes {
        double step_milliseconds = 0;
        double draw_milliseconds = 0;
        double finish_milliseconds = 0;
    };
    void set_measure_finish(bool on) { measure_finish_ = on; }
    const FrameTimes& frame_times() const { return times_; }

private:
    struct Gl;

    WindowHost(const SceneRegistry& scenes, const WindowHostOptions& options,
               std::unique_ptr<GlWindow> window);

    void PumpEvents();
    void FollowDrawableSize();
    void StepGame();
    void DrawAndShow();
    static double Now();
    // Whether the game's ad SDK (the scripted double or the local network) has a banner up,
    // and the background it asked for behind it.
    bool BannerUp() const;
    Color BannerBackground() const;

    // First: every GL user below goes before the context.
    std::unique_ptr<GlWindow> window_;
    // Outlives the world, whose components may still call it while they go; its worker is
    // stopped (and all its posting with it) first thing in the destructor, while the queue
    // it posts to is still whole.
    std::unique_ptr<LocalAdNetwork> ad_network_;
    // Devices that components may still reach while the world tears down outlive it.
    PointerInput input_;
    MixerAudio audio_;
    RecordingVibrator vibrator_;
    SystemDevice device_;
    SystemUrlOpener system_urls_;
    RecordingUrlOpener recorded_urls_;
    HostAnalytics analytics_;
    LocalMessagingClient messaging_;
    // The request log, and the ads of scripts and recordings (WindowHostOptions::scripted_ads).
    ScriptedAdSdk ads_;
    Runtime runtime_;
    SystemClock system_clock_;
    FixedClock fixed_clock_;
    bool use_fixed_clock_ = false;
    DirectPointerSink direct_sink_{input_};
    AdOverlay ad_overlay_{direct_sink_};
    WindowPointer pointer_{ad_overlay_};
    FramePacer pacer_{kFrameSeconds};
    Vec2 screen_{};
    bool pointer_enabled_ = true;
    bool real_time_ = false;
    bool quit_ = false;
    bool measure_finish_ = false;
    FrameTimes times_;
    FrameObserver* observer_ = nullptr;
    std::unique_ptr<Gl> gl_;
    std::unique_ptr<SceneRenderer> renderer_;
    bool scripted_ads_ = false;
    // The part of the drawable the game has: all of it but the banner's strip, when one is up.
    Vec2 game_screen_{};
};

}  // namespace mf
