// Font text: the selected font's glyphs drawn at the pen.
//
// A glyph's bitmap covers its cell, `width` pixels by the font's cell
// height, as bands eight pixels wide from the left, each band one byte a
// row from the top (bit 7 the band's leftmost pixel).  Each byte goes to
// display memory as one run of eight pixels through the graphics
// controller's bit mask, so only the glyph's own pixels change: the
// background stays as it was.

#include "gfx/font_table.h"
#include "gfx/fonts.h"
#include "gfx/gfx.h"
#include "gfx/planes.h"
#include "pc/pc.h"

namespace gfx {

namespace {

int16_t saturate(int32_t v) { return (int16_t)(v > 0x7FFF ? 0x7FFF : v < -0x8000 ? -0x8000 : v); }

// The bits of a band that lie inside a glyph `width` pixels wide: bytes
// from a damaged or careless font may have bits set past its right edge.
uint8_t band_mask(uint16_t width, uint16_t band) {
    uint32_t left = (uint32_t)width - (uint32_t)band * 8;
    return left >= 8 ? 0xFF : (uint8_t)(0xFF << (8 - left));
}

// Whether anything of a glyph at x, y (w by h) falls on the screen.
bool on_screen(int32_t x, int32_t y, int32_t w, int32_t h) {
    return x < SCREEN_WIDTH && x + w > 0 && y < SCREEN_HEIGHT && y + h > 0;
}

}  // namespace

int16_t text_width(const char* text) {
    if (font_table.selected < 0 || !text) return 0;
    const LoadedFont& f = font_table.font[font_table.selected];
    pc::FarBytes v(f.seg, f.size);
    int32_t w = 0;
    for (const char* p = text; *p && w < 0x7FFF; p++) w += glyph_of(f, v, (uint8_t)*p).width;
    return saturate(w);
}

void out_text(const char* text) {
    if (font_table.selected < 0 || !text || !*text) return;
    const LoadedFont& f = font_table.font[font_table.selected];
    pc::FarBytes v(f.seg, f.size);
    int32_t x = pen.x;
    const int32_t y = pen.y;
    const int16_t h = f.height;
    bool drawing = false;
    for (const char* p = text; *p; p++) {
        Glyph g = glyph_of(f, v, (uint8_t)*p);
        if (on_screen(x, y, g.width, h)) {
            if (!drawing) {
                begin_draw(pen.colour);
                drawing = true;
            }
            uint16_t bands = (uint16_t)((g.width + 7u) / 8u);
            for (uint16_t b = 0; b < bands; b++) {
                int32_t bx = x + (int32_t)b * 8;
                if (bx >= SCREEN_WIDTH) break;
                if (bx + 8 <= 0) continue;
                uint8_t mask = band_mask(g.width, b);
                uint16_t at = (uint16_t)(g.bits + b * (uint16_t)h);
                for (int16_t row = 0; row < h; row++) {
                    int32_t ry = y + row;
                    if (ry < 0) continue;
                    if (ry >= SCREEN_HEIGHT) break;
                    uint8_t bits = (uint8_t)(v.get((uint16_t)(at + row)) & mask);
                    if (bits) draw_bits((int16_t)bx, (int16_t)ry, bits);
                }
            }
        }
        x += g.width;
        // Far enough right that nothing more can show and the pen is at
        // its limit: the rest only adds to a width already saturated.
        if (x > 0x7FFF) break;
    }
    if (drawing) end_draw();
    pc::trace_text(pen.x, pen.y, pen.colour, f.height, f.avg_width, text);
    pen.x = saturate(x);
}

}  // namespace gfx
