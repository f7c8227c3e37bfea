#pragma once

#include <SDL.h>

#include <memory>
#include <string>

#include "platform/math.h"

namespace mf {

struct GlWindowOptions {
    std::string title = "mergefield";
    int width = 540;
    int height = 960;
    bool vsync = true;
    // Refuse SDL's invisible drivers (offscreen, dummy), which it falls back to without a
    // display: fine for a screenshot, no use to a player.
    bool visible = true;
};

// The SDL window and its OpenGL 3.3 core context, current on the thread that made it. SDL's
// video goes with it: made first, shut down last.
class GlWindow {
public:
    // Nothing, with SDL's reason, when the display, the window or the context cannot be had.
    static std::unique_ptr<GlWindow> Create(const GlWindowOptions& options, std::string& error);
    ~GlWindow();
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;

    SDL_Window* window() const { return window_; }
    // In SDL's points, which mouse events use.
    Vec2 window_size() const;
    // In pixels, which the framebuffer has: larger than the points on a HiDPI screen.
    Vec2 drawable_size() const;
    // False when the driver refuses (Xvfb does): frames are then paced by the host alone.
    bool SetVsync(bool on);
    bool vsync() const { return vsync_; }
    void Swap() { SDL_GL_SwapWindow(window_); }

    // SDL_GL_GetProcAddress, in the shape the renderer loads with.
    static void* ProcAddress(const char* name);

private:
    GlWindow() = default;

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    bool video_ = false;
    bool vsync_ = false;
};

}  // namespace mf
