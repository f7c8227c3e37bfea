#include "render/shader_program.h"

#include <vector>

namespace mf {
namespace {

// Phones need the precision said; highp is there in every ES 3.0 fragment shader, and the
// interface's rounded corners are computed in pixels, which mediump cannot hold on a tall
// screen.
constexpr const char* kDesktopHeader = "#version 330 core\n";
constexpr const char* kGlesHeader = "#version 300 es\nprecision highp float;\n";

GLuint Compile(const Gl& gl, GLenum stage, bool gles, const char* source, std::string& log) {
    const GLuint shader = gl.CreateShader(stage);
    const char* parts[] = {gles ? kGlesHeader : kDesktopHeader, source};
    gl.ShaderSource(shader, 2, parts, nullptr);
    gl.CompileShader(shader);
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    gl.GetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
    log = text.data();
    gl.DeleteShader(shader);
    return 0;
}

}  // namespace

bool ShaderProgram::Build(const Gl& gl, bool gles, const char* name, const char* vertex,
                          const char* fragment, std::string& error) {
    std::string log;
    const GLuint vs = Compile(gl, GL_VERTEX_SHADER, gles, vertex, log);
    if (vs == 0) {
        error = std::string("the ") + name + " vertex shader does not compile: " + log;
        return false;
    }
    const GLuint fs = Compile(gl, GL_FRAGMENT_SHADER, gles, fragment, log);
    if (fs == 0) {
        gl.DeleteShader(vs);
        error = std::string("the ") + name + " fragment shader does not compile: " + log;
        return false;
    }
    id_ = gl.CreateProgram();
    gl.AttachShader(id_, vs);
    gl.AttachShader(id_, fs);
    gl.LinkProgram(id_);
    // Linked programs keep their code; the shader objects are no longer needed.
    gl.DeleteShader(vs);
    gl.DeleteShader(fs);
    GLint ok = GL_FALSE;
    gl.GetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok == GL_TRUE) return true;
    GLint length = 0;
    gl.GetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
    gl.GetProgramInfoLog(id_, static_cast<GLsizei>(text.size()), nullptr, text.data());
    error = std::string("the ") + name + " shaders do not link: " + text.data();
    Destroy(gl);
    return false;
}

void ShaderProgram::Destroy(const Gl& gl) {
    if (id_ != 0) gl.DeleteProgram(id_);
    id_ = 0;
}

GLint ShaderProgram::Uniform(const Gl& gl, const char* name) const {
    return gl.GetUniformLocation(id_, name);
}

// Lit per vertex: the models are flat-shaded, so a face's vertices share its normal and the
// result equals per-pixel lighting at a fraction of the fill cost of a software rasteriser.
// The light wraps a little past the terminator and the ambient blends from sky to ground
// with the normal, which keeps the side away from the sun soft instead of black.
const char* const kMeshVertexShader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
uniform mat4 u_view_projection;
uniform mat4 u_model;
uniform mat3 u_normal_matrix;
uniform vec4 u_tint;
uniform vec3 u_emissive;
uniform int u_light_count;
uniform vec3 u_to_light[3];
uniform vec3 u_light_color[3];
uniform vec3 u_sky;
uniform vec3 u_ground;
out vec4 v_color;
void main() {
    vec3 n = normalize(u_normal_matrix * a_normal);
    vec3 light = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
    for (int i = 0; i < 3; ++i) {
        if (i >= u_light_count) break;
        float wrapped = (dot(n, u_to_light[i]) + 0.2) / 1.2;
        light += u_light_color[i] * max(wrapped, 0.0);
    }
    vec4 base = a_color * u_tint;
    v_color = vec4(min(base.rgb * light + u_emissive, vec3(1.0)), base.a);
    gl_Position = u_view_projection * (u_model * vec4(a_position, 1.0));
}
)";

const char* const kMeshFragmentShader = R"(
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() {
    o_color = v_color;
}
)";

// Every flat thing in one program, so that one draw call takes a whole batch: a glyph of
// the font atlas (mode 0), a rectangle with rounded corners measured in its own units
// (mode 1: shape = half size and radius), or a disc that fades to its rim (mode 2: shape =
// half size and how sharp the rim is). The atlas is sampled in uniform control flow, where
// its mipmaps are defined, and used only by glyphs.
const char* const kSpriteVertexShader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec2 a_local;
layout(location = 3) in vec4 a_shape;
layout(location = 4) in vec4 a_color;
uniform mat4 u_matrix;
out vec2 v_uv;
out vec2 v_local;
out vec4 v_shape;
out vec4 v_color;
void main() {
    v_uv = a_uv;
    v_local = a_local;
    v_shape = a_shape;
    v_color = a_color;
    gl_Position = u_matrix * vec4(a_position, 1.0);
}
)";

const char* const kSpriteFragmentShader = R"(
uniform sampler2D u_atlas;
in vec2 v_uv;
in vec2 v_local;
in vec4 v_shape;
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() {
    float coverage = texture(u_atlas, v_uv).r;
    if (v_shape.w > 1.5) {
        float r = length(v_local / v_shape.xy);
        coverage = clamp((1.0 - r) * v_shape.z, 0.0, 1.0);
    } else if (v_shape.w > 0.5) {
        vec2 q = abs(v_local) - v_shape.xy + v_shape.z;
        float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - v_shape.z;
        coverage = clamp(0.5 - d, 0.0, 1.0);
    }
    o_color = vec4(v_color.rgb, v_color.a * coverage);
}
)";

}  // namespace mf
