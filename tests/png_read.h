// PNG files read back with libpng's reader, for tests of the pictures the
// simulated PC writes.
#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace simtest {

struct PngPicture {
    uint32_t width = 0, height = 0;
    uint32_t format = 0;       // libpng's format of the file as stored (PNG_FORMAT_RGB ...)
    std::vector<uint8_t> rgb;  // as 8-bit RGB, rows top to bottom
    std::string error;         // why it could not be read; "" when it was
    std::array<uint8_t, 3> at(uint32_t x, uint32_t y) const {
        size_t o = (static_cast<size_t>(y) * width + x) * 3;
        return {rgb[o], rgb[o + 1], rgb[o + 2]};
    }
};

inline PngPicture read_png(const std::string& path) {
    PngPicture p;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        p.error = image.message;
        return p;
    }
    p.format = image.format;
    image.format = PNG_FORMAT_RGB;
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) {
        p.error = image.message;
        p.rgb.clear();
        png_image_free(&image);
        return p;
    }
    p.width = image.width;
    p.height = image.height;
    return p;
}

}  // namespace simtest
