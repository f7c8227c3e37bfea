/*
 * Bakes a real TrueType font into an atlas at 48 pixels and checks what comes out: the pixels, the
 * measured widths and the quads laid out for a line. Widths are compared with one another and not
 * with fixed figures, so the tests do not hang on the font's exact metrics. The last test feeds
 * the loader files that are no fonts.
 */
#include "render/font_atlas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace mf {
namespace {

constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// A missing font file fails the test here with the loader's reason; callers still assert on the
// null before using the atlas.
std::unique_ptr<FontAtlas> DejaVu() {
    std::string error;
    auto atlas = FontAtlas::Load(kDejaVu, 48, error);
    EXPECT_NE(atlas, nullptr) << error;
    return atlas;
}

TEST(FontAtlas, BakesTheGlyphsAndLaysOutALine) {
    auto atlas = DejaVu();
    ASSERT_NE(atlas, nullptr);
    const std::vector<uint8_t>& pixels = atlas->pixels();
    EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [](uint8_t p) { return p > 128; }), 1000);
    EXPECT_GT(atlas->Measure("WWW"), atlas->Measure("iii"));
    EXPECT_FLOAT_EQ(atlas->Measure("LEVEL 1/50", 0.5f), atlas->Measure("LEVEL 1/50") * 0.5f);

    std::vector<GlyphQuad> quads;
    atlas->Layout("$12 000", 10, 100, 1, quads);
    ASSERT_EQ(quads.size(), 6u);  // the space draws nothing
    for (std::size_t i = 1; i < quads.size(); ++i) EXPECT_GT(quads[i].x0, quads[i - 1].x0);
    for (const GlyphQuad& q : quads) {
        EXPECT_LT(q.y0, 100 + 1);  // glyphs stand on the baseline, y growing downward
        // Texture coordinates are fractions of the atlas, hence the range 0 to 1.
        EXPECT_GE(q.s0, 0);
        EXPECT_LE(q.s1, 1);
        EXPECT_LT(q.s0, q.s1);
    }
}

// Text from the profile may hold anything: one '?' a character, never a crash.
TEST(FontAtlas, AnythingBeyondAsciiDrawsAsOneQuestionMarkACharacter) {
    auto atlas = DejaVu();
    ASSERT_NE(atlas, nullptr);
    EXPECT_FLOAT_EQ(atlas->Measure("a\xC3\xA9"
                                   "b"),
                    atlas->Measure("a?b"));
    EXPECT_FLOAT_EQ(atlas->Measure("\xE2\x82\xAC"), atlas->Measure("?"));
    // Neither byte starts a longer sequence, so each counts as its own character.
    EXPECT_FLOAT_EQ(atlas->Measure(std::string("\xFF\x01", 2)), atlas->Measure("??"));
    std::vector<GlyphQuad> quads;
    atlas->Layout(std::string("\xC3", 1), 0, 0, 1, quads);  // cut short
    EXPECT_EQ(quads.size(), 1u);
}

TEST(FontAtlas, AFileThatIsNoFontIsRefusedWithItsName) {
    const std::string junk = testing::TempDir() + "not_a_font.ttf";
    // The temporary stream closes at the end of the statement, so the text is on disk before Load
    // reads it.
    std::ofstream(junk) << "hello, this is text";
    const std::string tiny = testing::TempDir() + "tiny.ttf";
    std::ofstream(tiny) << "ab";
    for (const std::string& path : {junk, tiny, std::string("/nonexistent/font.ttf")}) {
        std::string error;
        EXPECT_EQ(FontAtlas::Load(path, 32, error), nullptr);
        EXPECT_NE(error.find(path), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace mf
