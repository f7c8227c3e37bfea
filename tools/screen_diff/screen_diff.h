#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mf {

// Two pictures of one screen compared the way a player would see a difference: a pixel
// counts as changed when one of its channels moved by more than `pixel_threshold`, and the
// pictures match while few pixels changed overall and no block of the screen changed much.
// Rasterisers differ by a level or two along edges, spread thinly; a missing icon or layer
// changes most pixels of the blocks it covered.
struct ScreenTolerance {
    int pixel_threshold = 48;
    // Share of all pixels that may change.
    double image_share = 0.01;
    // Side of the square blocks, in pixels, and the share of one block's pixels that may change.
    int block = 24;
    double block_share = 0.2;
};

// RGB, rows top-down.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;
};

struct ScreenDifference {
    bool same_size = false;
    int64_t changed = 0;
    double image_share = 0;
    // The block with the largest share of changed pixels: its top-left corner and share.
    int worst_x = 0;
    int worst_y = 0;
    double worst_share = 0;
    bool within = false;
};

ScreenDifference CompareScreens(const RgbImage& reference, const RgbImage& actual,
                                const ScreenTolerance& tolerance);

// The reference dimmed to grey with every changed pixel in red, brighter the more it moved,
// and the worst block framed in yellow: where to look.
RgbImage DifferenceImage(const RgbImage& reference, const RgbImage& actual,
                         const ScreenTolerance& tolerance, const ScreenDifference& difference);

// One line for a person: "0.41% of pixels changed by more than 48; worst 24x24 block at
// (120, 600) 18.1% (within: at most 1% and 20%)".
std::string Describe(const ScreenDifference& difference, const ScreenTolerance& tolerance);

bool ReadPng(const std::string& path, RgbImage& image, std::string& error);
bool WritePng(const std::string& path, const RgbImage& image, std::string& error);

}  // namespace mf
