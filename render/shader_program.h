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
    // `fragment_inputs` goes in front of the fragment source: the inputs it shares with
    // others of its vertex shader (kInterfaceInputs).
    bool Build(const Gl& gl, bool gles, const char* name, const char* vertex, const char* fragment,
               std::string& error, const char* fragment_inputs = "");
    // Build in two halves: Start hands both sources to the driver and links them without
    // asking how it went, so that the driver (a browser's GPU process) compiles while the
    // caller goes on; Finish asks, waiting for the driver when it has not finished. Programs
    // started together and finished together wait once, not once a program.
    void Start(const Gl& gl, bool gles, const char* vertex, const char* fragment,
               const char* fragment_inputs = "");
    bool Finish(const Gl& gl, const char* name, std::string& error);
    void Destroy(const Gl& gl);

    GLuint id() const { return id_; }
    // The location of a uniform, or -1 (which GL ignores) when the driver dropped it.
    GLint Uniform(const Gl& gl, const char* name) const;

private:
    GLuint id_ = 0;
    // The shaders of a started program, kept until Finish for their logs.
    GLuint vertex_ = 0;
    GLuint fragment_ = 0;
};

// The shaders' sources, without a version line; fragment shaders get the shared shape
// functions (Box, StyledBlock) put in front of them with it.
extern const char* const kMeshVertexShader;
extern const char* const kMeshFragmentShader;
extern const char* const kSpriteVertexShader;
extern const char* const kDiscFragmentShader;
extern const char* const kGlyphFragmentShader;
extern const char* const kPlainFragmentShader;
extern const char* const kBlockFragmentShader;
extern const char* const kIconFragmentShader;
extern const char* const kInterfaceVertexShader;
// The inputs of every fragment shader that takes the interface vertex shader: Glyph, Plain,
// Block, Icon, Interface and IconBake are written without them.
extern const char* const kInterfaceInputs;
extern const char* const kInterfaceFragmentShader;
extern const char* const kIconBakeFragmentShader;
// The baked icons: cells a side of the square texture, pixels a side of a cell, and how far
// from its centre a cell reaches in icon units (the icon itself reaches 1).
inline constexpr int kIconCells = 4;
inline constexpr int kIconCellPixels = 128;
inline constexpr float kIconReach = 1.25f;

}  // namespace mf
