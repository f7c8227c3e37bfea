/*
 * Sets up a hidden window, a core context and an offscreen frame with colour and depth, so that
 * tests can draw and read pixels back. Make builds these in order and gives up at the first
 * failure with a reason; the destructor copes with a context built only part of the way. The GL
 * entry points needed after Make are kept as members, the rest live only inside it.
 */
#include "tests/render/gl_test_context.h"

#include <stb/stb_image_write.h>

namespace mf::test {

std::unique_ptr<GlTestContext> GlTestContext::Make(int width, int height, std::string& why) {
    // Video is started only if it is not running yet, and the destructor leaves it running for the
    // next context.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        why = std::string("no display: ") + SDL_GetError();
        return nullptr;
    }
    // SDL reads these attributes when it creates the window and the context, so they are set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    // Owned from here on, so every early return below runs the destructor on what exists so far.
    std::unique_ptr<GlTestContext> made(new GlTestContext);
    made->window_ = SDL_CreateWindow("mergefield render test", 0, 0, width, height,
                                     SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (made->window_ == nullptr) {
        why = std::string("no window: ") + SDL_GetError();
        return nullptr;
    }
    made->context_ = SDL_GL_CreateContext(made->window_);
    if (made->context_ == nullptr) {
        why = std::string("no OpenGL 3.3 core context: ") + SDL_GetError();
        return nullptr;
    }
    made->width_ = width;
    made->height_ = height;
    // Looked up only now, with the new context current, since entry points may depend on the
    // context.
    auto gen_framebuffers = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(Load("glGenFramebuffers"));
    auto gen_renderbuffers =
        reinterpret_cast<PFNGLGENRENDERBUFFERSPROC>(Load("glGenRenderbuffers"));
    auto bind_renderbuffer =
        reinterpret_cast<PFNGLBINDRENDERBUFFERPROC>(Load("glBindRenderbuffer"));
    auto storage = reinterpret_cast<PFNGLRENDERBUFFERSTORAGEPROC>(Load("glRenderbufferStorage"));
    auto attach =
        reinterpret_cast<PFNGLFRAMEBUFFERRENDERBUFFERPROC>(Load("glFramebufferRenderbuffer"));
    auto status =
        reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(Load("glCheckFramebufferStatus"));
    made->bind_framebuffer_ = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(Load("glBindFramebuffer"));
    made->read_pixels_ = reinterpret_cast<PFNGLREADPIXELSPROC>(Load("glReadPixels"));
    made->finish_ = reinterpret_cast<PFNGLFINISHPROC>(Load("glFinish"));
    made->delete_framebuffers_ =
        reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(Load("glDeleteFramebuffers"));
    made->delete_renderbuffers_ =
        reinterpret_cast<PFNGLDELETERENDERBUFFERSPROC>(Load("glDeleteRenderbuffers"));
    gen_framebuffers(1, &made->framebuffer_);
    made->bind_framebuffer_(GL_FRAMEBUFFER, made->framebuffer_);
    gen_renderbuffers(1, &made->color_);
    bind_renderbuffer(GL_RENDERBUFFER, made->color_);
    storage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, made->color_);
    gen_renderbuffers(1, &made->depth_);
    bind_renderbuffer(GL_RENDERBUFFER, made->depth_);
    // Depth has the same size as colour, so both attachments cover the whole frame.
    storage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    attach(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, made->depth_);
    if (status(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        why = "the offscreen frame is incomplete";
        return nullptr;
    }
    return made;
}

GlTestContext::~GlTestContext() {
    // GL objects can only be deleted while their context exists, so they go first, then the
    // context, then the window. Without a context the function pointers are still null and are not
    // called.
    if (context_ != nullptr) {
        if (framebuffer_ != 0) delete_framebuffers_(1, &framebuffer_);
        const GLuint buffers[] = {color_, depth_};
        // GL ignores the name 0, so a buffer that was not made needs no check.
        if (delete_renderbuffers_) delete_renderbuffers_(2, buffers);
        SDL_GL_DeleteContext(context_);
    }
    if (window_ != nullptr) SDL_DestroyWindow(window_);
}

void GlTestContext::Bind() {
    bind_framebuffer_(GL_FRAMEBUFFER, framebuffer_);
}

void GlTestContext::Read(std::vector<Pixel>& pixels) {
    pixels.resize(static_cast<std::size_t>(width_ * height_));
    // Bound again so that the read takes the offscreen frame whatever was bound before; it stays
    // bound afterwards.
    bind_framebuffer_(GL_FRAMEBUFFER, framebuffer_);
    read_pixels_(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
}

bool GlTestContext::SavePng(const std::string& path) {
    std::vector<Pixel> pixels;
    Read(pixels);
    // GL's rows run upward, a picture's downward.
    stbi_flip_vertically_on_write(1);
    // Four bytes a pixel with no padding, so a row is width_ * 4 bytes long.
    return stbi_write_png(path.c_str(), width_, height_, 4, pixels.data(), width_ * 4) != 0;
}

}  // namespace mf::test
