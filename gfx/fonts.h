// Raster fonts for the graphics screen, registered from a font file.
//
// Defined in fonts.cpp.
#pragma once

#include <stdint.h>

namespace gfx {

enum : int16_t {
    FONT_FILE_NOT_FOUND = -3,
};

// Registers the fonts of `path`.  FONT_FILE_NOT_FOUND when the file does not
// exist; otherwise the number of fonts registered (the font renderer comes
// with the graphics screens; until then the file is only checked).
int16_t register_font_file(const char* path);

}  // namespace gfx
