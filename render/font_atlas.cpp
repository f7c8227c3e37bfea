#include "render/font_atlas.h"

#include <stb_truetype.h>

#include "platform/files.h"

namespace mf {

std::unique_ptr<FontAtlas> FontAtlas::Load(const std::string& path, float pixel_height,
                                           std::string& error) {
    // Read as any other file: a pipe or a device in the font's place is refused at once.
    std::string text;
    const files::ReadResult read = files::ReadWhole(path, files::kFontFile, text);
    if (!read.ok) {
        error = read.missing ? path + ": cannot be read" : read.error;
        return nullptr;
    }
    const std::vector<unsigned char> file(text.begin(), text.end());
    // The font is the system's own, not player input, but a file too short for a header is
    // refused before the library reads one.
    constexpr std::size_t kHeaderBytes = 12;
    if (file.size() < kHeaderBytes || stbtt_GetNumberOfFonts(file.data()) < 1) {
        error = path + ": not a TrueType font";
        return nullptr;
    }
    std::unique_ptr<FontAtlas> atlas(new FontAtlas);
    atlas->pixel_height_ = pixel_height;
    atlas->pixels_.assign(static_cast<std::size_t>(kSize) * kSize, 0);
    // Type is drawn from the atlas's smaller mipmap levels: glyphs packed a few texels apart
    // keep a neighbour's edge out of a glyph's last column (it read as a cut-off stroke).
    stbtt_pack_context pack;
    if (!stbtt_PackBegin(&pack, atlas->pixels_.data(), kSize, kSize, 0, kGlyphPadding, nullptr)) {
        error = path + ": cannot make its atlas";
        return nullptr;
    }
    stbtt_packedchar chars[kCount] = {};
    const int packed =
        stbtt_PackFontRange(&pack, file.data(), 0, pixel_height, kFirst, kCount, chars);
    stbtt_PackEnd(&pack);
    if (!packed) {
        error = path + ": its glyphs do not fit the atlas at this size";
        return nullptr;
    }
    for (int i = 0; i < kCount; ++i)
        atlas->baked_[i] = {chars[i].x0,   chars[i].y0,   chars[i].x1,      chars[i].y1,
                            chars[i].xoff, chars[i].yoff, chars[i].xadvance};
    return atlas;
}

// The caller must pass `at` below the text's size, since the lead byte is read unchecked. Each
// call consumes at least one byte, which is what ends the callers' loops. 'A' is 65 - 32 = index
// 33; a newline gives -22 and becomes '?', index 31.
int FontAtlas::NextGlyph(std::string_view utf8, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(utf8[at++]);
    if (lead < 0x80) {
        const int glyph = lead - kFirst;
        return glyph >= 0 && glyph < kCount ? glyph : '?' - kFirst;
    }
    // One '?' for the whole character: skip its continuation bytes.
    while (at < utf8.size() && (static_cast<unsigned char>(utf8[at]) & 0xC0) == 0x80) ++at;
    return '?' - kFirst;
}

float FontAtlas::Measure(std::string_view utf8, float scale) const {
    float width = 0;
    for (std::size_t at = 0; at < utf8.size();) width += baked_[NextGlyph(utf8, at)].xadvance;
    return width * scale;
}

void FontAtlas::Layout(std::string_view utf8, float x, float y, float scale,
                       std::vector<GlyphQuad>& out) const {
    out.clear();
    // Turns atlas pixels into texture coordinates: a glyph edge at column 128 gives 128 / 512 =
    // 0.25.
    const float inv = 1.0f / kSize;
    for (std::size_t at = 0; at < utf8.size();) {
        const Baked& b = baked_[NextGlyph(utf8, at)];
        const float left = x + b.xoff * scale;
        const float top = y + b.yoff * scale;
        // A glyph with an empty box, such as a space, adds no quad but still moves the pen.
        if (b.x1 > b.x0 && b.y1 > b.y0)
            out.push_back({left, top, left + (b.x1 - b.x0) * scale, top + (b.y1 - b.y0) * scale,
                           b.x0 * inv, b.y0 * inv, b.x1 * inv, b.y1 * inv});
        x += b.xadvance * scale;
    }
}

}  // namespace mf
