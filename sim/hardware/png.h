// PNG files of pictures of the screen, written with libpng: 8-bit RGB,
// rows top to bottom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// `rgb` holds width * height * 3 bytes (Fault otherwise).  The file is
// written beside `path` under a temporary name and renamed over it only
// when complete, so a failed write leaves whatever stood at `path` as it
// was.  False, with the reason in `error` when given, when the file cannot
// be written.
bool write_png_rgb(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb,
                   std::string* error = nullptr);

}  // namespace sim
