#include <gtest/gtest.h>
#include <stb/stb_image.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/window/screenshot.h"
#include "tests/support/bounded_child.h"
#include "tests/support/hostile_paths.h"
#include "tests/window/window_game.h"

namespace mf {
namespace {

// Three rows of two pixels, each pixel's red the row it was read in from the bottom.
RgbaImage ReadBottomUp() {
    RgbaImage image{2, 3, {}};
    for (uint8_t row = 0; row < 3; ++row)
        for (int x = 0; x < 2; ++x) image.rgba.insert(image.rgba.end(), {row, 0, 0, 255});
    return image;
}

TEST(Screenshot, RowsReadBottomUpAreWrittenTopDownAndReadBackTheSame) {
    RgbaImage image = ReadBottomUp();
    // From the top, the reds go from 0, 1, 2 to 2, 1, 0; with an odd height the middle row keeps
    // its place.
    FlipRows(image);
    EXPECT_EQ(image.At(1, 0)[0], 2);
    EXPECT_EQ(image.At(0, 2)[0], 0);

    test::TempFolder folder;
    const std::string path = folder.path() + "/shot.png";
    std::string error;
    ASSERT_TRUE(WritePng(path, image, error)) << error;
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(width, 2);
    EXPECT_EQ(height, 3);
    // Asking stbi_load for 4 channels gives RGBA whatever the file holds, so 2 x 3 pixels make 24
    // bytes.
    EXPECT_EQ(std::vector<uint8_t>(pixels, pixels + 24), image.rgba);
    stbi_image_free(pixels);
}

TEST(Screenshot, AFileThatCannotBeWrittenNamesTheReasonAndLeavesNothing) {
    test::TempFolder folder;
    const RgbaImage image = ReadBottomUp();
    struct Case {
        std::string path;
        std::string error;
    };
    const Case cases[] = {
        {folder.path() + "/missing/shot.png",
         "cannot write " + folder.path() + "/missing/shot.png: No such file or directory"},
        {folder.path(), "cannot write " + folder.path() + ": is a folder, not a file"},
        // A device is never written into, a full one nor any other.
        {"/dev/full", "cannot write /dev/full: is a device, not a regular file"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(WritePng(c.path, image, error)) << c.path;
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    EXPECT_FALSE(WritePng(folder.path() + "/empty.png", RgbaImage{}, error));
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/empty.png"));
}

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What stands at a path, a link not followed.
mode_t TypeAt(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// `--screenshot PATH` over what is not a regular file: refused with the reason, never blocking
// on a pipe, never writing through a link or into a device; what was there stays as it was.
TEST(Screenshot, APipeALinkOrADeviceAtThePathIsRefusedAndLeftAsItWas) {
    test::TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    const std::string victim = folder.File("victim.txt");
    std::ofstream(victim) << "someone else's bytes";
    const std::vector<test::HostilePath> cases = test::HostileWriteTargets(victim, folder.path());
    const RgbaImage image = ReadBottomUp();
    int n = 0;
    for (const test::HostilePath& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder.File("shot" + std::to_string(n++) + ".png");
        c.plant(path);
        const mode_t planted = TypeAt(path);
        const test::ChildResult result = test::RunBounded([&] {
            std::string error;
            return WritePng(path, image, error) ? std::string("written") : error;
        });
        EXPECT_FALSE(result.timed_out());
        EXPECT_EQ(result.said, "cannot write " + path + ": " + c.why);
        EXPECT_EQ(TypeAt(path), planted);
        EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
        EXPECT_EQ(Bytes(victim), "someone else's bytes");
    }
}

}  // namespace
}  // namespace mf
