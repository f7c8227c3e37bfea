#pragma once

#include <span>
#include <vector>

#include "platform/math.h"
#include "render/mesh_cache.h"
#include "render/shader_program.h"
#include "render/sprite_batch.h"

namespace mf {

class Camera;
class World;
struct RenderStats;

// What every world-space pass needs of the main camera this frame.
struct CameraView {
    const Camera* camera = nullptr;
    Mat4 view_projection;
    // What the world's passes draw with: view_projection with its depth put into the far half
    // of the depth range, so that the interface's model views, in the near half, need no
    // clear of the depth the world left (a clear costs a software renderer a full pass).
    Mat4 draw_matrix;
    Vec3 position{};
    Vec3 forward{0, 0, 1};
    Vec3 right{1, 0, 0};
    Vec3 up{0, 1, 0};

    static CameraView Of(const Camera& camera);
};

// The meshes under the lights: opaque ones front to back (a software rasteriser skips the
// hidden pixels behind them), then the see-through ones back to front over them. It also
// lays the contact shade of every standing model (a soft dark disc on the field below it),
// so that units and props sit on the ground rather than float over it.
class MeshPass {
public:
    // Hands the program to the driver; Create then takes it (Create alone does both).
    void Start(const Gl& gl, bool gles);
    bool Create(const Gl& gl, bool gles, std::string& error);
    void Destroy(const Gl& gl);

    // Gathers this frame's meshes (uploading any new one) and their contact shade into
    // `shade`, which lies at `ground_height` on the field.
    void Gather(const Gl& gl, const World& world, const CameraView& view, float ground_height,
                SpriteBatch& shade);
    // Whether this frame's ground (see MeshRenderer::ground) is opaque and its top face covers
    // the whole viewport, in front of the camera and inside its depth range: then it writes
    // every pixel's colour and depth, and the frame needs no clear before it.
    bool GroundFillsView(const CameraView& view) const;
    // The ground first, over whatever the buffers hold (it is convex: no face of it needs the
    // depth test against another), then the other opaque meshes front to back.
    void DrawOpaque(const Gl& gl, const World& world, const CameraView& view, RenderStats& stats);
    void DrawTransparent(const Gl& gl, const CameraView& view, RenderStats& stats);

    // One mesh on its own: `model` takes it into a camera space of its own (looking along
    // +z), `projection` onto the current viewport, lit by a fixed light from the viewer's
    // upper left. What a model view in the interface draws.
    void DrawAlone(const Gl& gl, const GpuMesh& gpu, const Mat4& projection, const Mat4& model,
                   Color tint, Color emissive, RenderStats& stats);
    // The GPU copy of a mesh, uploaded now if new; what DrawAlone takes.
    const GpuMesh& Upload(const Gl& gl, const MeshPtr& mesh) { return cache_.Get(gl, mesh); }

    const MeshCache& cache() const { return cache_; }

private:
    struct Item {
        const GpuMesh* gpu;
        Mat4 model;
        float normal[9];
        bool mirrored;
        Color tint;
        Color emissive;
        float depth;  // along the camera's forward axis
    };
    void SetLights(const Gl& gl, const World& world);
    void DrawItems(const Gl& gl, std::span<const Item> items, RenderStats& stats);
    void AddShade(const Item& item, float ground_height, SpriteBatch& shade) const;

    ShaderProgram program_;
    bool started_ = false;
    MeshCache cache_;
    std::vector<Item> opaque_;
    std::vector<Item> transparent_;
    // This frame's opaque ground, when in view (the first one found).
    Item ground_{};
    bool has_ground_ = false;
    struct {
        GLint view_projection, model, normal_matrix, tint, emissive;
        GLint to_light, light_color, sky, ground;
    } u_{};
};

}  // namespace mf
