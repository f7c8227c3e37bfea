#include "app/window/screenshot.h"

#include <stb/stb_image_write.h>

#include <algorithm>

#include "platform/files.h"

namespace mf {

void FlipRows(RgbaImage& image) {
    const std::size_t row = static_cast<std::size_t>(image.width) * 4;
    // Rows swap in pairs from the outside in; with 3 rows, 0 and 2 trade places and the middle one
    // stays.
    for (int top = 0, bottom = image.height - 1; top < bottom; ++top, --bottom)
        std::swap_ranges(image.rgba.begin() + static_cast<std::ptrdiff_t>(top * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>((top + 1) * row),
                         image.rgba.begin() + static_cast<std::ptrdiff_t>(bottom * row));
}

namespace {

void AppendToString(void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
}

}  // namespace

bool WritePng(const std::string& path, const RgbaImage& image, std::string& error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        error = "no image to write";
        return false;
    }
    std::string png;
    if (!stbi_write_png_to_func(AppendToString, &png, image.width, image.height, 4,
                                image.rgba.data(), image.width * 4)) {
        error = "cannot write " + path + ": the image could not be encoded";
        return false;
    }
    // Whole or not at all, through a fresh file beside it: a link, a device or a pipe at the
    // path is refused and left as it was, and a full disk leaves no half a PNG.
    std::string why;
    if (files::ReplaceWhole(path, png, why)) return true;
    error = "cannot write " + path + ": " + why;
    return false;
}

}  // namespace mf
