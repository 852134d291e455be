/*
 * Turns a pixel buffer into a complete PNG held in a string, and can write that string to a file.
 * The encoder builds the header, image and end chunks in turn, and each passes through one helper
 * that adds its length and CRC. Pixel rows are first gathered into one buffer, which is then
 * wrapped as a zlib stream without compression.
 */
#include "sim/png.h"

#include <array>
#include <fstream>

#include "sim/machine.h"

namespace sim {

namespace {

const std::array<uint32_t, 256>& crc_table() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

// Starting at `from` lets the caller checksum the tail of a string in place, leaving out what
// precedes it.
uint32_t crc32(const std::string& data, size_t from) {
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < data.size(); ++i)
        c = crc_table()[(c ^ static_cast<uint8_t>(data[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s += static_cast<char>((v >> shift) & 0xFF);
}

// Length, type, data, and the CRC over type and data.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, so the CRC does not cover the length field.
    size_t start = out.size();
    out += type;
    out += data;
    put32(out, crc32(out, start));
}

}  // namespace

std::string encode_png_rgb(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb) {
    if (width == 0 || height == 0 || rgb.size() != static_cast<size_t>(width) * height * 3)
        fault("encode_png_rgb: %ux%u pixels need %zu bytes, not %zu", width, height,
              static_cast<size_t>(width) * height * 3, rgb.size());
    std::string out = "\x89PNG\r\n\x1A\n";
    std::string ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    // The explicit length keeps the zero bytes, where a plain literal would end at the first.
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);  // 8-bit RGB, deflate, no filter, no interlace
    chunk(out, "IHDR", ihdr);

    // The scan lines, each behind filter byte 0.
    std::string raw;
    // A 2x2 image takes 2 * (2 * 3 + 1) = 14 bytes.
    raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
    for (uint32_t y = 0; y < height; ++y) {
        raw += '\0';
        raw.append(reinterpret_cast<const char*>(rgb.data()) + static_cast<size_t>(y) * width * 3, width * 3);
    }
    // zlib stream: header, stored blocks of at most 65535 bytes, Adler-32.
    std::string z = "\x78\x01";
    // With 70000 raw bytes, the first block holds 65535 with flag 0 and the second 4465 with flag
    // 1.
    for (size_t at = 0; at < raw.size() || at == 0; at += 65535) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n >= raw.size();
        z += static_cast<char>(last ? 1 : 0);
        z += static_cast<char>(n & 0xFF);
        z += static_cast<char>(n >> 8);
        // A stored block repeats its length inverted: 4465 (1171h) is written as 71 11 8E EE.
        z += static_cast<char>(~n & 0xFF);
        z += static_cast<char>((~n >> 8) & 0xFF);
        z.append(raw, at, n);
        if (last) break;
    }
    uint32_t a = 1, b = 0;
    for (char c : raw) {
        // Reducing at each byte keeps both sums below 65521, so they fit the two 16-bit halves.
        a = (a + static_cast<uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    put32(z, b << 16 | a);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", "");
    return out;
}

bool write_png_rgb(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb) {
    // Encoding comes before opening, so a wrong buffer size faults before an existing file is
    // truncated.
    std::string data = encode_png_rgb(width, height, rgb);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    f.write(data.data(), static_cast<std::streamsize>(data.size()));
    return static_cast<bool>(f);
}

}  // namespace sim
