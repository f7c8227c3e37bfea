#include "render/shader_program.h"

#include <vector>

namespace mf {
namespace {

// Phones need the precision said; highp is there in every ES 3.0 fragment shader, and the
// interface's rounded corners are computed in pixels, which mediump cannot hold on a tall
// screen.
constexpr const char* kDesktopHeader = "#version 330 core\n";
constexpr const char* kGlesHeader = "#version 300 es\nprecision highp float;\n";

// GLSL every fragment shader may call, put after the version line: the distance out of a
// rounded box, a styled block's measures and an icon's, so that the interface's full program
// and its block and icon programs draw a block or an icon to the same pixels. `d` is the distance
// out of the block, `face` out of its face (inside the frame and above the lip), `down` runs 0 to 1
// from the face's top to its bottom, `band` is the lip still showing (pressed, the top comes down
// by the lip and the band under the face goes). A shader that calls none compiles them away.
constexpr const char* kShapeFunctions = R"(
float Box(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}
void StyledBlock(vec2 p, vec4 shape, vec4 style, out float d, out float face, out float down,
                 out float band) {
    float width = style.x;
    float drop = style.y * style.z;
    band = style.y - drop;
    vec2 c = vec2(0.0, -drop * 0.5), h = vec2(shape.x, shape.y - drop * 0.5);
    float r = min(shape.z, min(h.x, h.y));
    d = Box(p - c, h, r);
    vec2 fc = c + vec2(0.0, band * 0.5);
    vec2 fh = max(h - vec2(width, width + band * 0.5), vec2(0.5));
    face = Box(p - fc, fh, max(r - width, 0.0));
    down = clamp(0.5 - (p.y - fc.y) / (2.0 * fh.y), 0.0, 1.0);
}
float Decode(float v) {
    return (0.5 - v) * 0.5;
}
// An icon from its baked fields at this pixel (`field`; `s`, the icon's half side): `d` out of
// it, `face` out of its face, `down` as above and `mark` out of the mark drawn on it (icon 2).
void IconShape(int icon, vec3 field, vec2 p, float s, float width, out float d, out float face,
               out float down, out float mark, inout bool framed) {
    d = Decode(field.r) * s;
    face = d + width;
    down = clamp(0.5 - p.y / (2.0 * s), 0.0, 1.0);
    mark = 1e4;
    if (icon == 2) {
        face = Decode(field.g) * s;
        mark = Decode(field.b) * s;
        framed = true;
    }
}
)";

GLuint Compile(const Gl& gl, GLenum stage, bool gles, const char* inputs, const char* source) {
    const GLuint shader = gl.CreateShader(stage);
    const char* parts[] = {gles ? kGlesHeader : kDesktopHeader,
                           stage == GL_FRAGMENT_SHADER ? kShapeFunctions : "", inputs, source};
    gl.ShaderSource(shader, 4, parts, nullptr);
    gl.CompileShader(shader);
    return shader;
}

// The compiler's log of a shader that did not compile; empty when it compiled.
std::string CompileFailure(const Gl& gl, GLuint shader) {
    GLint ok = GL_FALSE;
    gl.GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return {};
    GLint length = 0;
    gl.GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 2), '\0');
    gl.GetShaderInfoLog(shader, static_cast<GLsizei>(text.size()), nullptr, text.data());
    // A driver that says nothing still failed.
    return text[0] != '\0' ? text.data() : "no log";
}

}  // namespace

bool ShaderProgram::Build(const Gl& gl, bool gles, const char* name, const char* vertex,
                          const char* fragment, std::string& error, const char* fragment_inputs) {
    Start(gl, gles, vertex, fragment, fragment_inputs);
    return Finish(gl, name, error);
}

void ShaderProgram::Start(const Gl& gl, bool gles, const char* vertex, const char* fragment,
                          const char* fragment_inputs) {
    vertex_ = Compile(gl, GL_VERTEX_SHADER, gles, "", vertex);
    fragment_ = Compile(gl, GL_FRAGMENT_SHADER, gles, fragment_inputs, fragment);
    id_ = gl.CreateProgram();
    gl.AttachShader(id_, vertex_);
    gl.AttachShader(id_, fragment_);
    gl.LinkProgram(id_);
}

bool ShaderProgram::Finish(const Gl& gl, const char* name, std::string& error) {
    GLint ok = GL_FALSE;
    gl.GetProgramiv(id_, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        // A shader that did not compile says why; a link failure otherwise.
        if (std::string log = CompileFailure(gl, vertex_); !log.empty()) {
            error = std::string("the ") + name + " vertex shader does not compile: " + log;
        } else if (log = CompileFailure(gl, fragment_); !log.empty()) {
            error = std::string("the ") + name + " fragment shader does not compile: " + log;
        } else {
            GLint length = 0;
            gl.GetProgramiv(id_, GL_INFO_LOG_LENGTH, &length);
            std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1), '\0');
            gl.GetProgramInfoLog(id_, static_cast<GLsizei>(text.size()), nullptr, text.data());
            error = std::string("the ") + name + " shaders do not link: " + text.data();
        }
    }
    // Linked programs keep their code; the shader objects are no longer needed.
    gl.DeleteShader(vertex_);
    gl.DeleteShader(fragment_);
    vertex_ = fragment_ = 0;
    if (ok == GL_TRUE) return true;
    Destroy(gl);
    return false;
}

void ShaderProgram::Destroy(const Gl& gl) {
    if (vertex_ != 0) gl.DeleteShader(vertex_);
    if (fragment_ != 0) gl.DeleteShader(fragment_);
    if (id_ != 0) gl.DeleteProgram(id_);
    id_ = vertex_ = fragment_ = 0;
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
uniform vec3 u_to_light[3];
uniform vec3 u_light_color[3];
uniform vec3 u_sky;
uniform vec3 u_ground;
out vec4 v_color;
void main() {
    vec3 n = normalize(u_normal_matrix * a_normal);
    vec3 light = mix(u_ground, u_sky, n.y * 0.5 + 0.5);
    // Every light in straight code: an unused one has no colour and adds nothing, and a
    // software renderer's vertex program runs no loop.
    for (int i = 0; i < 3; ++i) {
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

// The flat things of the world (discs: contact shade, particles, confetti), in world space.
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

// The world's batch holds discs alone (contact shade, particles, confetti): read no atlas
// for them. A software renderer pays every lookup of a shader for every pixel it covers,
// whichever branch the pixel takes. Takes the sprite vertex shader.
const char* const kDiscFragmentShader = R"(
in vec2 v_local;
in vec4 v_shape;
in vec4 v_color;
layout(location = 0) out vec4 o_color;
void main() {
    float r = length(v_local / v_shape.xy);
    o_color = vec4(v_color.rgb, v_color.a * clamp((1.0 - r) * v_shape.z, 0.0, 1.0));
}
)";

// The interface's styled blocks (frames, lips, shades, the pressed look): the interface
// program's block path alone, to the same pixels, with no atlas or icon lookups. Takes the
// interface vertex shader.
const char* const kBlockFragmentShader = R"(
void main() {
    vec4 color = v_color;
    float d, face, down, band;
    StyledBlock(v_local, v_shape, v_style, d, face, down, band);
    bool framed = v_style.x > 0.0 || band > 0.0;
    float coverage = clamp(0.5 - d, 0.0, 1.0);
    if (v_shade.a > 0.0) color = mix(v_color, v_shade, down);
    if (v_style.z > 0.5) color.rgb *= 0.8;
    if (framed) color = mix(v_outline, color, clamp(0.5 - face, 0.0, 1.0));
    o_color = vec4(color.rgb, color.a * coverage);
}
)";

// The flat programs of one kind each (see SpriteKind), which draw their pieces to the same
// pixels as the full interface program below, with only their part of its work: a software
// renderer pays every lookup and every branch of a shader for every pixel it covers. They take
// the interface vertex shader; the linker drops what they do not read.
const char* const kGlyphFragmentShader = R"(
uniform sampler2D u_atlas;
void main() {
    o_color = vec4(v_color.rgb, v_color.a * texture(u_atlas, v_uv).r);
}
)";

const char* const kPlainFragmentShader = R"(
void main() {
    float d = Box(v_local, v_shape.xy, v_shape.z);
    o_color = vec4(v_color.rgb, v_color.a * clamp(0.5 - d, 0.0, 1.0));
}
)";

const char* const kIconFragmentShader = R"(
uniform sampler2D u_icons;
void main() {
    int icon = int(v_style.w + 0.5);
    float s = max(min(v_shape.x, v_shape.y), 1e-3);
    vec3 field = textureLod(u_icons, v_icon, 0.0).rgb;
    float width = v_style.x;
    float d, face, down, mark;
    bool framed = width > 0.0;
    IconShape(icon, field, v_local, s, width, d, face, down, mark, framed);
    vec4 color = v_color;
    if (v_shade.a > 0.0) color = mix(v_color, v_shade, down);
    if (v_style.z > 0.5) color.rgb *= 0.8;
    if (framed) color = mix(v_outline, color, clamp(0.5 - face, 0.0, 1.0));
    color = mix(color, v_outline, clamp(0.5 - mark, 0.0, 1.0));
    o_color = vec4(color.rgb, color.a * clamp(0.5 - d, 0.0, 1.0));
}
)";

// Every flat thing of the interface in one program, so that one draw call takes a whole batch: a
// glyph of the font atlas (mode 0), a styled block or icon (mode 1: shape = half size and corner
// radius, style = outline width, lip, pressed and the icon's number), or a disc that fades to
// its rim (mode 2: shape = half size and how sharp the rim is). The atlas is sampled in
// uniform control flow, where its mipmaps are defined, and used only by glyphs.
const char* const kInterfaceVertexShader = R"(
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec2 a_uv;
layout(location = 2) in vec2 a_local;
layout(location = 3) in vec4 a_shape;
layout(location = 4) in vec4 a_color;
layout(location = 5) in vec4 a_shade;
layout(location = 6) in vec4 a_outline;
layout(location = 7) in vec4 a_style;
uniform mat4 u_matrix;
const float kCells = 4.0;
const float kReach = 1.25;
out vec2 v_uv;
out vec2 v_local;
out vec4 v_shape;
out vec4 v_color;
out vec4 v_shade;
out vec4 v_outline;
out vec4 v_style;
out vec2 v_icon;
void main() {
    v_uv = a_uv;
    v_local = a_local;
    v_shape = a_shape;
    v_color = a_color;
    v_shade = a_shade;
    v_outline = a_outline;
    v_style = a_style;
    // Where the icon's cell of the baked fields lies under this corner.
    float cell = max(a_style.w - 1.0, 0.0);
    vec2 q = a_local / max(min(a_shape.x, a_shape.y), 1e-3);
    v_icon = (vec2(mod(cell, kCells), floor(cell / kCells)) + 0.5 + q / (2.0 * kReach)) / kCells;
    gl_Position = u_matrix * vec4(a_position, 1.0);
}
)";

// What the interface vertex shader hands on, as the inputs of every fragment shader that
// takes it (put in front of its source, after the shape functions): the linker drops what a
// program does not read.
const char* const kInterfaceInputs = R"(
in vec2 v_uv;
in vec2 v_local;
in vec4 v_shape;
in vec4 v_color;
in vec4 v_shade;
in vec4 v_outline;
in vec4 v_style;
in vec2 v_icon;
layout(location = 0) out vec4 o_color;
)";

// The icons, baked once into a texture of distance fields, a cell each, by drawing every cell
// with this program: icons are distance fields in a square of side 2 around the centre, from
// the usual formulas for boxes, segments, triangles, stars and hearts. Red holds the distance
// out of the icon, green out of the coin's face (inside its rim), blue out of the coin's
// struck star, each over a quarter of a unit either side of the edge.
const char* const kIconBakeFragmentShader = R"(

float Segment(vec2 p, vec2 a, vec2 b) {
    vec2 pa = p - a, ba = b - a;
    return length(pa - ba * clamp(dot(pa, ba) / dot(ba, ba), 0.0, 1.0));
}
float Triangle(vec2 p, vec2 p0, vec2 p1, vec2 p2) {
    vec2 e0 = p1 - p0, e1 = p2 - p1, e2 = p0 - p2;
    vec2 v0 = p - p0, v1 = p - p1, v2 = p - p2;
    vec2 pq0 = v0 - e0 * clamp(dot(v0, e0) / dot(e0, e0), 0.0, 1.0);
    vec2 pq1 = v1 - e1 * clamp(dot(v1, e1) / dot(e1, e1), 0.0, 1.0);
    vec2 pq2 = v2 - e2 * clamp(dot(v2, e2) / dot(e2, e2), 0.0, 1.0);
    float s = sign(e0.x * e2.y - e0.y * e2.x);
    vec2 d = min(min(vec2(dot(pq0, pq0), s * (v0.x * e0.y - v0.y * e0.x)),
                     vec2(dot(pq1, pq1), s * (v1.x * e1.y - v1.y * e1.x))),
                 vec2(dot(pq2, pq2), s * (v2.x * e2.y - v2.y * e2.x)));
    return -sqrt(d.x) * sign(d.y);
}
float Star(vec2 p, float rf) {
    const vec2 k1 = vec2(0.809016994375, -0.587785252292);
    const vec2 k2 = vec2(-k1.x, k1.y);
    p.x = abs(p.x);
    p -= 2.0 * max(dot(k1, p), 0.0) * k1;
    p -= 2.0 * max(dot(k2, p), 0.0) * k2;
    p.x = abs(p.x);
    p.y -= 1.0;
    vec2 ba = rf * vec2(-k1.y, k1.x) - vec2(0.0, 1.0);
    float h = clamp(dot(p, ba) / dot(ba, ba), 0.0, 1.0);
    return length(p - ba * h) * sign(p.y * ba.x - p.x * ba.y);
}
float Heart(vec2 p) {
    p.x = abs(p.x);
    if (p.y + p.x > 1.0) return length(p - vec2(0.25, 0.75)) - 0.35355339;
    vec2 a = p - vec2(0.0, 1.0), b = p - 0.5 * max(p.x + p.y, 0.0);
    return sqrt(min(dot(a, a), dot(b, b))) * sign(p.x - p.y);
}
// A five-pointed star centred in its square.
float StarIcon(vec2 p) {
    return Star((p + vec2(0.0, 0.095)) / 0.98, 0.45) * 0.98;
}
float Icon(int icon, vec2 p) {
    if (icon == 1 || icon == 2) return length(p) - 1.0;
    if (icon == 3) return StarIcon(p);
    if (icon == 4) {
        float frame = abs(Box(p, vec2(0.9, 0.68), 0.28)) - 0.11;
        float play = Triangle(p, vec2(-0.2, -0.36), vec2(0.42, 0.0), vec2(-0.2, 0.36)) - 0.04;
        return min(frame, play);
    }
    if (icon == 5) {
        float body = Box(p - vec2(0.0, -0.34), vec2(0.76, 0.58), 0.16);
        vec2 q = p - vec2(0.0, 0.24);
        float shackle = q.y > 0.0 ? abs(length(q) - 0.46) - 0.16 : abs(abs(q.x) - 0.46) - 0.16;
        float hole = min(length(p - vec2(0.0, -0.24)) - 0.13,
                         Box(p - vec2(0.0, -0.44), vec2(0.055, 0.18), 0.03));
        return max(min(body, shackle), -hole);
    }
    if (icon == 6) {
        float r = length(p);
        float teeth = clamp(cos(atan(p.y, p.x) * 8.0) * 3.0, -1.0, 1.0);
        return max(r - (0.8 + 0.17 * teeth), 0.33 - r);
    }
    if (icon == 7)
        return min(Segment(p, vec2(-0.6, -0.6), vec2(0.6, 0.6)),
                   Segment(p, vec2(-0.6, 0.6), vec2(0.6, -0.6))) - 0.19;
    if (icon == 8)
        return min(Segment(p, vec2(-0.68, 0.02), vec2(-0.2, -0.48)),
                   Segment(p, vec2(-0.2, -0.48), vec2(0.7, 0.55))) - 0.17;
    if (icon == 9) return Heart(p * 0.6 + vec2(0.0, 0.54)) / 0.6;
    if (icon == 10) {
        // Drawn upright, turned to point up and right.
        vec2 q = vec2(p.x - p.y, p.x + p.y) * 0.70710678;
        float blade = Box(q - vec2(0.0, 0.26), vec2(0.24, 0.6), 0.04);
        blade = min(blade, Triangle(q, vec2(-0.24, 0.82), vec2(0.0, 1.12), vec2(0.24, 0.82)));
        float guard = Segment(q, vec2(-0.5, -0.36), vec2(0.5, -0.36)) - 0.15;
        float grip = Segment(q, vec2(0.0, -0.36), vec2(0.0, -0.78)) - 0.12;
        return min(min(blade, guard), min(grip, length(q - vec2(0.0, -0.86)) - 0.18));
    }
    if (icon == 11) {
        vec2 q = vec2(p.x, p.y - 0.16 * abs(p.x));
        return max(Box(q, vec2(0.88, 0.66), 0.12), 0.05 - abs(p.x));
    }
    if (icon == 12)
        return min(Box(p - vec2(-0.32, 0.0), vec2(0.46, 0.17), 0.05),
                   Triangle(p, vec2(0.06, -0.62), vec2(0.88, 0.0), vec2(0.06, 0.62)));
    if (icon == 13) {
        vec2 q = p - vec2(0.08, 0.4);
        q.y -= 0.1 * sin(q.x * 5.0);
        return min(Box(p - vec2(-0.62, 0.0), vec2(0.1, 0.96), 0.05), Box(q, vec2(0.6, 0.38), 0.06));
    }
    return length(p) - 1.0;
}

float Encode(float d) {
    return clamp(0.5 - d * 2.0, 0.0, 1.0);
}
void main() {
    int icon = int(v_style.w + 0.5);
    vec2 q = v_local;
    float face = icon == 2 ? length(q) - 0.78 : 1.0;
    float mark = icon == 2 ? StarIcon(q / 0.46) * 0.46 : 1.0;
    o_color = vec4(Encode(Icon(icon, q)), Encode(face), Encode(mark), 1.0);
}
)";

// Blocks and icons of the interface. A block's field is worked out here; an icon's is read
// from the baked cells, so that a pixel costs one lookup whichever icon it shows (a software
// renderer runs every branch of a shader for every pixel). Edges are smoothed by the field's
// own slope on screen.
const char* const kInterfaceFragmentShader = R"(
uniform sampler2D u_atlas;
uniform sampler2D u_icons;

void main() {
    float coverage = texture(u_atlas, v_uv).r;
    vec4 color = v_color;
    if (v_shape.w > 1.5) {
        float r = length(v_local / v_shape.xy);
        coverage = clamp((1.0 - r) * v_shape.z, 0.0, 1.0);
    }
    // Read from the largest cells only: a field stays smooth however small it is drawn.
    int icon = int(v_style.w + 0.5);
    float s = max(min(v_shape.x, v_shape.y), 1e-3);
    vec3 field = textureLod(u_icons, v_icon, 0.0).rgb;
    // The styled shapes: `d` is the distance out of the shape, `face` out of its face (inside
    // the frame and above the lip), `down` runs 0 to 1 from the face's top to its bottom.
    float width = v_style.x;
    float d = 0.0, face = -1e4, down = 0.0, mark = 1e4;
    bool framed = width > 0.0;
    if (v_shape.w > 0.5 && v_shape.w < 1.5) {
        vec2 p = v_local;
        if (icon == 0) {
            float band;
            StyledBlock(p, v_shape, v_style, d, face, down, band);
            framed = framed || band > 0.0;
        } else {
            IconShape(icon, field, p, s, width, d, face, down, mark, framed);
        }
    }
    // The fields are distances in pixels, so a pixel's edge is where they cross 0.5.
    if (v_shape.w > 0.5 && v_shape.w < 1.5) {
        coverage = clamp(0.5 - d, 0.0, 1.0);
        if (v_shade.a > 0.0) color = mix(v_color, v_shade, down);
        if (v_style.z > 0.5) color.rgb *= 0.8;
        if (framed) color = mix(v_outline, color, clamp(0.5 - face, 0.0, 1.0));
        color = mix(color, v_outline, clamp(0.5 - mark, 0.0, 1.0));
    }
    o_color = vec4(color.rgb, color.a * coverage);
}
)";

}  // namespace mf
