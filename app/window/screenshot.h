#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mf {

// An RGBA image, top row first, as image files store it.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    // The pixel at x from the left, y from the top; {r, g, b, a}.
    const uint8_t* At(int x, int y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * width + x) * 4;
    }
};

// OpenGL reads the bottom row first: turn it over in place.
void FlipRows(RgbaImage& image);

// Writes the image as a PNG file; false with the reason when it cannot.
bool WritePng(const std::string& path, const RgbaImage& image, std::string& error);

}  // namespace mf
