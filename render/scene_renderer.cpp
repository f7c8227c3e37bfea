#include "render/scene_renderer.h"

#include <chrono>

#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/image.h"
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
// The icons of Image::Shape after the block.
constexpr int kIconCount = static_cast<int>(Image::Shape::Flag);
static_assert(kIconCount <= kIconCells * kIconCells, "give the baked icons more cells");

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
        if (!BuildFlat(world_sprites_, "sprite", kSpriteVertexShader, kSpriteFragmentShader,
                       error) ||
            !BuildFlat(interface_sprites_, "interface", kInterfaceVertexShader,
                       kInterfaceFragmentShader, error))
            return false;
        gl_.UseProgram(interface_sprites_.program.id());
        gl_.Uniform1i(interface_sprites_.program.Uniform(gl_, "u_icons"), 1);
        gl_.UseProgram(0);
        UploadAtlas();
        world_stream_.Create(gl_);
        if (!BakeIcons(error)) return false;
        overlay_stream_.Create(gl_);
        interface_stream_.Create(gl_);
        created_ = true;
        return true;
    }

    ~GlRenderer() override {
        if (!created_) return;
        world_stream_.Destroy(gl_);
        overlay_stream_.Destroy(gl_);
        interface_stream_.Destroy(gl_);
        if (atlas_ != 0) gl_.DeleteTextures(1, &atlas_);
        if (icons_ != 0) gl_.DeleteTextures(1, &icons_);
        world_sprites_.program.Destroy(gl_);
        interface_sprites_.program.Destroy(gl_);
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

private:
    static constexpr float kFontPixels = 64;

    // A program of flat things and where its matrix goes.
    struct FlatProgram {
        ShaderProgram program;
        GLint u_matrix = -1;
    };

    bool BuildFlat(FlatProgram& flat, const char* name, const char* vertex, const char* fragment,
                   std::string& error) {
        if (!flat.program.Build(gl_, options_.gles, name, vertex, fragment, error)) return false;
        flat.u_matrix = flat.program.Uniform(gl_, "u_matrix");
        gl_.UseProgram(flat.program.id());
        gl_.Uniform1i(flat.program.Uniform(gl_, "u_atlas"), 0);
        gl_.UseProgram(0);
        return true;
    }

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

    // Every icon's distance fields into a texture of its own, once: the interface then reads
    // an icon's edge at the cost of one lookup. Drawn by the bake program into a framebuffer of
    // ours; the one bound before is bound again.
    bool BakeIcons(std::string& error) {
        FlatProgram bake;
        if (!BuildFlat(bake, "icon bake", kInterfaceVertexShader, kIconBakeFragmentShader, error))
            return false;
        constexpr int kSide = kIconCells * kIconCellPixels;
        gl_.GenTextures(1, &icons_);
        gl_.ActiveTexture(GL_TEXTURE1);
        gl_.BindTexture(GL_TEXTURE_2D, icons_);
        gl_.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSide, kSide, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                       nullptr);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        GLint previous = 0;
        gl_.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        GLuint framebuffer = 0;
        gl_.GenFramebuffers(1, &framebuffer);
        gl_.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
        gl_.FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, icons_, 0);
        const bool complete = gl_.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (complete) {
            SpriteBatch cells;
            for (int icon = 1; icon <= kIconCount; ++icon) {
                const int at = icon - 1;
                const Vec2 min{static_cast<float>(at % kIconCells * kIconCellPixels),
                               static_cast<float>(at / kIconCells * kIconCellPixels)};
                const Vec2 max = min + Vec2{kIconCellPixels, kIconCellPixels};
                cells.IconCell({min, max}, kIconReach, icon);
            }
            SpriteStream stream;
            stream.Create(gl_);
            gl_.Viewport(0, 0, kSide, kSide);
            gl_.Disable(GL_BLEND);
            gl_.Disable(GL_DEPTH_TEST);
            gl_.ClearColor(0, 0, 0, 0);
            gl_.Clear(GL_COLOR_BUFFER_BIT);
            DrawSprites(bake, stream, cells, PixelMatrix(kSide, kSide));
            stream.Destroy(gl_);
        }
        gl_.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        gl_.DeleteFramebuffers(1, &framebuffer);
        gl_.ActiveTexture(GL_TEXTURE0);
        bake.program.Destroy(gl_);
        if (!complete) error = "the icons' framebuffer is not complete";
        return complete;
    }

    void DrawFrame(const World& world, int width, int height) {
        gl_.Viewport(0, 0, width, height);
        gl_.DepthMask(GL_TRUE);
        gl_.ClearColor(kSky[0], kSky[1], kSky[2], kSky[3]);
        gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        world_batch_.Clear();
        overlay_batch_.Clear();
        interface_batch_.Clear();
        if (const Camera* camera = Camera::main(world)) {
            const CameraView view = CameraView::Of(*camera);
            DrawWorld(world, view);
            overlays_.Add(world, view, OverlayScale(world, height), *text_, overlay_batch_);
        }
        interface_.Add(world, *text_, interface_batch_);
        if (screen_layer_) AddScreenLayer(*screen_layer_);
        gl_.Disable(GL_DEPTH_TEST);
        gl_.Disable(GL_CULL_FACE);
        gl_.Enable(GL_BLEND);
        const Mat4 pixels = PixelMatrix(width, height);
        DrawSprites(world_sprites_, overlay_stream_, overlay_batch_, pixels);
        DrawSprites(interface_sprites_, interface_stream_, interface_batch_, pixels);
        gl_.Disable(GL_BLEND);
        gl_.BindVertexArray(0);
    }

    void AddScreenLayer(const ScreenLayer& layer) {
        for (const ScreenLayer::Block& block : layer.blocks)
            interface_batch_.Block(block.rect, block.radius, block.color);
        for (const ScreenLayer::Line& line : layer.lines)
            text_->Line(line.text, line.rect, line.pixels, line.align, line.color,
                        interface_batch_);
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
        DrawSprites(world_sprites_, world_stream_, world_batch_, view.view_projection);
        gl_.Enable(GL_CULL_FACE);
        meshes_.DrawTransparent(gl_, view, stats_);
        gl_.DepthMask(GL_TRUE);
    }

    void DrawSprites(const FlatProgram& flat, SpriteStream& stream, const SpriteBatch& batch,
                     const Mat4& matrix) {
        if (batch.empty()) return;
        gl_.UseProgram(flat.program.id());
        gl_.UniformMatrix4fv(flat.u_matrix, 1, GL_FALSE, matrix.m);
        gl_.ActiveTexture(GL_TEXTURE1);
        gl_.BindTexture(GL_TEXTURE_2D, icons_);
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
    // The world's discs take the lean program; the interface's shapes the full one.
    FlatProgram world_sprites_;
    FlatProgram interface_sprites_;
    GLuint atlas_ = 0;
    GLuint icons_ = 0;
    SpriteBatch world_batch_;
    // What stands over units (plain bars and texts) in the lean program, then the interface.
    SpriteBatch overlay_batch_;
    SpriteBatch interface_batch_;
    SpriteStream world_stream_;
    SpriteStream overlay_stream_;
    SpriteStream interface_stream_;
    WorldOverlays overlays_;
    InterfacePass interface_;
    RenderStats stats_;
    const ScreenLayer* screen_layer_ = nullptr;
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
