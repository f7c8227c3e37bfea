/*
 * Turns blocks, radial sweeps, icons, glyphs and discs into plain triangles and streams them to
 * OpenGL in few draw calls. Each shape appends its vertices to the batch and closes them as one
 * piece with a kind and bounds. SpriteOrder::Build then regroups the pieces by kind without
 * changing what overlaps what, giving a new vertex list and runs that index into that list, not
 * into the batch's. SpriteStream needs Create first, then Upload of the list to be drawn, then
 * DrawPart with its vertex array still bound; Draw does the last two for a batch in its own order.
 */
#include "render/sprite_batch.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace mf {
namespace {

// Rounded to nearest without a call into the maths library: a frame converts thousands.
uint8_t Byte(float v) {
    // Clamped before the cast, since converting an out-of-range float to uint8_t is undefined. 0.5
    // becomes 127.5 + 0.5 = 128.
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<uint8_t>(v * 255 + 0.5f);
}

Rgba8 Bytes(Color c) {
    return {Byte(c.r), Byte(c.g), Byte(c.b), Byte(c.a)};
}

SpriteKind KindOf(const SpriteStyle& style) {
    // An icon wins over every other style field. The radius is not looked at below, so a rounded
    // block without shade, outline, lip or press still counts as plain.
    if (style.icon != 0) return SpriteKind::kIcon;
    const bool plain =
        style.shade.a <= 0 && style.outline_width <= 0 && style.lip <= 0 && !style.pressed;
    return plain ? SpriteKind::kPlain : SpriteKind::kStyled;
}

}  // namespace

void SpriteBatch::Vertex(Vec3 p, float u, float v, float lx, float ly, float hw, float hh,
                         float shape, float mode, Color color, const SpriteStyle& style) {
    vertices_.push_back({p.x,
                         p.y,
                         p.z,
                         u,
                         v,
                         lx,
                         ly,
                         hw,
                         hh,
                         shape,
                         mode,
                         Byte(color.r),
                         Byte(color.g),
                         Byte(color.b),
                         Byte(color.a),
                         Bytes(style.shade),
                         Bytes(style.outline),
                         style.outline_width,
                         style.lip,
                         style.pressed ? 1.0f : 0.0f,
                         static_cast<float>(style.icon)});
}

// Closes the vertices from `first` to the end as one piece; `first` is the list's size before the
// shape was added. A shape that added nothing leaves no piece. The bounds ignore z and are what
// SpriteOrder tests for overlap.
void SpriteBatch::EndPiece(std::size_t first, SpriteKind kind) {
    if (vertices_.size() <= first) return;
    Rect bounds{{vertices_[first].x, vertices_[first].y}, {vertices_[first].x, vertices_[first].y}};
    for (std::size_t i = first + 1; i < vertices_.size(); ++i) {
        bounds.min.x = std::min(bounds.min.x, vertices_[i].x);
        bounds.min.y = std::min(bounds.min.y, vertices_[i].y);
        bounds.max.x = std::max(bounds.max.x, vertices_[i].x);
        bounds.max.y = std::max(bounds.max.y, vertices_[i].y);
    }
    pieces_.push_back({first, vertices_.size() - first, kind, bounds});
}

void SpriteBatch::BlockPart(const Rect& full, const Rect& part, float radius, Color color) {
    SpriteStyle style;
    style.radius = radius;
    Styled(full, part, style, color);
}

void SpriteBatch::BlockRadial(const Rect& full, float amount, float radius, Color color) {
    SpriteStyle style;
    style.radius = radius;
    StyledRadial(full, amount, style, color);
}

// Draws only `part`, but measures local coordinates and half sizes from `full`, so a cut block
// keeps the whole block's shape. With `full` 0 to 100 wide and `part` 0 to 30, local x runs from
// -50 to -20 while the half width stays 50.
void SpriteBatch::Styled(const Rect& full, const Rect& part, const SpriteStyle& style,
                         Color color) {
    const Vec2 c = full.center();
    const float hw = full.size().x * 0.5f, hh = full.size().y * 0.5f;
    // Must come before the clamp below, which is undefined when its upper limit falls under zero.
    // A 100 by 20 block with radius 15 gets 10.
    if (hw <= 0 || hh <= 0 || part.max.x <= part.min.x || part.max.y <= part.min.y) return;
    const float r = std::clamp(style.radius, 0.0f, std::min(hw, hh));
    auto corner = [&](float x, float y) {
        Vertex({x, y, 0}, 0, 0, x - c.x, y - c.y, hw, hh, r, kRoundedRect, color, style);
    };
    const Vec2 a = part.min, b = part.max;
    const std::size_t first = vertices_.size();
    corner(a.x, a.y), corner(b.x, a.y), corner(b.x, b.y);
    corner(a.x, a.y), corner(b.x, b.y), corner(a.x, b.y);
    EndPiece(first, KindOf(style));
}

void SpriteBatch::StyledRadial(const Rect& full, float amount, const SpriteStyle& style,
                               Color color) {
    amount = std::clamp(amount, 0.0f, 1.0f);
    // A full sweep needs only the two triangles of a rectangle instead of 32 wedges.
    if (amount >= 1) return Styled(full, full, style, color);
    const Vec2 c = full.center();
    const float hw = full.size().x * 0.5f, hh = full.size().y * 0.5f;
    if (hw <= 0 || hh <= 0 || amount <= 0) return;
    const float r = std::clamp(style.radius, 0.0f, std::min(hw, hh));
    // A fan of thin wedges from the centre out past the corners; the block's own shape cuts
    // them to the rectangle, so the sweep covers it exactly.
    constexpr int kSteps = 32;
    // No wedge is wider than 1/32 of a turn, which the reach below relies on. An amount of 0.3
    // gives 9.6, so 10 wedges of 0.03 turn each.
    const int steps = std::max(1, static_cast<int>(std::ceil(amount * kSteps)));
    // A wedge's outer side is a straight chord, nearest the centre at its middle, so the distance
    // to the corner is divided by the cosine of half a wedge. Half sizes 30 and 40 give 50 /
    // 0.9952 + 1, about 51.2, and the chord's middle still lies about 51 out, past the corner.
    const float reach = std::sqrt(hw * hw + hh * hh) / std::cos(kPi / kSteps) + 1;
    // Turn 0 points along +y and a quarter turn along +x, so with y upward the sweep runs
    // clockwise from the top.
    auto edge = [&](float turn) {
        const float angle = turn * 2 * kPi;
        return Vec2{std::sin(angle) * reach, std::cos(angle) * reach};
    };
    auto point = [&](Vec2 local) {
        Vertex({c.x + local.x, c.y + local.y, 0}, 0, 0, local.x, local.y, hw, hh, r, kRoundedRect,
               color, style);
    };
    const std::size_t first = vertices_.size();
    for (int i = 0; i < steps; ++i) {
        const float t0 = amount * static_cast<float>(i) / steps;
        // Computed the same way as the next wedge's t0, so neighbours share exactly the same edge,
        // with no gap or overlap.
        const float t1 = amount * static_cast<float>(i + 1) / steps;
        point({0, 0}), point(edge(t0)), point(edge(t1));
    }
    // The bounds take in the wedge tips beyond the rectangle, so ordering may see an overlap where
    // nothing shows; that costs a layer at most, never a wrong order.
    EndPiece(first, KindOf(style));
}

// The half size is 1 while local coordinates run to `reach`, so a reach of 1.25 leaves a margin of
// a quarter around the icon. The piece is filed as kOther rather than through KindOf, which keeps
// it out of runs of kIcon.
void SpriteBatch::IconCell(const Rect& cell, float reach, int icon) {
    SpriteStyle style;
    style.icon = icon;
    auto corner = [&](float x, float y, float lx, float ly) {
        Vertex({x, y, 0}, 0, 0, lx, ly, 1, 1, 0, kRoundedRect, {}, style);
    };
    const Vec2 a = cell.min, b = cell.max;
    const std::size_t first = vertices_.size();
    corner(a.x, a.y, -reach, -reach), corner(b.x, a.y, reach, -reach),
        corner(b.x, b.y, reach, reach);
    corner(a.x, a.y, -reach, -reach), corner(b.x, b.y, reach, reach),
        corner(a.x, b.y, -reach, reach);
    EndPiece(first, SpriteKind::kOther);
}

void SpriteBatch::Glyph(const GlyphQuad& q, float baseline_y, Color color) {
    // The atlas's rows run downward and the screen's upward.
    const float top = baseline_y - q.y0, bottom = baseline_y - q.y1;
    // t0 goes with the top edge and t1 with the bottom. With a baseline of 100, y0 = -10 and y1 =
    // 2, the quad spans 98 to 110.
    auto corner = [&](float x, float y, float s, float t) {
        Vertex({x, y, 0}, s, t, 0, 0, 1, 1, 0, kGlyph, color);
    };
    const std::size_t first = vertices_.size();
    corner(q.x0, bottom, q.s0, q.t1), corner(q.x1, bottom, q.s1, q.t1),
        corner(q.x1, top, q.s1, q.t0);
    corner(q.x0, bottom, q.s0, q.t1), corner(q.x1, top, q.s1, q.t0), corner(q.x0, top, q.s0, q.t0);
    EndPiece(first, SpriteKind::kGlyph);
}

// `right` and `up` carry the disc's size as well as its direction, since the corners lie at plus
// and minus one of each. The sharpness travels in the vertex's shape field, where blocks keep
// their radius.
void SpriteBatch::Disc(Vec3 center, Vec3 right, Vec3 up, float sharpness, Color color) {
    auto corner = [&](float sx, float sy) {
        Vertex(center + right * sx + up * sy, 0, 0, sx, sy, 1, 1, sharpness, kDisc, color);
    };
    const std::size_t first = vertices_.size();
    corner(-1, -1), corner(1, -1), corner(1, 1);
    corner(-1, -1), corner(1, 1), corner(-1, 1);
    EndPiece(first, SpriteKind::kOther);
}

// Gives each piece the lowest layer that keeps it above earlier pieces of other kinds in the grid
// cells it touches. Block, glyph on it, separate block, glyph on that: the blocks get layer 0 and
// the glyphs layer 1, so two runs instead of four.
void SpriteOrder::Build(const SpriteBatch& batch, Vec2 size) {
    const std::vector<SpriteBatch::Piece>& pieces = batch.pieces();
    vertices_.clear();
    runs_.clear();
    group_of_.resize(pieces.size());
    for (auto& cell : top_) std::fill(std::begin(cell), std::end(cell), -1);
    const Vec2 cell{std::max(size.x, 1.0f) / kGrid, std::max(size.y, 1.0f) / kGrid};
    auto at = [](float v, float side) {
        // Positions outside the area fall into the border cells. The mapping never reverses order,
        // so two overlapping bounds always share at least one cell.
        return std::clamp(static_cast<int>(std::floor(v / side)), 0, kGrid - 1);
    };
    // Within a layer the kinds go one way and back the next, so that the last kind of a
    // layer and the first of the next can share a run.
    auto group = [](int layer, int kind) {
        // With K kinds, kind K - 1 is group K - 1 in layer 0 and group K in layer 1, so the two
        // are neighbours.
        return layer * kSpriteKinds + (layer % 2 == 0 ? kind : kSpriteKinds - 1 - kind);
    };
    int groups = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const SpriteBatch::Piece& piece = pieces[i];
        const int kind = static_cast<int>(piece.kind);
        const int x0 = at(piece.bounds.min.x, cell.x), x1 = at(piece.bounds.max.x, cell.x);
        const int y0 = at(piece.bounds.min.y, cell.y), y1 = at(piece.bounds.max.y, cell.y);
        int layer = 0;
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x)
                for (int other = 0; other < kSpriteKinds; ++other) {
                    const int top = top_[y * kGrid + x][other];
                    // The same kind may share a layer because the batch's order is kept within a
                    // group; another kind has to go one higher. -1 means the cell holds none of
                    // that kind yet.
                    if (top >= 0) layer = std::max(layer, other == kind ? top : top + 1);
                }
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) {
                int& top = top_[y * kGrid + x][kind];
                top = std::max(top, layer);
            }
        group_of_[i] = group(layer, kind);
        groups = std::max(groups, (layer + 1) * kSpriteKinds);
    }
    // The pieces by group, in the batch's order within one.
    group_start_.assign(static_cast<std::size_t>(groups) + 1, 0);
    // A counting sort, with counts stored one slot up so that the sums become start positions.
    // Groups 0, 2, 0 give starts 0, 2, 2, 3, and the pieces come out as 0, 2, 1.
    for (int g : group_of_) ++group_start_[g + 1];
    for (int g = 0; g < groups; ++g) group_start_[g + 1] += group_start_[g];
    ordered_.resize(pieces.size());
    // Advances each start as it fills, so group_start_ no longer holds the starts afterwards.
    for (std::size_t i = 0; i < pieces.size(); ++i) ordered_[group_start_[group_of_[i]]++] = i;
    const std::vector<SpriteVertex>& source = batch.vertices();
    std::size_t next = 0;
    for (std::size_t i : ordered_) {
        const SpriteBatch::Piece& piece = pieces[i];
        if (piece.kind == SpriteKind::kModel) {
            // A model adds no vertices and always gets its own run, which also keeps sprites
            // before and after it from merging.
            runs_.push_back({next, 0, SpriteKind::kModel, piece.model});
            continue;
        }
        if (piece.count == 0) continue;
        const auto from = source.begin() + static_cast<std::ptrdiff_t>(piece.first);
        vertices_.insert(vertices_.end(), from, from + static_cast<std::ptrdiff_t>(piece.count));
        // Merging works because pieces are copied back to back, so a run of one kind is one
        // unbroken range of vertices.
        if (!runs_.empty() && runs_.back().kind == piece.kind)
            runs_.back().count += piece.count;
        else
            runs_.push_back({next, piece.count, piece.kind});
        next += piece.count;
    }
}

// The vertex array remembers both the attribute layout and the buffer, so drawing later needs only
// the array bound. The attribute numbers must match the vertex shader's inputs.
void SpriteStream::Create(const Gl& gl) {
    gl.GenVertexArrays(1, &vao_);
    gl.GenBuffers(1, &vbo_);
    gl.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const auto stride = static_cast<GLsizei>(sizeof(SpriteVertex));
    auto at = [](std::size_t offset) { return reinterpret_cast<const void*>(offset); };
    gl.EnableVertexAttribArray(0);
    gl.VertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, at(offsetof(SpriteVertex, x)));
    gl.EnableVertexAttribArray(1);
    gl.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(SpriteVertex, u)));
    gl.EnableVertexAttribArray(2);
    gl.VertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(SpriteVertex, local_x)));
    gl.EnableVertexAttribArray(3);
    // Reads four floats in a row: half width, half height, shape and mode. They must stay adjacent
    // in SpriteVertex, as must outline width, lip, pressed and icon for attribute 7.
    gl.VertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(SpriteVertex, half_w)));
    gl.EnableVertexAttribArray(4);
    // GL_TRUE scales the bytes back, so 255 reaches the shader as 1.0.
    gl.VertexAttribPointer(4, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(SpriteVertex, r)));
    gl.EnableVertexAttribArray(5);
    gl.VertexAttribPointer(5, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                           at(offsetof(SpriteVertex, shade)));
    gl.EnableVertexAttribArray(6);
    gl.VertexAttribPointer(6, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                           at(offsetof(SpriteVertex, outline)));
    gl.EnableVertexAttribArray(7);
    gl.VertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride,
                           at(offsetof(SpriteVertex, outline_width)));
    gl.BindVertexArray(0);
}

void SpriteStream::Destroy(const Gl& gl) {
    if (vbo_ != 0) gl.DeleteBuffers(1, &vbo_);
    if (vao_ != 0) gl.DeleteVertexArrays(1, &vao_);
    // Cleared names make a second call do nothing, and the zero capacity lets a later Create and
    // Upload size the buffer afresh.
    vao_ = vbo_ = 0;
    capacity_ = 0;
}

// False means the batch was empty and nothing was drawn.
bool SpriteStream::Draw(const Gl& gl, const SpriteBatch& batch) {
    if (!Upload(gl, batch.vertices())) return false;
    DrawPart(gl, 0, batch.vertex_count());
    return true;
}

// Needed before DrawPart whenever another vertex array was bound since Upload, as when something
// else is drawn between runs.
void SpriteStream::Bind(const Gl& gl) const {
    gl.BindVertexArray(vao_);
}

void SpriteStream::DrawPart(const Gl& gl, std::size_t first, std::size_t count) const {
    gl.DrawArrays(GL_TRIANGLES, static_cast<GLint>(first), static_cast<GLsizei>(count));
}

bool SpriteStream::Upload(const Gl& gl, const std::vector<SpriteVertex>& vertices) {
    if (vertices.empty()) return false;
    gl.BindVertexArray(vao_);
    gl.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const std::size_t count = vertices.size();
    // Grown by doubling, and orphaned each frame so the driver never waits on the last one.
    if (count > capacity_) capacity_ = std::max(count, capacity_ * 2);
    // Allocates the full capacity, counted in vertices, though only `count` are filled below. From
    // 100, a need of 120 grows it to 200 and a need of 500 to 500. The buffer keeps its name, so
    // the layout set in Create still holds.
    gl.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(SpriteVertex)),
                  nullptr, GL_STREAM_DRAW);
    gl.BufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(count * sizeof(SpriteVertex)),
                     vertices.data());
    return true;
}

}  // namespace mf
