#pragma once

#include <string>

#include "render/gl_functions.h"

namespace mf {

// One linked program from one vertex and one fragment source written in the subset of GLSL
// that OpenGL 3.3 core and OpenGL ES 3.0 share; the version line is put in front at run time.
class ShaderProgram {
public:
    ShaderProgram() = default;
    ShaderProgram(const ShaderProgram&) = delete;
    ShaderProgram& operator=(const ShaderProgram&) = delete;

    // False, with the compiler's or linker's log, when the driver refuses it.
    bool Build(const Gl& gl, bool gles, const char* name, const char* vertex, const char* fragment,
               std::string& error);
    void Destroy(const Gl& gl);

    GLuint id() const { return id_; }
    // The location of a uniform, or -1 (which GL ignores) when the driver dropped it.
    GLint Uniform(const Gl& gl, const char* name) const;

private:
    GLuint id_ = 0;
};

// The shaders' sources, without a version line.
extern const char* const kMeshVertexShader;
extern const char* const kMeshFragmentShader;
extern const char* const kSpriteVertexShader;
extern const char* const kSpriteFragmentShader;

}  // namespace mf
