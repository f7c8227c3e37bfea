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

// Which program draws a piece of a batch: each takes only the work its pieces need, as a
// software renderer pays every line of a shader for every pixel it covers.
enum class SpriteKind : uint8_t {
    kGlyph,   // a glyph of the font atlas
    kPlain,   // a rounded block with no frame, lip, shade or press
    kStyled,  // a block with any of those
    kIcon,    // an icon of the baked fields
    kOther,   // discs and anything else: the full program
    kModel,   // a model view's place: no vertices, the renderer draws the model there
};
// The kinds drawn by a flat program, and all of them.
inline constexpr int kSpritePrograms = 5;
inline constexpr int kSpriteKinds = 6;

// Flat things to draw, gathered on the CPU as triangles: interface blocks, fills, glyphs,
// discs (particles, contact shade) and the bars over units. Each call that adds adds one
// piece of one kind. The vertex list keeps its room from frame to frame, so a steady frame
// allocates nothing.
class SpriteBatch {
public:
    enum Mode : int { kGlyph = 0, kRoundedRect = 1, kDisc = 2 };

    // The vertices [first, first + count) one call added, and the box they span (in the
    // batch's own space: pixels for the interface); a model's place has no vertices and the
    // caller's number for the model.
    struct Piece {
        std::size_t first = 0;
        std::size_t count = 0;
        SpriteKind kind = SpriteKind::kOther;
        Rect bounds;
        std::size_t model = 0;
    };

    void Clear() {
        vertices_.clear();
        pieces_.clear();
    }
    bool empty() const { return vertices_.empty(); }
    std::size_t vertex_count() const { return vertices_.size(); }
    const std::vector<SpriteVertex>& vertices() const { return vertices_; }
    const std::vector<Piece>& pieces() const { return pieces_; }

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
    // On a square of two triangles: a software rasteriser pays more for the edges inside a
    // polygon closer to the circle (an octagon's fan) than for the square's blank corners,
    // which blend nothing.
    void Disc(Vec3 center, Vec3 right, Vec3 up, float sharpness, Color color);
    // The place of a model the caller draws itself over `rect`, known to it as `model`.
    void ModelPlace(const Rect& rect, std::size_t model) {
        pieces_.push_back({vertices_.size(), 0, SpriteKind::kModel, rect, model});
    }

private:
    void Vertex(Vec3 p, float u, float v, float lx, float ly, float hw, float hh, float shape,
                float mode, Color color, const SpriteStyle& style = kPlain);
    // Closes the piece of the vertices added since `first`.
    void EndPiece(std::size_t first, SpriteKind kind);

    static inline const SpriteStyle kPlain{};

    std::vector<SpriteVertex> vertices_;
    std::vector<Piece> pieces_;
};

// A batch's pieces reordered into runs of one kind each, so that each run takes the program
// of its kind, with the picture unchanged: a piece may move before pieces of other kinds
// only where it overlaps none of them. Each piece goes to the layer just above the highest
// piece of another kind under it (or into the layer of one of its own kind), and layers are
// drawn in order; overlap is judged on a coarse grid of the area, which can only add layers.
// Keeps its room from frame to frame.
class SpriteOrder {
public:
    // Vertices of one kind, or one model's place (no vertices, the piece's model number).
    struct Run {
        std::size_t first = 0;
        std::size_t count = 0;
        SpriteKind kind = SpriteKind::kOther;
        std::size_t model = 0;
    };

    // Orders `batch`, whose pieces lie in the area from (0, 0) to `size`.
    void Build(const SpriteBatch& batch, Vec2 size);
    const std::vector<SpriteVertex>& vertices() const { return vertices_; }
    const std::vector<Run>& runs() const { return runs_; }

private:
    static constexpr int kGrid = 64;
    std::vector<SpriteVertex> vertices_;
    std::vector<Run> runs_;
    std::vector<int> group_of_;  // per piece
    std::vector<int> group_start_;
    std::vector<std::size_t> ordered_;  // pieces in drawing order
    // The highest layer of each kind so far in each cell of the grid, -1 for none.
    int top_[kGrid * kGrid][kSpriteKinds];
};

// The GPU's copy of a batch, refilled every frame, and its vertex layout.
class SpriteStream {
public:
    void Create(const Gl& gl);
    void Destroy(const Gl& gl);
    // Uploads the batch's vertices and draws them as triangles; false when it had nothing.
    bool Draw(const Gl& gl, const SpriteBatch& batch);
    // Uploads the vertices, to be drawn in parts; false when there are none.
    bool Upload(const Gl& gl, const std::vector<SpriteVertex>& vertices);
    // Makes the stream's vertices the ones drawn, after another vertex array was.
    void Bind(const Gl& gl) const;
    // Draws vertices [first, first + count) of the last upload as triangles.
    void DrawPart(const Gl& gl, std::size_t first, std::size_t count) const;

private:
    GLuint vao_ = 0;
    GLuint vbo_ = 0;
    std::size_t capacity_ = 0;  // vertices the buffer holds
};

}  // namespace mf
