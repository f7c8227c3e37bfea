#include "render/scene_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/image.h"
#include "platform/model_view.h"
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
    // Maps 0..width and 0..height to -1..1: at width 1080, x 0 gives -1, 540 gives 0 and 1080
    // gives 1. Both sizes must be above zero, which Draw checks before it calls DrawFrame.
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
    // Among canvases with the same sort_order, the first one visited wins. Without a canvas, a
    // screen 960 pixels high gives 0.5.
    const Canvas* lowest = nullptr;
    for (const Canvas* canvas : world.ActiveComponents<Canvas>())
        if (!lowest || canvas->sort_order < lowest->sort_order) lowest = canvas;
    return lowest ? lowest->scale_factor() : static_cast<float>(height) / 1920.0f;
}

// A model view's own camera: the mesh turned about its upright axis through its middle,
// tipped towards the viewer and set back just far enough that its turning span fills the
// share of the rectangle it asks for.
struct ModelShot {
    Mat4 projection;
    Mat4 model;
};

ModelShot FrameModel(const GpuMesh& gpu, const ModelView& view, double seconds, float aspect) {
    constexpr float kDegToRad = 3.14159265f / 180.0f;
    constexpr float kTanHalfFov = 0.2126f;  // a 24 degree lens: little perspective
    const Vec3 lo = gpu.bounds_min, hi = gpu.bounds_max;
    const Vec3 middle = (lo + hi) * 0.5f;
    const float across = std::hypot(hi.x - lo.x, hi.z - lo.z) * 0.5f;
    const float half_height = (hi.y - lo.y) * 0.5f;
    const float pitch = view.pitch * kDegToRad;
    const float tall = half_height * std::cos(pitch) + across * std::fabs(std::sin(pitch));
    const float fill = std::clamp(view.fill, 0.05f, 1.0f);
    const float tan_v = kTanHalfFov, tan_h = kTanHalfFov * aspect;
    const float reach = std::max(tall / tan_v, across / tan_h) / fill;
    const float distance = std::max(reach + across, 0.01f);
    const float radius = std::max(std::hypot(across, half_height), 0.01f);
    // Yaw 0 turns the model's front (+z) towards the viewer, who looks along +z.
    const Quat turn = Quat::AngleAxis(-view.pitch, Vec3::Right()) *
                      Quat::AngleAxis(180 + view.YawAt(seconds), Vec3::Up());
    ModelShot shot;
    const Vec3 axes[3] = {turn * Vec3::Right(), turn * Vec3::Up(), turn * Vec3::Forward()};
    for (int column = 0; column < 3; ++column) {
        shot.model.at(0, column) = axes[column].x;
        shot.model.at(1, column) = axes[column].y;
        shot.model.at(2, column) = axes[column].z;
    }
    const Vec3 moved = turn * (middle * -1.0f) + Vec3{0, 0, distance};
    shot.model.at(0, 3) = moved.x;
    shot.model.at(1, 3) = moved.y;
    shot.model.at(2, 3) = moved.z;
    const float n = std::max(distance - 2 * radius, 0.01f);
    const float f = distance + 2 * radius;
    shot.projection.at(0, 0) = 1 / tan_h;
    shot.projection.at(1, 1) = 1 / tan_v;
    shot.projection.at(2, 2) = (f + n) / (f - n);
    shot.projection.at(2, 3) = -2 * f * n / (f - n);
    shot.projection.at(3, 2) = 1;
    shot.projection.at(3, 3) = 0;
    return shot;
}

// Model views lie in the near half of the depth range, over the world's (see
// CameraView::draw_matrix), each in a slice of it of its own; past this many in a frame the
// depth is cleared and they start again.
constexpr int kDepthSlices = 128;

// The projection's depth squeezed into slice `slice` of kDepthSlices, the first farthest.
void IntoDepthSlice(Mat4& projection, int slice) {
    const float width = 1.0f / kDepthSlices;
    const float middle = -(static_cast<float>(slice) + 0.5f) * width;
    // z_ndc' = z_ndc * width / 2 + middle, written on clip space: z' = z * a + w * b.
    for (int column = 0; column < 4; ++column)
        projection.at(2, column) =
            projection.at(2, column) * width * 0.5f + projection.at(3, column) * middle;
}

class GlRenderer final : public SceneRenderer, private ModelViewSink {
public:
    // Every program is handed to the driver here and asked about in Complete: the driver
    // compiles them while the caller goes on (the page loads its content and profile), then
    // while the font bakes, and the start waits for it once at most.
    bool Begin(GlProcLoader loader, const RendererOptions& options, std::string& error) {
        options_ = options;
        if (!gl_.Load(loader, error)) return false;
        const char* const flat_fragments[kSpritePrograms] = {
            kGlyphFragmentShader, kPlainFragmentShader, kBlockFragmentShader, kIconFragmentShader,
            kInterfaceFragmentShader};
        world_discs_.program.Start(gl_, options.gles, kSpriteVertexShader, kDiscFragmentShader);
        for (int kind = 0; kind < kSpritePrograms; ++kind)
            flat_[kind].program.Start(gl_, options.gles, kInterfaceVertexShader,
                                      flat_fragments[kind], kInterfaceInputs);
        meshes_.Start(gl_, options.gles);
        bake_.program.Start(gl_, options.gles, kInterfaceVertexShader, kIconBakeFragmentShader,
                            kInterfaceInputs);
        // Sent now, not at the end of the caller's task.
        gl_.Flush();
        return true;
    }

    bool Complete(std::string& error) override {
        if (created_) return true;
        const char* const flat_names[kSpritePrograms] = {"glyph", "plain block", "block", "icon",
                                                         "interface"};
        font_ = FontAtlas::Load(options_.font_path, kFontPixels, error);
        if (!font_) return false;
        text_ = std::make_unique<TextPainter>(*font_);
        if (!meshes_.Create(gl_, options_.gles, error)) return false;
        if (!FinishFlat(world_discs_, "disc", error)) return false;
        for (int kind = 0; kind < kSpritePrograms; ++kind) {
            FlatProgram& flat = flat_[kind];
            if (!FinishFlat(flat, flat_names[kind], error)) return false;
            gl_.UseProgram(flat.program.id());
            gl_.Uniform1i(flat.program.Uniform(gl_, "u_icons"), 1);
        }
        gl_.UseProgram(0);
        UploadAtlas();
        world_stream_.Create(gl_);
        if (!BakeIcons(error)) return false;
        overlay_stream_.Create(gl_);
        interface_stream_.Create(gl_);
        screen_stream_.Create(gl_);
        created_ = true;
        return true;
    }

    ~GlRenderer() override {
        if (!created_) return;
        world_stream_.Destroy(gl_);
        overlay_stream_.Destroy(gl_);
        interface_stream_.Destroy(gl_);
        screen_stream_.Destroy(gl_);
        if (atlas_ != 0) gl_.DeleteTextures(1, &atlas_);
        if (icons_ != 0) gl_.DeleteTextures(1, &icons_);
        world_discs_.program.Destroy(gl_);
        for (FlatProgram& flat : flat_) flat.program.Destroy(gl_);
        meshes_.Destroy(gl_);
    }

    void Draw(const World& world, int width, int height) override {
        const auto started = std::chrono::steady_clock::now();
        stats_.draw_calls = 0;
        stats_.triangles = 0;
        stats_.model_views = 0;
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

    // A program of flat things and where its matrix goes.
    struct FlatProgram {
        ShaderProgram program;
        GLint u_matrix = -1;
    };

    bool FinishFlat(FlatProgram& flat, const char* name, std::string& error) {
        if (!flat.program.Finish(gl_, name, error)) return false;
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
        // Type is drawn at a third of the baked size and less: mipmaps keep it smooth. The
        // nearer level alone looks the same and halves the lookup, which the interface
        // program pays on every pixel it covers.
        gl_.GenerateMipmap(GL_TEXTURE_2D);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl_.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    // Every icon's distance fields into a texture of its own, once: the interface then reads
    // an icon's edge at the cost of one lookup. Drawn by the bake program into a framebuffer of
    // ours; the one bound before is bound again.
    bool BakeIcons(std::string& error) {
        FlatProgram& bake = bake_;
        if (!FinishFlat(bake, "icon bake", error)) return false;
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
        // The game keeps to the framebuffer above the reserved strip; a strip that would
        // leave it no row is ignored.
        const int bottom = reserved_bottom_ < height ? reserved_bottom_ : 0;
        const int game_height = height - bottom;
        world_batch_.Clear();
        overlay_batch_.Clear();
        interface_batch_.Clear();
        const Camera* camera = Camera::main(world);
        CameraView view;
        if (camera) {
            view = CameraView::Of(*camera);
            GatherWorld(world, view);
        }
        // A field that fills the whole view writes every pixel's colour and depth first: the
        // clear, a full pass over both buffers on a software rasteriser, would be overwritten.
        // Then only a strip below the game is cleared, its colour alone (nothing is drawn
        // there with depth): 0.2 ms rather than 0.55 for a banner's strip.
        const bool field_fills = camera && meshes_.GroundFillsView(view);
        gl_.Viewport(0, 0, width, height);
        gl_.DepthMask(GL_TRUE);
        gl_.ClearColor(kSky[0], kSky[1], kSky[2], kSky[3]);
        if (!field_fills) {
            gl_.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (bottom > 0) {
            gl_.Enable(GL_SCISSOR_TEST);
            gl_.Scissor(0, 0, width, bottom);
            gl_.Clear(GL_COLOR_BUFFER_BIT);
            gl_.Disable(GL_SCISSOR_TEST);
        }
        gl_.Viewport(0, bottom, width, game_height);
        if (camera) {
            DrawWorld(world, view);
            overlays_.Add(world, view, OverlayScale(world, game_height), *text_, overlay_batch_);
        }
        width_ = width;
        height_ = game_height;
        bottom_ = bottom;
        seconds_ = world.time().real_time();
        model_slice_ = 0;
        // What stands over units lies under the whole interface.
        gl_.Disable(GL_DEPTH_TEST);
        gl_.Disable(GL_CULL_FACE);
        gl_.Enable(GL_BLEND);
        DrawFlat(overlay_stream_, overlay_batch_, width_, height_);
        interface_.Add(world, *text_, interface_batch_, this);
        // With no strip the host's layer shares the interface's last draw.
        const bool own_pass = bottom > 0;
        if (screen_layer_ && !own_pass) AddScreenLayer(*screen_layer_, interface_batch_);
        FlushInterface(interface_batch_);
        if (screen_layer_ && own_pass) {
            gl_.Viewport(0, 0, width, height);
            screen_batch_.Clear();
            AddScreenLayer(*screen_layer_, screen_batch_);
            DrawFlat(screen_stream_, screen_batch_, width, height);
        }
        gl_.Disable(GL_BLEND);
        gl_.BindVertexArray(0);
    }

    // What the interface has gathered, drawn flat over everything before it.
    void FlushInterface(SpriteBatch& batch) {
        FlatState();
        DrawFlat(interface_stream_, batch, width_, height_);
        batch.Clear();
        models_.clear();
    }

    void FlatState() {
        gl_.Disable(GL_DEPTH_TEST);
        gl_.Disable(GL_CULL_FACE);
        gl_.Enable(GL_BLEND);
    }

    // A model view's place among the interface's elements, kept in the batch: it is drawn
    // when the batch is, after what lies under it and before what lies over it.
    void Model(const ModelView& view, const Rect& rect, SpriteBatch& batch) override {
        if (!view.mesh) return;
        batch.ModelPlace(rect, models_.size());
        models_.push_back({&view, rect});
    }

    // The model into its rectangle alone (its own depth, its own camera). Rectangles are in
    // the game's area, above any strip.
    void DrawModel(const ModelView& view, const Rect& rect) {
        const int x0 = static_cast<int>(std::lround(rect.min.x));
        const int y0 = static_cast<int>(std::lround(rect.min.y));
        const int x1 = static_cast<int>(std::lround(rect.max.x));
        const int y1 = static_cast<int>(std::lround(rect.max.y));
        // The scissor keeps any stray pixel to the part on screen.
        const int sx0 = std::max(x0, 0), sy0 = std::max(y0, 0);
        const int sx1 = std::min(x1, width_), sy1 = std::min(y1, height_);
        if (sx1 <= sx0 || sy1 <= sy0) return;
        const GpuMesh& gpu = meshes_.Upload(gl_, view.mesh);
        if (gpu.index_count == 0) return;
        gl_.Enable(GL_SCISSOR_TEST);
        gl_.Scissor(sx0, sy0 + bottom_, sx1 - sx0, sy1 - sy0);
        gl_.Viewport(x0, y0 + bottom_, x1 - x0, y1 - y0);
        gl_.DepthMask(GL_TRUE);
        // Each model takes a slice of the depth range's near half, nearer than the ones
        // before: it lies over the world, a later view over an earlier one, and no rectangle
        // needs a clear of its own (on a software rasteriser a partial clear costs as much as
        // a whole one). Only a frame of more models than slices clears, to start again.
        if (model_slice_ > 0 && model_slice_ % kDepthSlices == 0) {
            gl_.Disable(GL_SCISSOR_TEST);
            gl_.Clear(GL_DEPTH_BUFFER_BIT);
            gl_.Enable(GL_SCISSOR_TEST);
        }
        const int slice = model_slice_++ % kDepthSlices;
        gl_.Enable(GL_DEPTH_TEST);
        gl_.DepthFunc(GL_LEQUAL);
        gl_.Enable(GL_CULL_FACE);
        gl_.CullFace(GL_BACK);
        gl_.Disable(GL_BLEND);
        ModelShot shot = FrameModel(gpu, view, seconds_,
                                    static_cast<float>(x1 - x0) / static_cast<float>(y1 - y0));
        IntoDepthSlice(shot.projection, slice);
        const Color black{0, 0, 0, 1};
        const Color none{0, 0, 0, 0};
        meshes_.DrawAlone(gl_, gpu, shot.projection, shot.model,
                          view.silhouette ? black : Color{1, 1, 1, 1},
                          view.silhouette ? view.silhouette_color : none, stats_);
        gl_.Disable(GL_SCISSOR_TEST);
        gl_.Viewport(0, bottom_, width_, height_);
        ++stats_.model_views;
    }

    void AddScreenLayer(const ScreenLayer& layer, SpriteBatch& batch) {
        for (const ScreenLayer::Block& block : layer.blocks)
            batch.Block(block.rect, block.radius, block.color);
        for (const ScreenLayer::Line& line : layer.lines)
            text_->Line(line.text, line.rect, line.pixels, line.align, line.color, batch);
    }

    void GatherWorld(const World& world, const CameraView& view) {
        meshes_.Gather(gl_, world, view, options_.ground_height, world_batch_);
        AddParticles(world, view, world_batch_);
    }

    void DrawWorld(const World& world, const CameraView& view) {
        gl_.DepthMask(GL_TRUE);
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
        DrawSprites(world_discs_, world_stream_, world_batch_, view.draw_matrix);
        gl_.Enable(GL_CULL_FACE);
        meshes_.DrawTransparent(gl_, view, stats_);
        gl_.DepthMask(GL_TRUE);
    }

    // The textures every flat program may read, and the blending they all take.
    void BindFlatTextures() {
        gl_.ActiveTexture(GL_TEXTURE1);
        gl_.BindTexture(GL_TEXTURE_2D, icons_);
        gl_.ActiveTexture(GL_TEXTURE0);
        gl_.BindTexture(GL_TEXTURE_2D, atlas_);
        gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }

    // The whole batch in one program.
    void DrawSprites(const FlatProgram& flat, SpriteStream& stream, const SpriteBatch& batch,
                     const Mat4& matrix) {
        if (batch.empty()) return;
        gl_.UseProgram(flat.program.id());
        gl_.UniformMatrix4fv(flat.u_matrix, 1, GL_FALSE, matrix.m);
        BindFlatTextures();
        if (!stream.Draw(gl_, batch)) return;
        stats_.triangles += static_cast<int>(batch.vertex_count() / 3);
        ++stats_.draw_calls;
    }

    // A batch of the interface or of what stands over units, `width` x `height` pixels: in
    // runs of one kind, each in the program of its kind, in an order that draws the same
    // picture as the batch's own.
    void DrawFlat(SpriteStream& stream, const SpriteBatch& batch, int width, int height) {
        if (batch.pieces().empty()) return;
        order_.Build(batch, {static_cast<float>(width), static_cast<float>(height)});
        stream.Upload(gl_, order_.vertices());
        BindFlatTextures();
        const Mat4 matrix = PixelMatrix(width, height);
        bool matrix_set[kSpritePrograms] = {};
        for (const SpriteOrder::Run& run : order_.runs()) {
            if (run.kind == SpriteKind::kModel) {
                const PendingModel& model = models_[run.model];
                DrawModel(*model.view, model.rect);
                FlatState();
                stream.Bind(gl_);
                continue;
            }
            const int kind = static_cast<int>(run.kind);
            const FlatProgram& flat = flat_[kind];
            gl_.UseProgram(flat.program.id());
            if (!matrix_set[kind]) {
                gl_.UniformMatrix4fv(flat.u_matrix, 1, GL_FALSE, matrix.m);
                matrix_set[kind] = true;
            }
            stream.DrawPart(gl_, run.first, run.count);
            ++stats_.draw_calls;
        }
        stats_.triangles += static_cast<int>(batch.vertex_count() / 3);
    }

    RendererOptions options_;
    Gl gl_;
    bool created_ = false;
    std::unique_ptr<FontAtlas> font_;
    std::unique_ptr<TextPainter> text_;
    MeshPass meshes_;
    // The world's discs (shade, particles) take a program of discs alone; the interface and
    // what stands over units one program per kind of piece (see SpriteKind).
    FlatProgram world_discs_;
    // Started with the others in Begin, used once by BakeIcons and destroyed.
    FlatProgram bake_;
    FlatProgram flat_[kSpritePrograms];
    SpriteOrder order_;
    // The model views of the interface batch, by the number their places carry.
    struct PendingModel {
        const ModelView* view;
        Rect rect;
    };
    std::vector<PendingModel> models_;
    GLuint atlas_ = 0;
    GLuint icons_ = 0;
    SpriteBatch world_batch_;
    // What stands over units (plain bars and texts), then the interface.
    SpriteBatch overlay_batch_;
    SpriteBatch interface_batch_;
    SpriteStream world_stream_;
    SpriteStream overlay_stream_;
    SpriteStream interface_stream_;
    // The host's layer when it has a strip of its own under the game's area.
    SpriteBatch screen_batch_;
    SpriteStream screen_stream_;
    WorldOverlays overlays_;
    InterfacePass interface_;
    RenderStats stats_;
    const ScreenLayer* screen_layer_ = nullptr;
    int reserved_bottom_ = 0;
    // This frame's game area (above the strip) and clock, for the model views.
    int width_ = 0;
    int height_ = 0;
    int bottom_ = 0;
    double seconds_ = 0;
    int model_slice_ = 0;  // model views drawn so far this frame
};

}  // namespace

std::unique_ptr<SceneRenderer> SceneRenderer::Begin(GlProcLoader loader,
                                                    const RendererOptions& options,
                                                    std::string& error) {
    auto renderer = std::make_unique<GlRenderer>();
    if (!renderer->Begin(loader, options, error)) return nullptr;
    return renderer;
}

std::unique_ptr<SceneRenderer> SceneRenderer::Create(GlProcLoader loader,
                                                     const RendererOptions& options,
                                                     std::string& error) {
    std::unique_ptr<SceneRenderer> renderer = Begin(loader, options, error);
    if (!renderer || !renderer->Complete(error)) return nullptr;
    return renderer;
}

}  // namespace mf
