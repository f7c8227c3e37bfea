/*
 * Turns a mesh into GPU buffers the first time it is asked for and hands back the stored copy from
 * then on. Get looks the mesh up by address; on a miss it stores a shared handle and calls Upload,
 * which checks the mesh, packs its vertices and records the attribute layout in a vertex array. A
 * mesh that fails the check is stored too, with an index count of 0. Destroy needs the same live
 * GL context that made the objects.
 */
#include "render/mesh_cache.h"

#include <cstddef>
#include <string>
#include <vector>

#include "platform/log.h"

namespace mf {
namespace {

// Interleaved, with the colour in four bytes: a third less to read per vertex than floats.
struct MeshVertex {
    // Offsets 0, 12 and 24 bytes, 28 in all; Upload's attribute pointers are taken from these
    // fields, so a changed type here needs its pointer call changed as well.
    float x, y, z;
    float nx, ny, nz;
    uint8_t r, g, b, a;
};

// Clamps to 0..1, then rounds to nearest through the added half: 0.5 gives 127.5 + 0.5 = 128, and
// 2.0 gives 255.
uint8_t Byte(float v) {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<uint8_t>(v * 255 + 0.5f);
}

}  // namespace

const GpuMesh& MeshCache::Get(const Gl& gl, const MeshPtr& mesh) {
    auto found = meshes_.find(mesh.get());
    if (found != meshes_.end()) return found->second.gpu;
    // The entry is made before the upload, so a rejected mesh is found on the next call and
    // neither checked nor logged again. References into an unordered_map survive later insertions,
    // which lets callers hold the returned GpuMesh across frames until Destroy.
    Entry& entry = meshes_[mesh.get()];
    entry.keep = mesh;
    entry.gpu = Upload(gl, *mesh);
    return entry.gpu;
}

GpuMesh MeshCache::Upload(const Gl& gl, const Mesh& mesh) {
    GpuMesh gpu;
    std::string fault;
    if (!mesh.WellFormed(fault)) {
        log::Warning("renderer: mesh '{}' is not drawn: {}", mesh.name, fault);
        return gpu;
    }
    std::vector<MeshVertex> vertices(mesh.vertex_count());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const Vec3 p = mesh.positions[i], n = mesh.normals[i];
        const Color c = mesh.colors[i];
        vertices[i] = {p.x, p.y, p.z, n.x, n.y, n.z, Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
    }
    gl.GenVertexArrays(1, &gpu.vao);
    gl.GenBuffers(1, &gpu.vbo);
    gl.GenBuffers(1, &gpu.ibo);
    gl.BindVertexArray(gpu.vao);
    gl.BindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshVertex)),
                  vertices.data(), GL_STATIC_DRAW);
    // The vertex array records this binding, so it must be made while gpu.vao is bound; drawing
    // then needs to bind only the vertex array.
    gl.BindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
    gl.BufferData(GL_ELEMENT_ARRAY_BUFFER,
                  static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint16_t)),
                  mesh.indices.data(), GL_STATIC_DRAW);
    const auto stride = static_cast<GLsizei>(sizeof(MeshVertex));
    auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    gl.EnableVertexAttribArray(0);
    // Each pointer call captures the buffer bound to GL_ARRAY_BUFFER at that moment, so the vertex
    // buffer has to be bound before these.
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, x)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(MeshVertex, nx)));
    gl.EnableVertexAttribArray(2);
    // GL_TRUE maps the bytes 0..255 back to 0..1 for the shader.
    gl.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(MeshVertex, r)));
    // Unbound so that a later index buffer binding elsewhere does not replace the one recorded in
    // this vertex array.
    gl.BindVertexArray(0);
    gpu.index_count = static_cast<GLsizei>(mesh.indices.size());
    gpu.bounds_min = mesh.bounds_min();
    gpu.bounds_max = mesh.bounds_max();
    ++uploads_;
    return gpu;
}

void MeshCache::Destroy(const Gl& gl) {
    for (auto& [key, entry] : meshes_) {
        GpuMesh& gpu = entry.gpu;
        // Rejected meshes never got any GL objects.
        if (gpu.vao == 0) continue;
        gl.DeleteBuffers(1, &gpu.vbo);
        gl.DeleteBuffers(1, &gpu.ibo);
        gl.DeleteVertexArrays(1, &gpu.vao);
    }
    meshes_.clear();
}

}  // namespace mf
