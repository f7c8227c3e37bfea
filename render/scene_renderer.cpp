#include "render/scene_renderer.h"

#include <GL/glcorearb.h>

#include "platform/world.h"

namespace mf {
namespace {

// A first renderer that only clears to the sky, so that the window can be built around it.
class ClearRenderer final : public SceneRenderer {
public:
    bool Load(GlProcLoader loader, std::string& error) {
        clear_color_ = reinterpret_cast<PFNGLCLEARCOLORPROC>(loader("glClearColor"));
        clear_ = reinterpret_cast<PFNGLCLEARPROC>(loader("glClear"));
        viewport_ = reinterpret_cast<PFNGLVIEWPORTPROC>(loader("glViewport"));
        if (!clear_color_ || !clear_ || !viewport_) {
            error = "the OpenGL context lacks glClear, glClearColor or glViewport";
            return false;
        }
        return true;
    }
    void Draw(const World&, int width, int height) override {
        viewport_(0, 0, width, height);
        clear_color_(0.55f, 0.75f, 0.95f, 1);
        clear_(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        stats_ = {};
    }
    const RenderStats& stats() const override { return stats_; }

private:
    PFNGLCLEARCOLORPROC clear_color_ = nullptr;
    PFNGLCLEARPROC clear_ = nullptr;
    PFNGLVIEWPORTPROC viewport_ = nullptr;
    RenderStats stats_;
};

}  // namespace

std::unique_ptr<SceneRenderer> SceneRenderer::Create(GlProcLoader loader, const RendererOptions&,
                                                     std::string& error) {
    auto renderer = std::make_unique<ClearRenderer>();
    if (!renderer->Load(loader, error)) return nullptr;
    return renderer;
}

}  // namespace mf
