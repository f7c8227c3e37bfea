#include "render/mesh_pass.h"

#include <algorithm>
#include <cmath>

#include "platform/camera.h"
#include "platform/light.h"
#include "platform/mesh_renderer.h"
#include "platform/world.h"
#include "render/scene_renderer.h"

namespace mf {
namespace {

// Sizes the light arrays sent to the shader; lights past this count still add their ambient part.
constexpr int kMaxLights = 3;
// A model shades the ground when it stands at least this tall and covers at most this
// much of it (half across): units, props and the gift; not the field, the tiles or arrows.
constexpr float kShadeMinHeight = 0.3f;
constexpr float kShadeMaxHalfWidth = 2.5f;
// Above the tiles' tops (the lit one included), so the shade lies over them.
constexpr float kShadeLift = 0.045f;
// A model this far above the field casts no shade; below that it fades and widens.
constexpr float kShadeFadeHeight = 2.5f;

// Columns 0 to 2 are the model's axes with their scale, column 3 its position in the world.
Vec3 Column(const Mat4& m, int c) {
    return {m.at(0, c), m.at(1, c), m.at(2, c)};
}

// The inverse transpose of the matrix's upper 3x3 up to a positive factor (its cofactors,
// signed by its determinant): enough for normals the shader normalises anyway.
void NormalMatrix(const Mat4& m, float out[9], bool& mirrored) {
    const Vec3 a = Column(m, 0), b = Column(m, 1), c = Column(m, 2);
    // Cross products of the axes are the cofactor columns. With a scale of (2, 1, 1) they have
    // lengths 1, 2, 2, which is the true inverse transpose (0.5, 1, 1) times the determinant 2.
    const Vec3 ca = Cross(b, c), cb = Cross(c, a), cc = Cross(a, b);
    const float det = Dot(a, ca);
    mirrored = det < 0;
    // Dividing by a negative determinant would flip the sign, so it is applied here; without it
    // the normals of a mirrored model would point inward.
    const float s = mirrored ? -1.0f : 1.0f;
    const Vec3 cols[3] = {ca * s, cb * s, cc * s};
    // Written column by column, as GL reads it with transpose set to GL_FALSE.
    for (int i = 0; i < 3; ++i) {
        out[i * 3 + 0] = cols[i].x;
        out[i * 3 + 1] = cols[i].y;
        out[i * 3 + 2] = cols[i].z;
    }
}

// Whether the box from `lo` to `hi` under `clip` (model to clip space) lies wholly beyond
// one of the view's planes: no pixel of it shows, so it need not be drawn at all.
bool OutsideView(const Mat4& clip, Vec3 lo, Vec3 hi) {
    int beyond[6] = {};
    for (int i = 0; i < 8; ++i) {
        const Vec3 p{i & 1 ? hi.x : lo.x, i & 2 ? hi.y : lo.y, i & 4 ? hi.z : lo.z};
        float w = 1;
        const Vec3 c = clip.TransformPoint(p, &w);
        beyond[0] += c.x < -w;
        beyond[1] += c.x > w;
        beyond[2] += c.y < -w;
        beyond[3] += c.y > w;
        beyond[4] += c.z < -w;
        beyond[5] += c.z > w;
    }
    for (int count : beyond)
        if (count == 8) return true;
    return false;
}

}  // namespace

CameraView CameraView::Of(const Camera& camera) {
    CameraView view;
    view.camera = &camera;
    view.view_projection = camera.ProjectionMatrix() * camera.ViewMatrix();
    // z_ndc' = (z_ndc + 1) / 2, written on clip space: z' = (z + w) / 2.
    view.draw_matrix = view.view_projection;
    for (int column = 0; column < 4; ++column)
        view.draw_matrix.at(2, column) =
            (view.view_projection.at(2, column) + view.view_projection.at(3, column)) * 0.5f;
    const Transform& t = camera.transform();
    const Quat rotation = t.rotation();
    view.position = t.position();
    view.forward = rotation * Vec3::Forward();
    view.right = rotation * Vec3::Right();
    view.up = rotation * Vec3::Up();
    return view;
}

void MeshPass::Start(const Gl& gl, bool gles) {
    program_.Start(gl, gles, kMeshVertexShader, kMeshFragmentShader);
    started_ = true;
}

bool MeshPass::Create(const Gl& gl, bool gles, std::string& error) {
    if (!started_) Start(gl, gles);
    if (!program_.Finish(gl, "mesh", error)) return false;
    u_.view_projection = program_.Uniform(gl, "u_view_projection");
    u_.model = program_.Uniform(gl, "u_model");
    u_.normal_matrix = program_.Uniform(gl, "u_normal_matrix");
    u_.tint = program_.Uniform(gl, "u_tint");
    u_.emissive = program_.Uniform(gl, "u_emissive");
    u_.to_light = program_.Uniform(gl, "u_to_light");
    u_.light_color = program_.Uniform(gl, "u_light_color");
    u_.sky = program_.Uniform(gl, "u_sky");
    u_.ground = program_.Uniform(gl, "u_ground");
    return true;
}

void MeshPass::Destroy(const Gl& gl) {
    cache_.Destroy(gl);
    program_.Destroy(gl);
}

void MeshPass::Gather(const Gl& gl, const World& world, const CameraView& view, float ground_height,
                      SpriteBatch& shade) {
    opaque_.clear();
    transparent_.clear();
    has_ground_ = false;
    for (const MeshRenderer* renderer : world.ActiveComponents<MeshRenderer>()) {
        if (!renderer->mesh) continue;
        const GpuMesh& gpu = cache_.Get(gl, renderer->mesh);
        if (gpu.index_count == 0 || renderer->material.tint.a <= 0) continue;
        Item item;
        item.gpu = &gpu;
        item.model = renderer->transform().LocalToWorldMatrix();
        NormalMatrix(item.model, item.normal, item.mirrored);
        item.tint = renderer->material.tint;
        item.emissive = renderer->material.emissive;
        item.depth = Dot(Column(item.model, 3) - view.position, view.forward);
        // Its shade may reach into the view when the model does not.
        AddShade(item, ground_height, shade);
        // What lies out of the view costs a software renderer its vertices and clipping.
        if (OutsideView(view.view_projection * item.model, gpu.bounds_min, gpu.bounds_max))
            continue;
        if (renderer->ground && !has_ground_ && item.tint.a >= 1) {
            ground_ = item;
            has_ground_ = true;
            continue;
        }
        (item.tint.a < 1 ? transparent_ : opaque_).push_back(item);
    }
    // In place, no buffer taken: a frame sorts a hundred or so items.
    std::sort(opaque_.begin(), opaque_.end(),
              [](const Item& a, const Item& b) { return a.depth < b.depth; });
    std::sort(transparent_.begin(), transparent_.end(),
              [](const Item& a, const Item& b) { return a.depth > b.depth; });
}

// Estimates the model's size from its local bounds and the length of each axis, so scale counts
// but a tilt does not.
void MeshPass::AddShade(const Item& item, float ground_height, SpriteBatch& shade) const {
    const Vec3 lo = item.gpu->bounds_min, hi = item.gpu->bounds_max;
    const Vec3 ax = Column(item.model, 0), ay = Column(item.model, 1), az = Column(item.model, 2);
    const float height = (hi.y - lo.y) * ay.Length();
    const float half_x = (hi.x - lo.x) * 0.5f * ax.Length();
    const float half_z = (hi.z - lo.z) * 0.5f * az.Length();
    const float half = std::max(half_x, half_z);
    if (height < kShadeMinHeight || half > kShadeMaxHalfWidth || half <= 0) return;
    // The middle of the bounds' underside, carried into the world. A foot below the ground counts
    // as standing on it and gets full shade.
    const Vec3 foot = item.model.TransformPoint({(lo.x + hi.x) * 0.5f, lo.y, (lo.z + hi.z) * 0.5f});
    const float above = std::max(0.0f, foot.y - ground_height);
    const float fade = 1 - above / kShadeFadeHeight;
    if (fade <= 0) return;
    // On the ground the radius is 1.05 times the half width and the alpha 0.5. At 1.25 above it
    // fade is 0.5, so the radius grows to 1.2 times and the alpha drops to 0.25 for an opaque
    // tint.
    const float radius = half * (1.05f + 0.3f * (1 - fade));
    const Vec3 center{foot.x, ground_height + kShadeLift, foot.z};
    // The two axes run along x and z, so the disc lies flat whatever the model's rotation.
    shade.Disc(center, {radius, 0, 0}, {0, 0, radius}, 1.4f,
               {0.05f, 0.07f, 0.02f, 0.5f * fade * std::min(1.0f, item.tint.a)});
}

void MeshPass::SetLights(const Gl& gl, const World& world) {
    float to_light[kMaxLights * 3] = {};
    float color[kMaxLights * 3] = {};
    Vec3 ambient{};
    int count = 0;
    for (const Light* light : world.ActiveComponents<Light>()) {
        const LightDef& d = light->def;
        ambient +=
            Vec3{d.ambient_color.r, d.ambient_color.g, d.ambient_color.b} * d.ambient_intensity;
        if (count == kMaxLights) continue;
        const Vec3 toward = -light->direction();
        to_light[count * 3 + 0] = toward.x;
        to_light[count * 3 + 1] = toward.y;
        to_light[count * 3 + 2] = toward.z;
        color[count * 3 + 0] = d.color.r * d.intensity;
        color[count * 3 + 1] = d.color.g * d.intensity;
        color[count * 3 + 2] = d.color.b * d.intensity;
        ++count;
    }
    // Without a light the scene is shown flat rather than black.
    if (count == 0) ambient = {0.9f, 0.9f, 0.9f};
    // Light from the sky above, less bounced back from the grass below.
    const float sky[3] = {ambient.x, ambient.y, ambient.z};
    const float ground[3] = {ambient.x * 0.55f, ambient.y * 0.6f, ambient.z * 0.45f};
    gl.Uniform3fv(u_.to_light, kMaxLights, to_light);
    gl.Uniform3fv(u_.light_color, kMaxLights, color);
    gl.Uniform3fv(u_.sky, 1, sky);
    gl.Uniform3fv(u_.ground, 1, ground);
}

bool MeshPass::GroundFillsView(const CameraView& view) const {
    if (!has_ground_) return false;
    const Item& ground = ground_;
    const Vec3 lo = ground.gpu->bounds_min, hi = ground.gpu->bounds_max;
    // The top face must face the camera: its normal (the normal matrix's middle column).
    const Vec3 normal{ground.normal[3], ground.normal[4], ground.normal[5]};
    const Vec3 on_top = ground.model.TransformPoint({lo.x, hi.y, lo.z});
    if (Dot(view.position - on_top, normal) <= 0) return false;
    const Mat4 clip = view.view_projection * ground.model;
    const Vec3 local[4] = {
        {lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    Vec2 corner[4];
    for (int i = 0; i < 4; ++i) {
        float w = 1;
        const Vec3 c = clip.TransformPoint(local[i], &w);
        // Wholly between the near and far planes, so that no part of the face is clipped.
        if (w <= 0 || c.z < -w || c.z > w) return false;
        corner[i] = {c.x / w, c.y / w};
    }
    auto cross = [](Vec2 a, Vec2 b, Vec2 p) {
        return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
    };
    const float turn = cross(corner[0], corner[1], corner[2]);
    // The viewport's corners, a little past its edges so that no pixel of the rim is left to
    // the rasteriser's rules, must lie inside the face's quad (it is convex).
    constexpr float kReach = 1.02f;
    for (Vec2 p : {Vec2{-kReach, -kReach}, Vec2{kReach, -kReach}, Vec2{kReach, kReach},
                   Vec2{-kReach, kReach}})
        for (int i = 0; i < 4; ++i)
            if (cross(corner[i], corner[(i + 1) % 4], p) * turn <= 0) return false;
    return true;
}

void MeshPass::DrawOpaque(const Gl& gl, const World& world, const CameraView& view,
                          RenderStats& stats) {
    gl.UseProgram(program_.id());
    gl.UniformMatrix4fv(u_.view_projection, 1, GL_FALSE, view.draw_matrix.m);
    SetLights(gl, world);
    if (has_ground_) {
        // Nothing is drawn before it: its depth is written, never compared.
        gl.DepthFunc(GL_ALWAYS);
        DrawItems(gl, {&ground_, 1}, stats);
        gl.DepthFunc(GL_LEQUAL);
    }
    DrawItems(gl, opaque_, stats);
}

void MeshPass::DrawTransparent(const Gl& gl, const CameraView& view, RenderStats& stats) {
    if (transparent_.empty()) return;
    gl.UseProgram(program_.id());
    gl.UniformMatrix4fv(u_.view_projection, 1, GL_FALSE, view.draw_matrix.m);
    DrawItems(gl, transparent_, stats);
}

void MeshPass::DrawItems(const Gl& gl, std::span<const Item> items, RenderStats& stats) {
    bool mirrored = false;
    for (const Item& item : items) {
        // A mirrored transform turns the faces' winding over.
        if (item.mirrored != mirrored) {
            mirrored = item.mirrored;
            gl.FrontFace(mirrored ? GL_CCW : GL_CW);
        }
        gl.UniformMatrix4fv(u_.model, 1, GL_FALSE, item.model.m);
        gl.UniformMatrix3fv(u_.normal_matrix, 1, GL_FALSE, item.normal);
        const float tint[4] = {item.tint.r, item.tint.g, item.tint.b, item.tint.a};
        const float emissive[3] = {item.emissive.r, item.emissive.g, item.emissive.b};
        gl.Uniform4fv(u_.tint, 1, tint);
        gl.Uniform3fv(u_.emissive, 1, emissive);
        gl.BindVertexArray(item.gpu->vao);
        gl.DrawElements(GL_TRIANGLES, item.gpu->index_count, GL_UNSIGNED_SHORT, nullptr);
        ++stats.draw_calls;
        stats.triangles += item.gpu->index_count / 3;
    }
    if (mirrored) gl.FrontFace(GL_CW);
}

void MeshPass::DrawAlone(const Gl& gl, const GpuMesh& gpu, const Mat4& projection,
                         const Mat4& model, Color tint, Color emissive, RenderStats& stats) {
    if (gpu.index_count == 0) return;
    gl.UseProgram(program_.id());
    gl.UniformMatrix4fv(u_.view_projection, 1, GL_FALSE, projection.m);
    // A key light from the viewer's upper left and a soft sky: the model reads as a solid
    // wherever it stands, whatever the field's lights are doing.
    const Vec3 toward = Vec3{-0.45f, 0.75f, -0.6f}.Normalized();
    const float to_light[kMaxLights * 3] = {toward.x, toward.y, toward.z};
    const float color[kMaxLights * 3] = {0.75f, 0.72f, 0.66f};
    const float sky[3] = {0.5f, 0.52f, 0.58f};
    const float ground[3] = {0.26f, 0.26f, 0.28f};
    gl.Uniform3fv(u_.to_light, kMaxLights, to_light);
    gl.Uniform3fv(u_.light_color, kMaxLights, color);
    gl.Uniform3fv(u_.sky, 1, sky);
    gl.Uniform3fv(u_.ground, 1, ground);
    float normal[9];
    bool mirrored = false;
    NormalMatrix(model, normal, mirrored);
    gl.FrontFace(mirrored ? GL_CCW : GL_CW);
    gl.UniformMatrix4fv(u_.model, 1, GL_FALSE, model.m);
    gl.UniformMatrix3fv(u_.normal_matrix, 1, GL_FALSE, normal);
    const float tint4[4] = {tint.r, tint.g, tint.b, tint.a};
    const float emissive3[3] = {emissive.r, emissive.g, emissive.b};
    gl.Uniform4fv(u_.tint, 1, tint4);
    gl.Uniform3fv(u_.emissive, 1, emissive3);
    gl.BindVertexArray(gpu.vao);
    gl.DrawElements(GL_TRIANGLES, gpu.index_count, GL_UNSIGNED_SHORT, nullptr);
    gl.FrontFace(GL_CW);
    ++stats.draw_calls;
    stats.triangles += gpu.index_count / 3;
}

}  // namespace mf
