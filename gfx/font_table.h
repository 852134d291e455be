// The registered fonts as fonts.cpp keeps them and text.cpp draws them.
// Not for programs: they use gfx/fonts.h.
#pragma once

#include <stdint.h>

#include "gfx/fonts.h"
#include "pc/pc.h"

namespace gfx {

// One FNT font resource, loaded whole into the DOS memory block at `seg`.
// Registration has checked every glyph of first..last against `size`, so
// drawing reads nothing outside the block.
struct LoadedFont {
    uint16_t seg;
    uint16_t size;        // bytes of the resource (dfSize)
    uint16_t version;     // 0200h or 0300h
    uint16_t table;       // offset of the glyph table
    uint8_t entry_size;   // 4 (2.0: width, 16-bit offset) or 6 (3.0: 32-bit offset)
    uint8_t first_char, last_char, default_char;  // default_char as a code, not relative
    int16_t height, avg_width, ascent;
    uint16_t face;        // offset of the face name
};

struct FontTable {
    LoadedFont font[MAX_FONTS];
    int16_t count;
    int16_t selected;  // index into font[], -1 for none
};
extern FontTable font_table;

// A glyph of a loaded font: its width in pixels and the offset of its
// bitmap (column-major bands of eight pixels, `height` bytes a band).
struct Glyph {
    uint16_t width;
    uint16_t bits;
};

// The glyph that `c` draws: its own, or the default character's when the
// font has none for it.
inline Glyph glyph_of(const LoadedFont& f, const pc::FarBytes& v, uint8_t c) {
    if (c < f.first_char || c > f.last_char) c = f.default_char;
    uint16_t at = (uint16_t)(f.table + (uint16_t)(c - f.first_char) * f.entry_size);
    Glyph g;
    g.width = (uint16_t)(v.get(at) | v.get((uint16_t)(at + 1)) << 8);
    g.bits = (uint16_t)(v.get((uint16_t)(at + 2)) | v.get((uint16_t)(at + 3)) << 8);
    return g;
}

}  // namespace gfx
