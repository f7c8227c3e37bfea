#include "render/scene_renderer.h"

#include <chrono>

#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/world.h"
#include "render/font_atlas.h"
#include "render/gl_functions.h"
#include "render/interface_pass.h"
#include "render/mesh_pass.h"
#include "render/particles.h"
#include "render/screen_layer.h"
#include "render/shader_program.h"
#include "render/sprite_batch.h"

namespace mf {
namespace {

// A clear afternoon sky behind the field.
constexpr float kSky[4] = {0.56f, 0.77f, 0.95f, 1};

// Screen pixels (bottom-left origin) to clip space.
Mat4 PixelMatrix(int width, int height) {
    Mat4 m;
    m.at(0, 0) = 2.0f / static_cast<float>(width);
    m.at(1, 1) = 2.0f / static_cast<float>(height);
    m.at(0, 3) = -1;
    m.at(1, 3) = -1;
    return m;
}

// Pixels per reference pixel for what stands over units: the lowest canvas's factor, so
// bars keep to the interface's proportions, or the screen's height on the usual reference.
float OverlayScale(const World& world, int height) {
    const Canvas* lowest = nullptr;
    for (const Canvas* canvas : world.ActiveComponents<Canvas>())
        if (!lowest || canvas->sort_order < lowest->sort_order) lowest = canvas;
    return lowest ? lowest->scale_factor() : static_cast<float>(height) / 1920.0f;
}

class GlRenderer final : public SceneRenderer {
public:
    bool Create(GlProcLoader loader, const RendererOptions& options, std::string& error) {
        options_ = options;
        if (!gl_.Load(loader, error)) return false;
        font_ = FontAtlas::Load(options.font_path, kFontPixels, error);
        if (!font_) return false;
        text_ = std::make_unique<TextPainter>(*font_);
        if (!meshes_.Create(gl_, options.gles, error)) return false;
        if (!sprites_.Build(gl_, options.gles, "sprite", kSpriteVertexShader, kSpriteFragmentShader,
                            error))
            return false;
        u_matrix_ = sprites_.Uniform(gl_, "u_matrix");
        gl_.UseProgram(sprites_.id());
        gl_.Uniform1i(sprites_.Uniform(gl_, "u_atlas"), 0);
        gl_.UseProgram(0);
        UploadAtlas();
        world_stream_.Create(gl_);
        overlay_stream_.Create(gl_);
        screen_stream_.Create(gl_);
        created_ = true;
        return true;
    }

    ~GlRenderer() override {
        if (!created_) return;
        world_stream_.Destroy(gl_);
        overlay_stream_.Destroy(gl_);
        screen_stream_.Destroy(gl_);
        if (atlas_ != 0) gl_.DeleteTextures(1, &atlas_);
        sprites_.Destroy(gl_);
        meshes_.Destroy(gl_);
    }

    void Draw(const World& world, int width, int height) override {
        const auto started = std::chrono::steady_clock::now();
        stats_.draw_calls = 0;
        stats_.triangles = 0;
        const uint64_t uploads_before = meshes_.cache().uploads();
        if (width > 0 && height > 0) DrawFrame(world, width, height);
        stats_.mesh_uploads = static_cast<int>(meshes_.cache().uploads() - uploads_before);
        stats_.cached_meshes = static_cast<int>(meshes_.cache().size());
        stats_.interface_order_builds = static_cast<int>(interface_.order_builds());
        stats_.cpu_milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
    }

    const RenderStats& stats() const override { return stats_; }
    void set_screen_layer(const ScreenLayer* layer) override { screen_layer_ = layer; }
    void set_reserved_bottom(int pixels) override { reserved_bottom_ = pixels > 0 ? pixels : 0; }

private:
    static constexpr float kFontPixels = 64;

    void UploadAtlas() {
        gl_.GenTextures(1, &atlas_);
        gl_.ActiveTexture(GL_TEXTURE0);
        gl_.BindTexture(GL_TEXTURE_2D, atlas_);
        gl_.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
        gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_R8, FontAtlas::kSize, FontAtlas::kSize, 0, GL_RED,
                       GL_UNSIGNED_BYTE, font_->pixels().data());
        // Type is drawn at a third of the baked size and less: mipmaps keep it smooth.
        gl_.GenerateMipmap(GL_TEXTURE_2D);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    void DrawFrame(const World& world, int width, int height) {
        // The game keeps to the framebuffer above the reserved strip; a strip that would
        // leave it no row is ignored.
        const int bottom = reserved_bottom_ < height ? reserved_bottom_ : 0;
        const int game_height = height - bottom;
        gl_.Viewport(0, 0, width, height);
        gl_.DepthMask(GL_TRUE);
        gl_.ClearColor(kSky[0], kSky[1], kSky[2], kSky[3]);
        gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        gl_.Viewport(0, bottom, width, game_height);
        world_batch_.Clear();
        overlay_batch_.Clear();
        if (const Camera* camera = Camera::main(world)) {
            const CameraView view = CameraView::Of(*camera);
            DrawWorld(world, view);
            overlays_.Add(world, view, OverlayScale(world, game_height), *text_, overlay_batch_);
        }
        interface_.Add(world, *text_, overlay_batch_);
        // With no strip the host's layer shares the interface's one draw.
        const bool own_pass = bottom > 0;
        if (screen_layer_ && !own_pass) AddScreenLayer(*screen_layer_, overlay_batch_);
        gl_.Disable(GL_DEPTH_TEST);
        gl_.Disable(GL_CULL_FACE);
        gl_.Enable(GL_BLEND);
        DrawSprites(overlay_stream_, overlay_batch_, PixelMatrix(width, game_height));
        if (screen_layer_ && own_pass) {
            gl_.Viewport(0, 0, width, height);
            screen_batch_.Clear();
            AddScreenLayer(*screen_layer_, screen_batch_);
            DrawSprites(screen_stream_, screen_batch_, PixelMatrix(width, height));
        }
        gl_.Disable(GL_BLEND);
        gl_.BindVertexArray(0);
    }

    void AddScreenLayer(const ScreenLayer& layer, SpriteBatch& batch) {
        for (const ScreenLayer::Block& block : layer.blocks)
            batch.Block(block.rect, block.radius, block.color);
        for (const ScreenLayer::Line& line : layer.lines)
            text_->Line(line.text, line.rect, line.pixels, line.align, line.color, batch);
    }

    void DrawWorld(const World& world, const CameraView& view) {
        meshes_.Gather(gl_, world, view, options_.ground_height, world_batch_);
        AddParticles(world, view, world_batch_);
        gl_.Enable(GL_DEPTH_TEST);
        gl_.DepthFunc(GL_LEQUAL);
        gl_.Enable(GL_CULL_FACE);
        gl_.CullFace(GL_BACK);
        // Camera space looks along +z with +y up (left-handed, as is clip space), so faces
        // whose vertices wind outward by the right-hand rule appear clockwise on screen.
        gl_.FrontFace(GL_CW);
        gl_.Disable(GL_BLEND);
        meshes_.DrawOpaque(gl_, world, view, stats_);
        // Shade and particles test against the solid world but hide nothing behind them.
        gl_.Enable(GL_BLEND);
        gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl_.DepthMask(GL_FALSE);
        gl_.Disable(GL_CULL_FACE);
        DrawSprites(world_stream_, world_batch_, view.view_projection);
        gl_.Enable(GL_CULL_FACE);
        meshes_.DrawTransparent(gl_, view, stats_);
        gl_.DepthMask(GL_TRUE);
    }

    void DrawSprites(SpriteStream& stream, const SpriteBatch& batch, const Mat4& matrix) {
        if (batch.empty()) return;
        gl_.UseProgram(sprites_.id());
        gl_.UniformMatrix4fv(u_matrix_, 1, GL_FALSE, matrix.m);
        gl_.ActiveTexture(GL_TEXTURE0);
        gl_.BindTexture(GL_TEXTURE_2D, atlas_);
        gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (stream.Draw(gl_, batch)) {
            ++stats_.draw_calls;
            stats_.triangles += static_cast<int>(batch.vertex_count() / 3);
        }
    }

    RendererOptions options_;
    Gl gl_;
    bool created_ = false;
    std::unique_ptr<FontAtlas> font_;
    std::unique_ptr<TextPainter> text_;
    MeshPass meshes_;
    ShaderProgram sprites_;
    GLint u_matrix_ = -1;
    GLuint atlas_ = 0;
    SpriteBatch world_batch_;
    SpriteBatch overlay_batch_;
    SpriteStream world_stream_;
    SpriteStream overlay_stream_;
    SpriteBatch screen_batch_;
    SpriteStream screen_stream_;
    WorldOverlays overlays_;
    InterfacePass interface_;
    RenderStats stats_;
    const ScreenLayer* screen_layer_ = nullptr;
    int reserved_bottom_ = 0;
};

}  // namespace

std::unique_ptr<SceneRenderer> SceneRenderer::Create(GlProcLoader loader,
                                                     const RendererOptions& options,
                                                     std::string& error) {
    auto renderer = std::make_unique<GlRenderer>();
    if (!renderer->Create(loader, options, error)) return nullptr;
    return renderer;
}

}  // namespace mf
