#pragma once

#include <GL/glcorearb.h>
#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "render/scene_renderer.h"

namespace mf::test {

// An RGBA pixel read back from the frame.
struct Pixel {
    uint8_t r, g, b, a;
    int Brightness() const { return r + g + b; }
    bool operator==(const Pixel&) const = default;
};

// A hidden SDL window with an OpenGL 3.3 core context, drawing into an offscreen frame of
// a fixed size (a hidden window's own buffer is not guaranteed to keep its pixels).
class GlTestContext {
public:
    // Nothing, with the reason, when there is no display or no such context.
    static std::unique_ptr<GlTestContext> Make(int width, int height, std::string& why);
    ~GlTestContext();

    static void* Load(const char* name) { return SDL_GL_GetProcAddress(name); }
    int width() const { return width_; }
    int height() const { return height_; }

    // Binds the offscreen frame as the one drawn into.
    void Bind();
    // The whole frame, row 0 at the bottom (as GL counts).
    void Read(std::vector<Pixel>& pixels);
    Pixel At(const std::vector<Pixel>& pixels, int x, int y) const {
        return pixels[static_cast<std::size_t>(y * width_ + x)];
    }
    void Finish() { finish_(); }
    // Writes the frame as a PNG (rows flipped to the usual top-down order).
    bool SavePng(const std::string& path);

private:
    GlTestContext() = default;

    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    int width_ = 0, height_ = 0;
    GLuint framebuffer_ = 0, color_ = 0, depth_ = 0;
    PFNGLBINDFRAMEBUFFERPROC bind_framebuffer_ = nullptr;
    PFNGLREADPIXELSPROC read_pixels_ = nullptr;
    PFNGLFINISHPROC finish_ = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC delete_framebuffers_ = nullptr;
    PFNGLDELETERENDERBUFFERSPROC delete_renderbuffers_ = nullptr;
};

}  // namespace mf::test
