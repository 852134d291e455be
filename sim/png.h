// A minimal PNG writer for screen captures: 8-bit RGB, no filtering, the
// image data in stored (uncompressed) deflate blocks.  No library needed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sim {

// `rgb` holds width * height * 3 bytes, rows top to bottom.  False when the
// file cannot be written.
bool write_png_rgb(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb);

// The same bytes as a string (for tests and for writing elsewhere).
std::string encode_png_rgb(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb);

}  // namespace sim
