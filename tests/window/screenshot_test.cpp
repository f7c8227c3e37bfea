/*
 * Takes a small image through the path of a screenshot: rows read bottom-up are flipped in place,
 * written as a PNG and decoded again to compare the bytes. The failure cases then check that a
 * refused write gives its path and the system's reason. Both tests share one image whose red
 * channel carries the row number, so a misplaced row shows in a single byte.
 */
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <string>

#include "app/window/screenshot.h"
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
        {folder.path(), "cannot write " + folder.path() + ": Is a directory"},
        // A full disk: the write fails after the file was made, and nothing half-written stays.
        {"/dev/full", "cannot write /dev/full: No space left on device"},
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

}  // namespace
}  // namespace mf
