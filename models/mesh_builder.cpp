#include "models/mesh_builder.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "platform/assert.h"

namespace mf {
namespace {

// Below this a triangle has no direction to face and is left out.
constexpr float kMinDoubleArea = 1e-9f;
// How near a corner must be to a box's surface to count as on it.
constexpr float kOnSurface = 1e-5f;

}  // namespace

MeshBuilder::MeshBuilder(std::string name) {
    mesh_.name = std::move(name);
}

MeshBuilder& MeshBuilder::Triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 inside, Color color) {
    Vec3 n = Cross(b - a, c - a);
    const float length = n.Length();
    // The length is twice the triangle's area; testing it first also keeps the division below away
    // from zero.
    if (length < kMinDoubleArea) return *this;
    n = n / length;
    // A normal pointing towards inside is turned round, and swapping two corners reverses the
    // winding to match. With corners (0,0,0), (1,0,0), (0,1,0) and inside at (0,0,1), the dot
    // product is -1, so the normal (0,0,1) becomes (0,0,-1).
    if (Dot(n, (a + b + c) / 3 - inside) < 0) {
        std::swap(b, c);
        n = -n;
    }
    MF_ASSERT(mesh_.positions.size() + 3 <= std::numeric_limits<uint16_t>::max(),
              "a model outgrew 16-bit indices: split it into meshes or use fewer faces");
    for (Vec3 p : {a, b, c}) {
        // Read before the push below, the size is the index the new vertex is about to get.
        mesh_.indices.push_back(static_cast<uint16_t>(mesh_.positions.size()));
        mesh_.positions.push_back(p);
        mesh_.normals.push_back(n);
        mesh_.colors.push_back(color);
    }
    return *this;
}

// The corners must run round the edge, since the split is along a to c.
void MeshBuilder::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside, Color color) {
    Triangle(a, b, c, inside, color);
    Triangle(a, c, d, inside, color);
}

MeshBuilder& MeshBuilder::Box(Vec3 center, Vec3 size, Color color, Quat rotation) {
    const Vec3 h = size * 0.5f;
    const std::size_t first = mesh_.indices.size() / 3;
    Vec3 v[8];
    for (int i = 0; i < 8; ++i) {
        const Vec3 local{i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z};
        v[i] = center + rotation * local;
    }
    // Corner i has +x when bit 0 is set, +y for bit 1, +z for bit 2.
    Quad(v[0], v[1], v[3], v[2], center, color);  // -z
    Quad(v[4], v[5], v[7], v[6], center, color);  // +z
    Quad(v[0], v[2], v[6], v[4], center, color);  // -x
    Quad(v[1], v[3], v[7], v[5], center, color);  // +x
    Quad(v[0], v[1], v[5], v[4], center, color);  // -y
    Quad(v[2], v[3], v[7], v[6], center, color);  // +y
    // Loose by far more than the rounding of a turned corner, and by the surface's tolerance.
    Vec3 low = v[0], high = v[0];
    for (const Vec3& corner : v) {
        low = {std::min(low.x, corner.x), std::min(low.y, corner.y), std::min(low.z, corner.z)};
        high = {std::max(high.x, corner.x), std::max(high.y, corner.y), std::max(high.z, corner.z)};
    }
    const float slack = 4 * kOnSurface + 1e-3f * (h.x + h.y + h.z);
    const Vec3 loose{slack, slack, slack};
    solids_.push_back(
        {center, h, rotation, first, mesh_.indices.size() / 3, low - loose, high + loose});
    return *this;
}

MeshBuilder& MeshBuilder::Column(Vec3 base, float bottom, float top, float height, int sides,
                                 Color color, Quat rotation) {
    MF_ASSERT(sides >= 3, "a column needs at least three sides");
    const Vec3 inside = base + rotation * Vec3{0, height * 0.5f, 0};
    const Vec3 low_center = base;
    const Vec3 high_center = base + rotation * Vec3{0, height, 0};
    auto ring = [&](float radius, float y, int i) {
        const float angle = 2 * kPi * static_cast<float>(i) / static_cast<float>(sides);
        return base + rotation * Vec3{radius * std::cos(angle), y, radius * std::sin(angle)};
    };
    for (int i = 0; i < sides; ++i) {
        const Vec3 b0 = ring(bottom, 0, i), b1 = ring(bottom, 0, i + 1);
        const Vec3 t0 = ring(top, height, i), t1 = ring(top, height, i + 1);
        // A cone's sides meet at the apex, so one triangle per side replaces the quad and cap: 7
        // sides with a base give 14 triangles, or 42 vertices.
        if (top > 0) {
            Quad(b0, b1, t1, t0, inside, color);
            Triangle(high_center, t0, t1, inside, color);
        } else {
            Triangle(b0, b1, high_center, inside, color);
        }
        if (bottom > 0) Triangle(low_center, b0, b1, inside, color);
    }
    return *this;
}

MeshBuilder& MeshBuilder::Ball(Vec3 center, Vec3 radii, Color color) {
    constexpr int kRound = 8, kBands = 4;
    auto point = [&](int band, int i) {
        // The poles exactly, so that their bands lose the empty halves of their quads.
        if (band == 0) return center + Vec3{0, radii.y, 0};
        if (band == kBands) return center - Vec3{0, radii.y, 0};
        const float polar = kPi * static_cast<float>(band) / kBands;
        const float angle = 2 * kPi * static_cast<float>(i) / kRound;
        return center + Vec3{radii.x * std::sin(polar) * std::cos(angle), radii.y * std::cos(polar),
                             radii.z * std::sin(polar) * std::sin(angle)};
    };
    for (int band = 0; band < kBands; ++band)
        for (int i = 0; i < kRound; ++i) {
            const Vec3 a = point(band, i), b = point(band, i + 1);
            const Vec3 c = point(band + 1, i + 1), d = point(band + 1, i);
            // At the poles two of the four corners meet: Triangle drops the empty half.
            Quad(a, b, c, d, center, color);
        }
    return *this;
}

// A triangle inside a box, or on its surface facing into it, is covered by the box from
// every side it could be seen from. One on the surface facing out stays: it shows as much as
// the box's own face does.
bool MeshBuilder::Hidden(std::size_t triangle) const {
    const Vec3 n = mesh_.normals[triangle * 3];
    for (const Solid& solid : solids_) {
        if (triangle >= solid.first && triangle < solid.end) continue;
        bool near = true;
        for (int i = 0; i < 3 && near; ++i) {
            const Vec3 p = mesh_.positions[triangle * 3 + i];
            near = p.x >= solid.low.x && p.x <= solid.high.x && p.y >= solid.low.y &&
                   p.y <= solid.high.y && p.z >= solid.low.z && p.z <= solid.high.z;
        }
        if (!near) continue;
        const Quat back = solid.rotation.Inverse();
        Vec3 local[3];
        bool inside = true;
        for (int i = 0; i < 3 && inside; ++i) {
            local[i] = back * (mesh_.positions[triangle * 3 + i] - solid.center);
            inside = std::abs(local[i].x) <= solid.half.x + kOnSurface &&
                     std::abs(local[i].y) <= solid.half.y + kOnSurface &&
                     std::abs(local[i].z) <= solid.half.z + kOnSurface;
        }
        if (!inside) continue;
        const Vec3 ln = back * n;
        bool facing_out = false;
        for (int axis = 0; axis < 3 && !facing_out; ++axis) {
            auto at = [axis](Vec3 v) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; };
            const float half = at(solid.half), along = at(ln);
            for (float side : {-1.0f, 1.0f}) {
                bool on_face = side * along > 0.5f;
                for (int i = 0; i < 3 && on_face; ++i)
                    on_face = std::abs(at(local[i]) - side * half) <= kOnSurface;
                facing_out = facing_out || on_face;
            }
        }
        if (!facing_out) return true;
    }
    return false;
}

MeshPtr MeshBuilder::Finish() {
    // Every triangle has its own three vertices, in order: keeping one keeps its three.
    std::size_t kept = 0;
    const std::size_t triangles = mesh_.indices.size() / 3;
    for (std::size_t t = 0; t < triangles; ++t) {
        if (Hidden(t)) continue;
        for (std::size_t i = 0; i < 3; ++i) {
            const std::size_t from = t * 3 + i, to = kept * 3 + i;
            mesh_.positions[to] = mesh_.positions[from];
            mesh_.normals[to] = mesh_.normals[from];
            mesh_.colors[to] = mesh_.colors[from];
            mesh_.indices[to] = static_cast<uint16_t>(to);
        }
        ++kept;
    }
    mesh_.positions.resize(kept * 3);
    mesh_.normals.resize(kept * 3);
    mesh_.colors.resize(kept * 3);
    mesh_.indices.resize(kept * 3);
    solids_.clear();
    auto made = std::make_shared<const Mesh>(std::move(mesh_));
    mesh_ = Mesh{};
    return made;
}

}  // namespace mf
