/*
 * Brings up SDL video, a window and its OpenGL context in that order, and takes them down in
 * reverse. Create fills a GlWindow step by step and gives up at the first failure with a message
 * in error. The destructor tests each part, so it serves a half-built object as well as a finished
 * one.
 */
#include "app/window/gl_window.h"

namespace mf {
namespace {

#ifdef __EMSCRIPTEN__
constexpr const char* kContextName = "WebGL2 context";
#else
constexpr const char* kContextName = "OpenGL 3.3 core context";
#endif

}  // namespace

std::unique_ptr<GlWindow> GlWindow::Create(const GlWindowOptions& options, std::string& error) {
    // The pointer treats fingers itself: no mouse made from touches, no touches from the mouse.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    std::unique_ptr<GlWindow> made(new GlWindow());
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        // SDL's message is copied before the return destroys the object, whose clean-up calls SDL
        // again.
        error = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    // Set only after a successful start, so the destructor does not quit a subsystem this object
    // never started.
    made->video_ = true;
    const std::string driver = SDL_GetCurrentVideoDriver();
    if (options.visible && (driver == "offscreen" || driver == "dummy")) {
        error = "no display: SDL found only its " + driver + " video driver";
        return nullptr;
    }
#ifdef __EMSCRIPTEN__
    // The page's WebGL2 is OpenGL ES 3.0, which the renderer's shaders keep to.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
#endif
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    made->window_ = SDL_CreateWindow(
        options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
        options.height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!made->window_) {
        error = std::string("cannot open the window: ") + SDL_GetError();
        return nullptr;
    }
    made->context_ = SDL_GL_CreateContext(made->window_);
    if (!made->context_) {
        error = std::string("no ") + kContextName + ": " + SDL_GetError();
        return nullptr;
    }
    // The result is not checked: a refused vsync still yields a usable window, and vsync() tells
    // the caller.
    made->SetVsync(options.vsync);
    return made;
}

GlWindow::~GlWindow() {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (video_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

Vec2 GlWindow::window_size() const {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

Vec2 GlWindow::drawable_size() const {
    int w = 0, h = 0;
    // Can differ from the window size on a HiDPI screen, so positions in points need scaling
    // before use as pixels.
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return {static_cast<float>(w), static_cast<float>(h)};
}

bool GlWindow::SetVsync(bool on) {
    // True only when vsync was asked for and SDL accepted the interval.
    vsync_ = SDL_GL_SetSwapInterval(on ? 1 : 0) == 0 && on;
    return vsync_ == on;
}

void* GlWindow::ProcAddress(const char* name) {
    return SDL_GL_GetProcAddress(name);
}

}  // namespace mf
