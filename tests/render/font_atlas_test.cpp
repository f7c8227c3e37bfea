#include "render/font_atlas.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/bounded_child.h"
#include "tests/support/temp_folder.h"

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

// Type is drawn from the atlas's mipmaps: a neighbour's ink a texel from a glyph's box shows
// as a faint stroke beside it and cuts its edge ("BIG BONUS LEVEL" lost the last L's foot).
// Every glyph keeps an empty ring around its box, at the size the renderer bakes too.
TEST(FontAtlas, EveryGlyphKeepsAnEmptyRingAroundItsBox) {
    for (const float pixels : {48.0f, 64.0f}) {
        SCOPED_TRACE(pixels);
        std::string error;
        auto atlas = FontAtlas::Load(kDejaVu, pixels, error);
        ASSERT_NE(atlas, nullptr) << error;
        const std::vector<uint8_t>& ink = atlas->pixels();
        const int size = FontAtlas::kSize;
        constexpr int kRing = 3;
        for (int c = FontAtlas::kFirst + 1; c < FontAtlas::kFirst + FontAtlas::kCount; ++c) {
            std::vector<GlyphQuad> quads;
            atlas->Layout(std::string(1, static_cast<char>(c)), 0, 0, 1, quads);
            ASSERT_EQ(quads.size(), 1u) << static_cast<char>(c);
            const GlyphQuad& q = quads[0];
            const int x0 = static_cast<int>(std::lround(q.s0 * size));
            const int x1 = static_cast<int>(std::lround(q.s1 * size));
            const int y0 = static_cast<int>(std::lround(q.t0 * size));
            const int y1 = static_cast<int>(std::lround(q.t1 * size));
            int inked = 0;
            for (int y = std::max(0, y0 - kRing); y < std::min(size, y1 + kRing); ++y)
                for (int x = std::max(0, x0 - kRing); x < std::min(size, x1 + kRing); ++x) {
                    const bool inside = x >= x0 && x < x1 && y >= y0 && y < y1;
                    if (!inside) inked += ink[static_cast<std::size_t>(y) * size + x] != 0;
                }
            EXPECT_EQ(inked, 0) << "ink beside '" << static_cast<char>(c) << "'";
        }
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

// Whatever stands in the font's place is refused at once with the path and what is there: a
// pipe never blocks the start-up, /dev/zero is never read to its end. A link to the real font
// is followed, as an installed font may be one.
TEST(FontAtlas, APipeADeviceOrAFolderInTheFontsPlaceIsRefusedWithoutBlocking) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "node's file system makes no pipes, devices or child processes";
#endif
    test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    struct Case {
        std::string name;
        std::string said;  // the error, or "loaded"
    };
    std::vector<Case> cases = {
        {"pipe.ttf", "is a pipe (FIFO), not a regular file"},
        {"zero.ttf", "is a device, not a regular file"},
        {"null.ttf", "is a device, not a regular file"},
        {"folder.ttf", "is a folder, not a file"},
        {"linked.ttf", "loaded"},
    };
    ASSERT_EQ(::mkfifo(folder.File("pipe.ttf").c_str(), 0644), 0);
    ASSERT_EQ(::symlink("/dev/zero", folder.File("zero.ttf").c_str()), 0);
    ASSERT_EQ(::symlink("/dev/null", folder.File("null.ttf").c_str()), 0);
    ASSERT_EQ(::mkdir(folder.File("folder.ttf").c_str(), 0755), 0);
    ASSERT_EQ(::symlink(kDejaVu, folder.File("linked.ttf").c_str()), 0);
    // A device node of its own (making one needs root).
    if (::mknod(folder.File("node.ttf").c_str(), S_IFCHR | 0644, makedev(1, 5)) == 0)
        cases.push_back({"node.ttf", "is a device, not a regular file"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File(c.name);
        const test::ChildResult result = test::RunBounded([&] {
            std::string error;
            return FontAtlas::Load(path, 32, error) ? std::string("loaded") : error;
        });
        EXPECT_FALSE(result.timed_out());
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.said, c.said == "loaded" ? c.said : path + ": " + c.said);
    }
}

// A missing font is told as before: the path and that it cannot be read.
TEST(FontAtlas, AMissingFontSaysItCannotBeRead) {
    std::string error;
    EXPECT_EQ(FontAtlas::Load("/nonexistent/font.ttf", 32, error), nullptr);
    EXPECT_EQ(error, "/nonexistent/font.ttf: cannot be read");
}

}  // namespace
}  // namespace mf
