#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/mesh.h"

namespace mf {

// Builds a flat-shaded low-poly mesh out of simple solids. Every triangle gets its own three
// vertices with the face's normal, which gives the faceted look and keeps the normals exact.
// Triangles wind so that Cross(b - a, c - a) points out of the solid they belong to.
// Deterministic: the same calls give the same mesh, bit for bit.
class MeshBuilder {
public:
    explicit MeshBuilder(std::string name);

    // A box with its centre at `center` and its edges `size` long, turned by `rotation`.
    MeshBuilder& Box(Vec3 center, Vec3 size, Color color, Quat rotation = {});
    // A prism or frustum standing on `base` along the rotated +y axis: `sides` faces, radius
    // `bottom` below and `top` above (0 makes a cone, which needs no cap above).
    MeshBuilder& Column(Vec3 base, float bottom, float top, float height, int sides, Color color,
                        Quat rotation = {});
    // A faceted ball: `radii` along x, y and z, 8 faces round and 4 bands from pole to pole.
    MeshBuilder& Ball(Vec3 center, Vec3 radii, Color color);
    // One triangle facing away from `inside`.
    MeshBuilder& Triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 inside, Color color);

    // The mesh made so far, without the triangles that lie inside a box of it (they can never
    // be seen: a software renderer would only transform and clip them); the builder is left
    // empty.
    MeshPtr Finish();

private:
    // A box as it was added, and which of the mesh's triangles are its own.
    struct Solid {
        Vec3 center, half;
        Quat rotation;
        std::size_t first, end;
        // A loose box along the axes around it: a corner outside it is outside the solid, so
        // most triangles are passed over without turning their corners into its frame.
        Vec3 low, high;
    };

    void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 inside, Color color);
    bool Hidden(std::size_t triangle) const;

    Mesh mesh_;
    std::vector<Solid> solids_;
};

// The colour `c` with its red, green and blue scaled by `f` (alpha kept).
constexpr Color Shade(Color c, float f) {
    return {c.r * f, c.g * f, c.b * f, c.a};
}
// Part of the way from `a` to `b`.
constexpr Color Mix(Color a, Color b, float t) {
    return {Lerp(a.r, b.r, t), Lerp(a.g, b.g, t), Lerp(a.b, b.b, t), Lerp(a.a, b.a, t)};
}

}  // namespace mf
