#pragma once

#include <memory>
#include <string>

namespace mf {

class World;
struct ScreenLayer;

// Looks up an OpenGL function by name: SDL_GL_GetProcAddress in the window, the platform's
// own loader elsewhere. render/ links no window library itself.
using GlProcLoader = void* (*)(const char* name);

// What one Draw did, for the benchmark and the window's title in debug runs.
struct RenderStats {
    int draw_calls = 0;
    int triangles = 0;
    // Time spent inside Draw on the CPU, submitting included (not the GPU's own time).
    double cpu_milliseconds = 0;
    // Meshes first seen (and so uploaded) in this Draw; a steady frame uploads none.
    int mesh_uploads = 0;
    // Distinct meshes kept on the GPU so far.
    int cached_meshes = 0;
    // How many times the interface's drawing order was worked out since the renderer began
    // (it is kept while the lists of canvases, images and texts stay the same).
    int interface_order_builds = 0;
    // Models drawn in interface rectangles (each one draw call of the meshes).
    int model_views = 0;
};

struct RendererOptions {
    std::string font_path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    // Shaders as OpenGL ES 3.0 ("#version 300 es") rather than desktop GL 3.3 core; the
    // sources are otherwise the same.
    bool gles = false;
    // The height of the field's surface, where the soft contact shade under models lies.
    float ground_height = 0;
};

// Draws the scene graph with OpenGL: the main camera's view of the meshes under the lights,
// particles, bars and texts over units, then every canvas of the interface on top. It reads
// the world and never changes it; the game does not know whether it is drawn.
class SceneRenderer {
public:
    // Loads the GL functions it needs and builds its shaders and font atlas, in the context
    // current on this thread. Nothing, with the reason, when any of that fails.
    static std::unique_ptr<SceneRenderer> Create(GlProcLoader loader,
                                                 const RendererOptions& options,
                                                 std::string& error);
    // Create in two halves, for a start with other work to do while the driver (a browser's
    // GPU process) compiles the shaders: Begin loads the GL functions and hands every program
    // to the driver; Complete, once and before the first Draw, bakes the font and the icons
    // and takes the programs, waiting for the driver only if it has not finished.
    static std::unique_ptr<SceneRenderer> Begin(GlProcLoader loader, const RendererOptions& options,
                                                std::string& error);
    virtual bool Complete(std::string& error) = 0;
    virtual ~SceneRenderer() = default;

    // Draws one frame into the current framebuffer, `width` x `height` pixels.
    virtual void Draw(const World& world, int width, int height) = 0;
    virtual const RenderStats& stats() const = 0;
    // Borrowed, drawn over the interface by every Draw while set; nullptr for none. It covers
    // the whole framebuffer, the reserved strip below included.
    virtual void set_screen_layer(const ScreenLayer* layer) = 0;
    // Pixels at the framebuffer's bottom kept from the game (a banner's strip): the 3D view
    // and the interface are drawn in the rest, above it. 0 for none.
    virtual void set_reserved_bottom(int pixels) = 0;
};

}  // namespace mf
