// The gallery's tolerance on a real screen and damaged copies of it: what a rasteriser does
// to a picture passes, what a broken build does to it fails.
#include "tools/screen_diff/screen_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <string>

namespace mf {
namespace {

// A helper that returns a value cannot use ASSERT, so a failed read is reported and the image goes
// back as it stands; the first test asserts 540 by 960 before it relies on fixed coordinates.
RgbImage Reference() {
    RgbImage image;
    std::string error;
    EXPECT_TRUE(ReadPng(MF_SCREENS_DIR "/board-3.png", image, error)) << error;
    return image;
}

// Every channel of the pixels in the box moved by half the range: drawn as something else.
void Replace(RgbImage& image, int x0, int y0, int w, int h) {
    // The box is not clipped: it must lie wholly inside the picture, or the index runs past the
    // pixel data or into another row.
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            for (int c = 0; c < 3; ++c) {
                uint8_t& v = image.rgb[(static_cast<std::size_t>(y) * image.width + x) * 3 + c];
                // The sum wraps at 256, so 200 becomes 72 and each channel moves by exactly 128
                // whatever its value. A pixel replaced twice is back where it started.
                v = static_cast<uint8_t>(v + 128);
            }
}

// `within` is the verdict expected of the comparison, and `what` names the case when it differs.
struct Damage {
    const char* what;
    std::function<void(RgbImage&)> apply;
    bool within;
};

TEST(ScreenDiff, PassesRasteriserNoiseAndFailsAMissingIconOrLayer) {
    const RgbImage reference = Reference();
    ASSERT_EQ(reference.width, 540);
    ASSERT_EQ(reference.height, 960);
    const Damage cases[] = {
        {"nothing", [](RgbImage&) {}, true},
        {"every channel a few levels off, as another rounding gives",
         [](RgbImage& image) {
             std::mt19937 random(7);
             std::uniform_int_distribution<int> off(-12, 12);
             // The clamp keeps noise small at the ends of the range: 250 + 12 stays at 255, where
             // a wrap would give 6, a large change.
             for (uint8_t& v : image.rgb)
                 v = static_cast<uint8_t>(std::clamp(v + off(random), 0, 255));
         },
         true},
        {"one pixel in two hundred far off, scattered as edge pixels are",
         [](RgbImage& image) {
             std::mt19937 random(3);
             std::uniform_int_distribution<int> x(0, image.width - 1);
             std::uniform_int_distribution<int> y(0, image.height - 1);
             // 540 * 960 / 200 is 2592 pixels, twice the 1296 of the 36x36 icon that must fail.
             // What separates the two is how closely the changed pixels sit together, not how many
             // there are.
             for (int i = 0; i < image.width * image.height / 200; ++i)
                 Replace(image, x(random), y(random), 1, 1);
         },
         true},
        {"a 36x36 icon gone (0.25% of the screen, all in two blocks)",
         [](RgbImage& image) { Replace(image, 380, 36, 36, 36); }, false},
        {"a 16x16 badge gone", [](RgbImage& image) { Replace(image, 240, 480, 16, 16); }, false},
        {"a layer gone: thin lines over the whole screen",
         [](RgbImage& image) {
             // 24 lines of 540 pixels make 12960, or 2.5% of the screen, spread so thinly that a
             // 24x24 block is crossed by one line at most.
             for (int y = 0; y < image.height; y += 40) Replace(image, 0, y, image.width, 1);
         },
         false},
        {"the picture's lower half another",
         [](RgbImage& image) { Replace(image, 0, 480, image.width, 480); }, false},
    };
    const ScreenTolerance tolerance;
    for (const Damage& damage : cases) {
        // A fresh copy for each case, so that damage does not add up.
        RgbImage actual = reference;
        damage.apply(actual);
        const ScreenDifference difference = CompareScreens(reference, actual, tolerance);
        EXPECT_TRUE(difference.same_size);
        EXPECT_EQ(difference.within, damage.within)
            << damage.what << ": " << Describe(difference, tolerance);
    }
}

TEST(ScreenDiff, TellsTheWorstBlockAndMarksItInTheDifferenceImage) {
    const RgbImage reference = Reference();
    RgbImage actual = reference;
    Replace(actual, 100, 700, 24, 24);
    const ScreenTolerance tolerance;
    const ScreenDifference difference = CompareScreens(reference, actual, tolerance);
    EXPECT_FALSE(difference.within);
    // The box straddles the blocks at (96, 696): the worst holds 20x20 of its pixels.
    EXPECT_EQ(difference.worst_x, 96);
    EXPECT_EQ(difference.worst_y, 696);
    EXPECT_NEAR(difference.worst_share, 400.0 / 576, 1e-9);
    // The count covers the whole picture, 24 * 24, not just the 400 in the worst block.
    EXPECT_EQ(difference.changed, 576);
    const RgbImage image = DifferenceImage(reference, actual, tolerance, difference);
    auto pixel = [&image](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 3;
        return std::array<int, 3>{image.rgb[at], image.rgb[at + 1], image.rgb[at + 2]};
    };
    EXPECT_EQ(pixel(110, 710)[1], 0) << "a changed pixel is red";
    EXPECT_GE(pixel(110, 710)[0], 128);
    // Column 96 is the block's left edge and lies outside the replaced box, which starts at 100,
    // so this colour can come only from the frame.
    EXPECT_EQ(pixel(96, 700), (std::array<int, 3>{255, 230, 0})) << "the worst block framed";
    const auto grey = pixel(300, 300);
    EXPECT_TRUE(grey[0] == grey[1] && grey[1] == grey[2]) << "the rest dimmed to grey";
}

TEST(ScreenDiff, PicturesOfAnotherSizeNeverMatch) {
    const RgbImage reference = Reference();
    RgbImage smaller;
    // Half the size each way: equal proportions must not lead to a match by scaling.
    smaller.width = 270;
    smaller.height = 480;
    smaller.rgb.assign(static_cast<std::size_t>(270) * 480 * 3, 0);
    const ScreenDifference difference = CompareScreens(reference, smaller, ScreenTolerance{});
    EXPECT_FALSE(difference.same_size);
    EXPECT_FALSE(difference.within);
}

}  // namespace
}  // namespace mf
