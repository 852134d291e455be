// The 8x16 character glyphs the simulated video BIOS draws with and the
// front end shows text screens in: Debian console-data's default8x16 font
// (a PSF file, gzip-compressed), read at run time.  Its 256 glyphs are in
// code page 437 order, one byte a row, bit 7 the leftmost pixel.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace sim {

class ConsoleFont {
public:
    enum : int { WIDTH = 8, HEIGHT = 16, GLYPHS = 256 };
    inline static const char* const DEFAULT_PATH = "/usr/share/consolefonts/default8x16.psf.gz";

    // Loads a PSF1 or PSF2 font of 8x16 glyphs (only the first 256 are
    // used); Fault when the file is missing or is not such a font.
    explicit ConsoleFont(const std::string& path = DEFAULT_PATH);

    // The 16 rows of glyph c.
    const uint8_t* glyph(uint8_t c) const { return &bits_[static_cast<size_t>(c) * HEIGHT]; }

    // The font of DEFAULT_PATH, loaded at the first use.
    static const ConsoleFont& standard();

private:
    std::array<uint8_t, GLYPHS * HEIGHT> bits_{};
};

}  // namespace sim
