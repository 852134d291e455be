/*
 * Unpacks a gzip-compressed PSF font, finds its bitmaps through the PSF1 or PSF2 header, and
 * copies the first 256 glyphs into the object's fixed table; the shared instance is built on first
 * use.
 */
#include "sim/bios/console_font.h"

#include <zlib.h>

#include <cstring>
#include <vector>

#include "sim/hardware/hardware.h"

namespace sim {

namespace {

std::vector<uint8_t> read_gzip(const std::string& path) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) throw Fault("console font " + path + ": cannot open (install Debian's console-data)");
    std::vector<uint8_t> data;
    uint8_t buf[4096];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
    bool bad = n < 0;
    gzclose(f);
    // Thrown only after gzclose, so damaged data does not leak the handle.
    if (bad) throw Fault("console font " + path + ": damaged gzip data");
    return data;
}

uint32_t le32(const std::vector<uint8_t>& d, size_t at) {
    // The top byte is widened before its shift: 80h or more shifted by 24 would not fit a promoted
    // int.
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | static_cast<uint32_t>(d[at + 3]) << 24;
}

}  // namespace

ConsoleFont::ConsoleFont(const std::string& path) {
    std::vector<uint8_t> d = read_gzip(path);
    size_t offset = 0, glyph_bytes = 0, count = 0;
    if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {  // PSF1: magic, mode, bytes a glyph
        offset = 4;
        glyph_bytes = d[3];
        count = (d[2] & 1) ? 512 : 256;
    } else if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {  // PSF2
        offset = le32(d, 8);
        count = le32(d, 16);
        glyph_bytes = le32(d, 20);
        // A wrong cell size zeroes glyph_bytes, so the check shared by both formats rejects it.
        if (le32(d, 24) != HEIGHT || le32(d, 28) != WIDTH) glyph_bytes = 0;
    }
    // The offset is compared with the size first, so the subtraction cannot wrap.
    if (glyph_bytes != HEIGHT || count < GLYPHS || offset > d.size() || d.size() - offset < GLYPHS * HEIGHT)
        throw Fault("console font " + path + ": not a PSF font of 256 8x16 glyphs");
    std::memcpy(bits_.data(), d.data() + offset, bits_.size());
}

const ConsoleFont& ConsoleFont::standard() {
    static const ConsoleFont font;
    return font;
}

}  // namespace sim
