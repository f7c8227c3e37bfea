#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/math.h"

namespace mf {

// A triangle mesh in its object's local space: three 16-bit indices per triangle, and per
// vertex a position, a unit normal and a colour. A mesh is built once and then shared
// read-only by every renderer that shows it (MeshPtr), so nothing copies geometry per object
// or per frame.
struct Mesh {
    std::string name;  // for messages and tests
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Color> colors;
    std::vector<uint16_t> indices;

    std::size_t vertex_count() const { return positions.size(); }
    std::size_t triangle_count() const { return indices.size() / 3; }
    // The smallest box holding every position; both zero for an empty mesh.
    Vec3 bounds_min() const;
    Vec3 bounds_max() const;
    // Whether a renderer can draw it as it is: at least one triangle, the attribute arrays
    // of one length, every index in range, finite positions, unit normals. Otherwise false
    // with the first fault in `error`.
    bool WellFormed(std::string& error) const;
};

using MeshPtr = std::shared_ptr<const Mesh>;

}  // namespace mf
