#pragma once

#include <cstdint>
#include <unordered_map>

#include "platform/mesh.h"
#include "render/gl_functions.h"

namespace mf {

// A mesh on the GPU: its vertex array, and what the 3D pass needs to know of it without
// reading the mesh again.
struct GpuMesh {
    GLuint vao = 0;
    GLuint vbo = 0;
    GLuint ibo = 0;
    GLsizei index_count = 0;  // 0: the mesh is not drawable and is skipped
    Vec3 bounds_min{};
    Vec3 bounds_max{};
};

// Every mesh uploaded once, keyed by the mesh itself; the cache keeps the mesh alive, so a
// key can never be reused by another mesh at the same address. A mesh a renderer cannot
// draw (see Mesh::WellFormed) is remembered as such, logged once and never drawn.
class MeshCache {
public:
    MeshCache() = default;
    MeshCache(const MeshCache&) = delete;
    MeshCache& operator=(const MeshCache&) = delete;

    // The mesh's GPU copy, uploaded now if this is its first time.
    const GpuMesh& Get(const Gl& gl, const MeshPtr& mesh);
    void Destroy(const Gl& gl);

    std::size_t size() const { return meshes_.size(); }
    // Meshes uploaded since the cache was made.
    uint64_t uploads() const { return uploads_; }

private:
    struct Entry {
        MeshPtr keep;
        GpuMesh gpu;
    };
    GpuMesh Upload(const Gl& gl, const Mesh& mesh);

    std::unordered_map<const Mesh*, Entry> meshes_;
    uint64_t uploads_ = 0;
};

}  // namespace mf
