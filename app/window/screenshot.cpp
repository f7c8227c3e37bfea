/*
 * Turns a bottom-up image the right way up and writes images out as PNG files. WritePng hands the
 * encoder a callback that writes to a file it opened itself, then judges the result from the
 * encoder, the stream and the close together.
 */
#include "app/window/screenshot.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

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

void WriteToFile(void* context, void* data, int size) {
    // A short write is not reported here, but it sets the stream's error flag, which WritePng
    // checks afterwards.
    std::fwrite(data, 1, static_cast<std::size_t>(size), static_cast<std::FILE*>(context));
}

}  // namespace

bool WritePng(const std::string& path, const RgbaImage& image, std::string& error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<std::size_t>(image.width) * image.height * 4) {
        error = "no image to write";
        return false;
    }
    // Our own file, so that a full disk or a missing folder is told by its reason.
    errno = 0;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    const int encoded = stbi_write_png_to_func(WriteToFile, file, image.width, image.height, 4,
                                               image.rgba.data(), image.width * 4);
    const bool written = !std::ferror(file);
    // Kept before fclose, which may change errno.
    const int saved_errno = errno;
    // Closing flushes buffered bytes, so a full disk may show up only here.
    const bool closed = std::fclose(file) == 0;
    if (encoded && written && closed) return true;
    error = "cannot write " + path;
    if (!encoded)
        error += ": the image could not be encoded";
    else if (saved_errno != 0 || errno != 0)
        error += std::string(": ") + std::strerror(saved_errno != 0 ? saved_errno : errno);
    // Half a PNG helps nobody; but only a plain file of ours is removed, never a device.
    std::error_code ignored;
    if (std::filesystem::is_regular_file(path, ignored)) std::remove(path.c_str());
    return false;
}

}  // namespace mf
