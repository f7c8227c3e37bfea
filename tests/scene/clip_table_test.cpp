/*
 * Checks clip list parsing first on short strings with known results, then on the clip lists in
 * the content folder. A shipped list is read whole and parsed into a fresh table, and its lengths
 * are compared with durations worked out from the Ogg files of the same names. Those durations
 * come from the raw bytes of the container, so no audio is decoded.
 */
#include "scene/clip_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace mf {
namespace {

TEST(ClipTable, ReadsNamesAndLengthsSkippingComments) {
    ClipTable table;
    std::string error;
    // One string holds several forms at once: a comment, a blank line, leading spaces, a tab as
    // separator and a CRLF ending.
    ASSERT_TRUE(table.Parse("# effects\nclick 0.08\n\n  merge\t0.5\r\n", "clips.txt", error))
        << error;
    EXPECT_EQ(table.size(), 2u);
    ASSERT_NE(table.Find("merge"), nullptr);
    EXPECT_FLOAT_EQ(table.Find("merge")->length, 0.5f);
    EXPECT_EQ(table.Find("win"), nullptr);
}

TEST(ClipTable, ABadLineIsNamedAndKeepsNothing) {
    const char* bad[] = {"click\n",      "click fast\n", "click -1\n",
                         "click 0.1s\n", "click nan\n",  "merge 0.4\n"};
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        ClipTable table;
        std::string error;
        EXPECT_FALSE(table.Parse(std::string("merge 0.5\n") + text, "clips.txt", error));
        EXPECT_EQ(error.rfind("clips.txt: line 2:", 0), 0u) << error;
        // The valid merge line read before the bad one must not stay in the table either.
        EXPECT_EQ(table.size(), 0u);
    }
}

TEST(ClipTable, TheShippedListHoldsEveryEffect) {
    std::ifstream file(MF_CONTENT_DIR "/sounds/clips.txt");
    ASSERT_TRUE(file) << "content/sounds/clips.txt is missing";
    std::stringstream text;
    text << file.rdbuf();
    ClipTable table;
    std::string error;
    ASSERT_TRUE(table.Parse(text.str(), "clips.txt", error)) << error;
    for (const char* name :
         {"click", "spawn", "merge", "coin", "win", "lose", "animal_dies_e1", "animal_dies_e11"})
        EXPECT_NE(table.Find(name), nullptr) << name;
}

// Seconds of sound in an Ogg Vorbis file: the last page's sample position over the rate of the
// identification header; -1 when it cannot be read.
double OggSeconds(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    const std::size_t id = bytes.find("\x01vorbis");
    const std::size_t last = bytes.rfind("OggS");
    // The bounds cover the reads below: the rate ends at id + 12 + 4, the position at last + 6 +
    // 8. A file that cannot be opened leaves bytes empty and ends here too.
    if (bytes.rfind("OggS", 0) != 0 || id == std::string::npos || last == std::string::npos ||
        id + 16 > bytes.size() || last + 14 > bytes.size())
        return -1;
    // Both numbers are stored low byte first, so the loop starts at the highest byte: 44 AC 00 00
    // gives 44100.
    auto le = [&](std::size_t at, int count) {
        uint64_t v = 0;
        for (int i = count - 1; i >= 0; --i)
            v = v << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
        return v;
    };
    const uint64_t rate = le(id + 12, 4);
    return rate == 0 ? -1 : static_cast<double>(le(last + 6, 8)) / static_cast<double>(rate);
}

TEST(ClipTable, EveryShippedClipHasItsSynthesisedSoundOfItsLength) {
    std::ifstream file(MF_CONTENT_DIR "/sounds/clips.txt");
    std::stringstream text;
    text << file.rdbuf();
    ClipTable table;
    std::string error;
    ASSERT_TRUE(table.Parse(text.str(), "clips.txt", error)) << error;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const AudioClip& clip = table.clip(i);
        // The -1 of an unreadable sound is further than 0.01 from any length above 0, so it fails
        // the check below.
        double seconds = OggSeconds(std::string(MF_CONTENT_DIR "/sounds/") + clip.name + ".ogg");
        EXPECT_NEAR(seconds, clip.length, 0.01) << clip.name << ": run scripts/synth-sounds";
    }
}

TEST(ClipTable, TheMusicLoopIsAnOggOfItsListedLengthWithinItsBudget) {
    std::ifstream file(MF_CONTENT_DIR "/sounds/music.txt");
    std::stringstream text;
    text << file.rdbuf();
    ClipTable table;
    std::string error;
    ASSERT_TRUE(table.Parse(text.str(), "music.txt", error)) << error;
    ASSERT_NE(table.Find("music"), nullptr);
    for (std::size_t i = 0; i < table.size(); ++i) {
        const AudioClip& clip = table.clip(i);
        const std::string path = std::string(MF_CONTENT_DIR "/sounds/") + clip.name + ".ogg";
        EXPECT_NEAR(OggSeconds(path), clip.length, 0.01)
            << clip.name << ": run scripts/synth-sounds";
        // About a minute of music in at most ~400 KB: the browser's download carries it.
        std::ifstream ogg(path, std::ios::binary | std::ios::ate);
        EXPECT_LE(static_cast<long long>(ogg.tellg()), 400 * 1024) << clip.name;
    }
}

}  // namespace
}  // namespace mf
