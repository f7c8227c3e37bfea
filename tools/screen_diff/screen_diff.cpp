/*
 * Measures how far two RGB pictures differ, by single pixels and by square blocks, and turns the
 * result into a verdict, a marked picture or a line of text. ReadPng produces the tightly packed
 * pixels the rest relies on, three bytes each. CompareScreens must come first: DifferenceImage and
 * Describe take its result and need the same tolerance, or their colours and figures would not
 * match the verdict.
 */
#include "tools/screen_diff/screen_diff.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace mf {
namespace {

// The largest move of a channel, not the sum: (10, 20, 30) against (12, 70, 30) gives 50, just
// over the default threshold of 48. `at` is the byte offset of the pixel's red channel in both
// pictures.
int PixelChange(const RgbImage& a, const RgbImage& b, std::size_t at) {
    int most = 0;
    for (std::size_t c = 0; c < 3; ++c)
        most = std::max(most, std::abs(int{a.rgb[at + c]} - int{b.rgb[at + c]}));
    return most;
}

// Takes a fraction: 0.181 becomes "18.10%".
std::string Percent(double share) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", share * 100);
    return text;
}

}  // namespace

// Empty pictures count as different in size, which also keeps the divisions below from a zero
// area. On that early return `within` stays false.
ScreenDifference CompareScreens(const RgbImage& reference, const RgbImage& actual,
                                const ScreenTolerance& tolerance) {
    ScreenDifference result;
    result.same_size = reference.width == actual.width && reference.height == actual.height &&
                       reference.width > 0 && reference.height > 0;
    if (!result.same_size) return result;
    // A block side below 1 would divide by zero.
    const int side = std::max(1, tolerance.block);
    // Rounded up so that a partial block at the edge gets its own counter: 100 pixels at a side of
    // 24 make (100 + 23) / 24 = 5 columns, the last one 4 pixels wide.
    const int columns = (reference.width + side - 1) / side;
    const int rows = (reference.height + side - 1) / side;
    std::vector<int> changed(static_cast<std::size_t>(columns) * rows, 0);
    for (int y = 0; y < reference.height; ++y) {
        for (int x = 0; x < reference.width; ++x) {
            const std::size_t at = (static_cast<std::size_t>(y) * reference.width + x) * 3;
            if (PixelChange(reference, actual, at) <= tolerance.pixel_threshold) continue;
            ++result.changed;
            // With 5 columns of 24 pixels, the pixel (50, 30) falls in row 1, column 2, which is
            // counter 7.
            ++changed[static_cast<std::size_t>(y / side) * columns + x / side];
        }
    }
    result.image_share =
        static_cast<double>(result.changed) / (double{1} * reference.width * reference.height);
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            // Edge blocks are smaller: their share is of the pixels they hold.
            const int w = std::min(side, reference.width - column * side);
            const int h = std::min(side, reference.height - row * side);
            const double share =
                changed[static_cast<std::size_t>(row) * columns + column] / double(w * h);
            // Strictly greater, so the first of equal blocks in row order stays, and a share of 0
            // means that no pixel changed.
            if (share > result.worst_share) {
                result.worst_share = share;
                result.worst_x = column * side;
                result.worst_y = row * side;
            }
        }
    }
    // Both limits are inclusive and both must hold. One fully changed 24x24 block is 576 pixels,
    // about 0.03% of a 1920x1080 picture, and only the block limit catches it.
    result.within =
        result.image_share <= tolerance.image_share && result.worst_share <= tolerance.block_share;
    return result;
}

RgbImage DifferenceImage(const RgbImage& reference, const RgbImage& actual,
                         const ScreenTolerance& tolerance, const ScreenDifference& difference) {
    RgbImage out = reference;
    if (!difference.same_size) return out;
    for (std::size_t at = 0; at < out.rgb.size(); at += 3) {
        // Dividing the sum by 9 takes the mean and a third of it, so white becomes 765 / 9 = 85,
        // darker than the red of a changed pixel.
        const int grey = (reference.rgb[at] + reference.rgb[at + 1] + reference.rgb[at + 2]) / 9;
        const int change = PixelChange(reference, actual, at);
        const bool changed = change > tolerance.pixel_threshold;
        // A change of 49 gives 128 + 24 = 152, and the largest, 255, gives exactly 255.
        out.rgb[at] = static_cast<uint8_t>(changed ? std::min(255, 128 + change / 2) : grey);
        out.rgb[at + 1] = static_cast<uint8_t>(changed ? 0 : grey);
        out.rgb[at + 2] = static_cast<uint8_t>(changed ? 0 : grey);
    }
    const int side = std::max(1, tolerance.block);
    // The last column and row inside the block, clipped to the picture because `mark` checks no
    // bounds: at a width of 100, a block starting at 96 ends at 99.
    const int x1 = std::min(out.width, difference.worst_x + side) - 1;
    const int y1 = std::min(out.height, difference.worst_y + side) - 1;
    auto mark = [&out](int x, int y) {
        const std::size_t at = (static_cast<std::size_t>(y) * out.width + x) * 3;
        out.rgb[at] = 255;
        out.rgb[at + 1] = 230;
        out.rgb[at + 2] = 0;
    };
    // The frame is drawn whenever a pixel changed, even if the pictures are within the tolerance.
    if (difference.worst_share > 0) {
        for (int x = difference.worst_x; x <= x1; ++x) {
            mark(x, difference.worst_y);
            mark(x, y1);
        }
        for (int y = difference.worst_y; y <= y1; ++y) {
            mark(difference.worst_x, y);
            mark(x1, y);
        }
    }
    return out;
}

std::string Describe(const ScreenDifference& difference, const ScreenTolerance& tolerance) {
    if (!difference.same_size) return "the pictures differ in size";
    const std::string side = std::to_string(tolerance.block);
    return Percent(difference.image_share) + " of pixels changed by more than " +
           std::to_string(tolerance.pixel_threshold) + "; worst " + side + "x" + side +
           " block at (" + std::to_string(difference.worst_x) + ", " +
           std::to_string(difference.worst_y) + ") " + Percent(difference.worst_share) + " (" +
           (difference.within ? "within" : "beyond") + ": at most " +
           Percent(tolerance.image_share) + " and " + Percent(tolerance.block_share) + ")";
}

bool ReadPng(const std::string& path, RgbImage& image, std::string& error) {
    int width = 0;
    int height = 0;
    int channels = 0;
    // The final 3 makes stb deliver RGB whatever the file holds; `channels` receives the file's
    // own count and is not used.
    stbi_uc* pixels = stbi_load(path.c_str(), &width, &height, &channels, 3);
    if (!pixels) {
        error = "cannot read " + path + ": " + stbi_failure_reason();
        return false;
    }
    image.width = width;
    image.height = height;
    // The pixels are copied because stb owns its buffer, which is freed next.
    image.rgb.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 3);
    stbi_image_free(pixels);
    return true;
}

// The stride is width * 3, so rows must follow each other without padding. stb returns only
// success or failure, so the message has no reason.
bool WritePng(const std::string& path, const RgbImage& image, std::string& error) {
    if (stbi_write_png(path.c_str(), image.width, image.height, 3, image.rgb.data(),
                       image.width * 3))
        return true;
    error = "cannot write " + path;
    return false;
}

}  // namespace mf
