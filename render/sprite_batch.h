#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "platform/rect_transform.h"
#include "render/font_atlas.h"
#include "render/gl_functions.h"

namespace mf {

// A colour as the vertex carries it.
struct Rgba8 {
    uint8_t r, g, b, a;
};

// One vertex of the flat-things program (see the sprite shaders for the modes).
struct SpriteVertex {
    float x, y, z;
    float u, v;
    float local_x, local_y;
    float half_w, half_h, shape, mode;
    uint8_t r, g, b, a;
    Rgba8 shade, outline;
    float outline_width, lip, pressed, icon;
};

// How a block or an icon is drawn beyond its colour (see the sprite shaders): the icon's
// number (0 for a block), the block's corner radius, the bottom colour it shades to, a frame
// and a lip under the face in screen pixels, and whether it is pressed.
struct SpriteStyle {
    int icon = 0;
    float radius = 0;
    Color shade{0, 0, 0, 0};
    Color outline{0, 0, 0, 0};
    float outline_width = 0;
    float lip = 0;
    bool pressed = false;
};

// Flat things to draw in one call, gathered on the CPU as triangles: interface blocks, fills,
// glyphs, discs (particles, contact shade) and the bars over units. The vertex list keeps its
// room from frame to frame, so a steady frame allocates nothing.
class SpriteBatch {
public:
    enum Mode : int { kGlyph = 0, kRoundedRect = 1, kDisc = 2 };

    // A run of vertices: large plain blocks, which a lean program draws (see kLargeBlock).
    struct Run {
        std::size_t first = 0;
        std::size_t count = 0;
    };
    // A block without an icon at least this many square pixels large is a large one.
    static constexpr float kLargeBlock = 40000;

    void Clear() {
        vertices_.clear();
        large_.clear();
    }
    bool empty() const { return vertices_.empty(); }
    std::size_t vertex_count() const { return vertices_.size(); }
    const std::vector<SpriteVertex>& vertices() const { return vertices_; }
    // The large blocks' runs in drawing order; neighbours are joined.
    const std::vector<Run>& large_runs() const { return large_; }

    // A block over `rect` (screen pixels) with corners rounded by `radius`.
    void Block(const Rect& rect, float radius, Color color) {
        BlockPart(rect, rect, radius, color);
    }
    // The part `part` of the block over `full`: the corners stay those of the full block, so
    // a half-filled bar is cut straight where its fill ends.
    void BlockPart(const Rect& full, const Rect& part, float radius, Color color);
    // The block over `full` swept clockwise from twelve o'clock through `amount` of a turn.
    void BlockRadial(const Rect& full, float amount, float radius, Color color);
    // The part `part` of a styled block or icon over `full`, and its radial sweep.
    void Styled(const Rect& full, const Rect& part, const SpriteStyle& style, Color color);
    void StyledRadial(const Rect& full, float amount, const SpriteStyle& style, Color color);
    // A cell of the baked icons over `cell` (pixels), its local units running -reach..reach.
    void IconCell(const Rect& cell, float reach, int icon);
    // One glyph laid out by the atlas with y growing down from `baseline_y`.
    void Glyph(const GlyphQuad& quad, float baseline_y, Color color);
    // A disc centred at `center` spanning `right` and `up` (half axes, in any space the
    // batch's matrix takes); `sharpness` 1 fades from the centre, higher ones keep a crisp rim.
    void Disc(Vec3 center, Vec3 right, Vec3 up, float sharpness, Color color);

private:
    void Vertex(Vec3 p, float u, float v, float lx, float ly, float hw, float hh, float shape,
                float mode, Color color, const SpriteStyle& style = kPlain);

    static inline const SpriteStyle kPlain{};

    std::vector<SpriteVertex> vertices_;
    std::vector<Run> large_;
};

// The GPU's copy of a batch, refilled every frame, and its vertex layout.
class SpriteStream {
public:
    void Create(const Gl& gl);
    void Destroy(const Gl& gl);
    // Uploads the batch's vertices and draws them as triangles; false when it had nothing.
    bool Draw(const Gl& gl, const SpriteBatch& batch);
    // Uploads the batch's vertices, to be drawn in parts; false when it had nothing.
    bool Upload(const Gl& gl, const SpriteBatch& batch);
    // Draws vertices [first, first + count) of the last upload as triangles.
    void DrawPart(const Gl& gl, std::size_t first, std::size_t count) const;

private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    std::size_t capacity_ = 0;  // vertices the buffer holds
};

}  // namespace mf
