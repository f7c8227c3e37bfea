#include "app/window/window_host.h"

#include <GL/glcorearb.h>

#include <chrono>
#include <cmath>
#include <utility>

namespace mf {

// The few GL calls of the host's own: reading a frame back, and waiting for the GPU.
struct WindowHost::Gl {
    PFNGLFINISHPROC finish = nullptr;
    PFNGLREADPIXELSPROC read_pixels = nullptr;
    PFNGLPIXELSTOREIPROC pixel_store = nullptr;
    PFNGLREADBUFFERPROC read_buffer = nullptr;

    bool Load() {
        finish = reinterpret_cast<PFNGLFINISHPROC>(GlWindow::ProcAddress("glFinish"));
        read_pixels = reinterpret_cast<PFNGLREADPIXELSPROC>(GlWindow::ProcAddress("glReadPixels"));
        pixel_store =
            reinterpret_cast<PFNGLPIXELSTOREIPROC>(GlWindow::ProcAddress("glPixelStorei"));
        read_buffer = reinterpret_cast<PFNGLREADBUFFERPROC>(GlWindow::ProcAddress("glReadBuffer"));
        return finish && read_pixels && pixel_store && read_buffer;
    }
};

std::unique_ptr<WindowHost> WindowHost::Create(const SceneRegistry& scenes,
                                               const WindowHostOptions& options,
                                               std::string& error) {
    std::unique_ptr<WindowHost> host = Begin(scenes, options, error);
    if (!host || !host->Complete(error)) return nullptr;
    return host;
}

std::unique_ptr<WindowHost> WindowHost::Begin(const SceneRegistry& scenes,
                                              const WindowHostOptions& options,
                                              std::string& error) {
    std::unique_ptr<GlWindow> window = GlWindow::Create(options.window, error);
    if (!window) return nullptr;
    std::unique_ptr<WindowHost> host(new WindowHost(scenes, options, std::move(window)));
    host->gl_ = std::make_unique<Gl>();
    if (!host->gl_->Load()) {
        error = "the OpenGL context lacks glReadPixels, glPixelStorei, glReadBuffer or glFinish";
        return nullptr;
    }
    std::string renderer_error;
    host->renderer_ = SceneRenderer::Begin(GlWindow::ProcAddress, options.renderer, renderer_error);
    if (!host->renderer_) {
        error = "cannot draw: " + renderer_error;
        return nullptr;
    }
    return host;
}

bool WindowHost::Complete(std::string& error) {
    std::string renderer_error;
    if (!renderer_->Complete(renderer_error)) {
        error = "cannot draw: " + renderer_error;
        return false;
    }
    renderer_->set_screen_layer(&ad_overlay_.layer());
    renderer_->set_reserved_bottom(static_cast<int>(ad_overlay_.banner_height()));
    return true;
}

WindowHost::WindowHost(const SceneRegistry& scenes, const WindowHostOptions& options,
                       std::unique_ptr<GlWindow> window)
    : window_(std::move(window)),
      audio_(options.sounds_folder, options.open_audio),
      runtime_(scenes, {input_, audio_, vibrator_}, options.seed),
      fixed_clock_(runtime_.world().time()),
      use_fixed_clock_(options.fixed_clock),
      scripted_ads_(options.scripted_ads) {
    runtime_.UseClock(options.fixed_clock ? static_cast<const Clock&>(fixed_clock_)
                                          : static_cast<const Clock&>(system_clock_));
    UseScriptedAdSdk(runtime_.world(), ads_);
    runtime_.world().services().Provide<Device>(&device_);
    runtime_.world().services().Provide<UrlOpener>(
        options.fixed_clock ? static_cast<UrlOpener*>(&recorded_urls_) : &system_urls_);
    runtime_.world().services().Provide<AnalyticsClient>(&analytics_);
    messaging_.Use(runtime_.world().main_thread_queue(), &device_);
    runtime_.world().services().Provide<MessagingClient>(&messaging_);
    ad_network_ =
        std::make_unique<LocalAdNetwork>(runtime_.world().main_thread_queue(), options.ads);
    ad_network_->set_presenter(&ad_overlay_);
    // A script or a recording has its ads answered as the sim answers them, so that it plays
    // and replays the same; free play shows the local network's ads in the overlay. The
    // scripted double keeps the log of requests either way.
    if (!options.scripted_ads) runtime_.world().services().Provide<AdSdk>(ad_network_.get());
    FollowDrawableSize();
}

WindowHost::~WindowHost() {
    ad_network_->Shutdown();
}

double WindowHost::Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void WindowHost::set_real_time(bool on) {
    real_time_ = on;
    pacer_.Reset(Now());
}

void WindowHost::StepFrame() {
    // A closed window steps nothing more: whatever asks for frames gets them at once.
    if (quit_) return;
    PumpEvents();
    if (quit_) return;
    if (real_time_) {
        // Wait for the frame's turn; the swap's vsync covers most of it already.
        for (double wait = pacer_.TakeFrame(Now()); wait > 0; wait = pacer_.TakeFrame(Now()))
            SDL_Delay(static_cast<Uint32>(std::ceil(wait * 1000)));
    }
    StepGame();
    DrawAndShow();
}

void WindowHost::PlayDisplayFrame() {
    if (quit_) return;
    PumpEvents();
    if (quit_) return;
    const int due = pacer_.FramesDue(Now());
    for (int i = 0; i < due && !quit_; ++i) StepGame();
    DrawAndShow();
#ifndef __EMSCRIPTEN__
    // Without vsync nothing else holds the loop back from spinning between frames. (The page
    // is called once per animation frame and must never block.)
    if (due == 0 && !window_->vsync()) SDL_Delay(1);
#endif
}

void WindowHost::PumpEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT ||
            (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE)) {
            quit_ = true;
            continue;
        }
        if (pointer_enabled_) pointer_.Handle(event);
    }
    FollowDrawableSize();
}

void WindowHost::SetScreenSize(Vec2 pixels) {
    if (!(pixels.x >= 1 && pixels.y >= 1)) return;
    runtime_.SetScreenSize(pixels);
    const Vec2 window = window_->window_size();
    const Vec2 drawable = window_->drawable_size();
    if (drawable.x < 1 || drawable.y < 1) return;
    // The game's area is the size asked for; a banner's strip comes on top of it.
    const float strip = BannerUp() ? AdOverlay::BannerHeightFor(pixels) : 0;
    RequestWindowSize(static_cast<int>(std::lround(pixels.x * window.x / drawable.x)),
                      static_cast<int>(std::lround((pixels.y + strip) * window.y / drawable.y)));
}

void WindowHost::set_frame_observer(FrameObserver* observer) {
    observer_ = observer;
    if (observer_) observer_->ScreenChanged(game_screen_);
}

bool WindowHost::BannerUp() const {
    return scripted_ads_ ? ads_.banner_shown() : ad_network_->banner_visible();
}

Color WindowHost::BannerBackground() const {
    return scripted_ads_ ? Color{0, 0, 0, 0} : ad_network_->banner_background();
}

void WindowHost::FollowDrawableSize() {
    // Read every frame rather than trusting size events alone: some window managers resize
    // without one, and the query costs next to nothing. The banner comes and goes with the
    // game's own requests, seen here the frame after.
    const Vec2 drawable = window_->drawable_size();
    const float strip = BannerUp() ? AdOverlay::BannerHeightFor(drawable) : 0;
    const Vec2 game{drawable.x, drawable.y - strip};
    if (drawable == screen_ && game == game_screen_) return;
    pointer_.SetSizes(window_->window_size(), drawable);
    // A press not yet sampled, or held, was aimed at the screen as it is (a script aims at a
    // button's place in this layout): the game takes the new size once the gesture has been
    // seen to its release, or it would land where the refitted interface put something else.
    if (input_.press_pending()) return;
    if (drawable.x >= 1 && game.y >= 1) {
        screen_ = drawable;
        game_screen_ = game;
        ad_overlay_.set_screen(drawable);
        ad_overlay_.set_banner(strip, BannerBackground());
        if (renderer_) renderer_->set_reserved_bottom(static_cast<int>(strip));
        runtime_.SetScreenSize(game);
        if (observer_) observer_->ScreenChanged(game);
    }
}

void WindowHost::StepGame() {
    const double start = Now();
    // The network's own clock runs on under an ad: it is the SDK's, not the game's.
    ad_network_->AdvanceTime(kFrameSeconds);
    if (ad_overlay_.active()) {
        ad_overlay_.Advance(kFrameSeconds);
    } else {
        if (observer_) observer_->BeforeFrame();
        runtime_.Step(kFrameSeconds);
        if (observer_) observer_->AfterFrame();
    }
    // The music waits under an ad, the network's overlay or a scripted one, as on a phone.
    audio_.HoldMusicForAd(ad_overlay_.active() || ads_.full_screen_showing());
    audio_.Update();
    times_.step_milliseconds = (Now() - start) * 1000;
}

void WindowHost::DrawAndShow() {
    const double start = Now();
    renderer_->Draw(runtime_.world(), static_cast<int>(screen_.x), static_cast<int>(screen_.y));
    times_.draw_milliseconds = (Now() - start) * 1000;
    if (measure_finish_) {
        gl_->finish();
        times_.finish_milliseconds = (Now() - start) * 1000;
    }
    window_->Swap();
}

bool WindowHost::Capture(RgbaImage& image, std::string& error) {
    const int width = static_cast<int>(screen_.x);
    const int height = static_cast<int>(screen_.y);
    if (width < 1 || height < 1) {
        error = "the window has no drawable area";
        return false;
    }
    // The back buffer holds nothing defined after a swap: draw the same state again.
    renderer_->Draw(runtime_.world(), width, height);
    gl_->finish();
    image.width = width;
    image.height = height;
    image.rgba.assign(static_cast<std::size_t>(width) * height * 4, 0);
    gl_->read_buffer(GL_BACK);
    gl_->pixel_store(GL_PACK_ALIGNMENT, 1);
    gl_->read_pixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    FlipRows(image);
    // The screen shows every pixel opaque, whatever alpha blending left in the framebuffer.
    for (std::size_t at = 3; at < image.rgba.size(); at += 4) image.rgba[at] = 255;
    return true;
}

void WindowHost::RequestWindowSize(int width, int height) {
    SDL_SetWindowSize(window_->window(), width, height);
}

}  // namespace mf
