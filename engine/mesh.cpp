/*
 * Computes a mesh's bounding box and checks that its arrays can be used together as an indexed
 * triangle list. WellFormed stops at the first problem and describes it in the error string, which
 * it leaves untouched on success. Its checks build on one another, so their order matters.
 */
#include "platform/mesh.h"

#include <algorithm>
#include <cmath>

namespace mf {
namespace {

// Normals are stored as floats after a normalisation; anything further off was never one.
constexpr float kUnitTolerance = 1e-3f;

bool Finite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

std::string At(const Mesh& mesh, const char* what, std::size_t index) {
    return "mesh '" + mesh.name + "': " + what + " " + std::to_string(index);
}

}  // namespace

Vec3 Mesh::bounds_min() const {
    if (positions.empty()) return {};
    // Starting from a real vertex, not from zero, keeps the origin out of the box of a mesh that
    // lies away from it.
    Vec3 low = positions.front();
    for (Vec3 p : positions)
        low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
    return low;
}

Vec3 Mesh::bounds_max() const {
    if (positions.empty()) return {};
    Vec3 high = positions.front();
    for (Vec3 p : positions)
        high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    return high;
}

bool Mesh::WellFormed(std::string& error) const {
    // Three indices make one triangle: 6 pass as two triangles, while 0 and 4 are refused.
    if (indices.empty() || indices.size() % 3 != 0) {
        error = "mesh '" + name + "': " + std::to_string(indices.size()) +
                " indices, not a positive multiple of three";
        return false;
    }
    // The vertex loop below reads normals with an index bounded by positions, so the sizes must be
    // known to match first.
    if (normals.size() != positions.size() || colors.size() != positions.size()) {
        error = "mesh '" + name + "': " + std::to_string(positions.size()) + " positions, " +
                std::to_string(normals.size()) + " normals, " + std::to_string(colors.size()) +
                " colours";
        return false;
    }
    // Indices count from zero, so with 4 positions the highest valid one is 3. A mesh without
    // positions fails here at its first index.
    for (std::size_t i = 0; i < indices.size(); ++i)
        if (indices[i] >= positions.size()) {
            error = At(*this, "index out of range at", i);
            return false;
        }
    for (std::size_t i = 0; i < positions.size(); ++i) {
        if (!Finite(positions[i])) {
            error = At(*this, "position not finite at vertex", i);
            return false;
        }
        // The finite test is needed besides the length test: a NaN length compares false against
        // the tolerance and would pass.
        if (!Finite(normals[i]) || std::fabs(normals[i].Length() - 1) > kUnitTolerance) {
            error = At(*this, "normal not unit length at vertex", i);
            return false;
        }
    }
    return true;
}

}  // namespace mf
