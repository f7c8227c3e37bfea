#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mf {

// One glyph to draw: a rectangle on the screen and its part of the atlas, in the atlas's
// 0..1 texture coordinates.
struct GlyphQuad {
    float x0, y0, x1, y1;  // pixels, y growing downward from the baseline's origin
    float s0, t0, s1, t1;
};

// A TrueType font baked once into a single-channel atlas (printable ASCII; anything else is
// drawn as '?'), and the layout of a line of text on it. Built when a renderer starts, never
// per frame; laying out a line allocates nothing once `out` has grown.
class FontAtlas {
public:
    static constexpr int kFirst = 32;
    static constexpr int kCount = 95;  // ' ' through '~'
    static constexpr int kSize = 512;
    // Texels between glyphs: the fourth mipmap level still samples each glyph alone.
    static constexpr int kGlyphPadding = 4;

    // Nothing, with the reason, when the file cannot be read or is not a font.
    static std::unique_ptr<FontAtlas> Load(const std::string& path, float pixel_height,
                                           std::string& error);

    float pixel_height() const { return pixel_height_; }
    // How far capitals and digits rise above the baseline at the baked size, for centring a
    // line in a box.
    float cap_height() const { return -baked_['H' - kFirst].yoff; }
    // kSize x kSize bytes of coverage, row 0 at the top.
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    // The advance of the text at this scale (1 = the baked pixel height).
    float Measure(std::string_view utf8, float scale = 1) const;
    // The quads of the text laid out from (x, y) on its baseline, at this scale.
    void Layout(std::string_view utf8, float x, float y, float scale,
                std::vector<GlyphQuad>& out) const;

private:
    struct Baked {
        uint16_t x0, y0, x1, y1;
        float xoff, yoff, xadvance;
    };
    FontAtlas() = default;
    // The glyph index of the next character of the text, advancing `at` past it.
    static int NextGlyph(std::string_view utf8, std::size_t& at);

    float pixel_height_ = 0;
    std::vector<uint8_t> pixels_;
    Baked baked_[kCount] = {};
};

}  // namespace mf
