#include "tests/dosbox/gfxscene/scene.h"

#include <stdint.h>

#include "gfx/fonts.h"
#include "gfx/gfx.h"
#include "gfx/planes.h"
#include "pc/pc.h"
#include "pc/vga_io.h"
#include "rt/dos.h"
#include "rt/printf.h"
#include "rt/video.h"

namespace gfxscene {

namespace {

struct Box {
    int16_t kind, x1, y1, x2, y2, colour;
};

// Fills and outlines: inside, on every edge, across the edges, far off
// the screen, reversed corners, one byte, one pixel, one row, one column.
const Box BOXES[] = {
    {gfx::FILL, -20, -20, 50, 30, 2},
    {gfx::FILL, 600, 440, 700, 500, 3},
    {gfx::FILL, -32768, 200, 5, 210, 4},
    {gfx::FILL, 630, -5, 32767, 8, 5},
    {gfx::FILL, 13, 100, 138, 141, 6},
    {gfx::FILL, 300, 300, 250, 260, 7},
    {gfx::FILL, 9, 50, 13, 60, 8},
    {gfx::FILL, 77, 77, 77, 77, 15},
    {gfx::FILL, 160, 400, 175, 479, 9},
    {gfx::FILL, -100, -100, -1, 479, 10},
    {gfx::FILL, 0, 480, 639, 32767, 11},
    {gfx::OUTLINE, 0, 0, 639, 479, 15},
    {gfx::OUTLINE, -10, 150, 100, 170, 9},
    {gfx::OUTLINE, 620, 150, 700, 170, 10},
    {gfx::OUTLINE, 200, -30, 260, 20, 11},
    {gfx::OUTLINE, 200, 470, 260, 600, 12},
    {gfx::OUTLINE, 17, 250, 18, 290, 13},
    {gfx::OUTLINE, 40, 300, 44, 340, 14},
    {gfx::OUTLINE, 90, 300, 60, 330, 0},
    {gfx::OUTLINE, 110, 300, 190, 300, 2},
    {gfx::OUTLINE, 115, 305, 115, 380, 3},
    {gfx::OUTLINE, -32768, -32768, 32767, 32767, 4},
    {gfx::OUTLINE, -500, -500, 322, 1000, 5},
};

struct Segment {
    int16_t x1, y1, x2, y2, colour;
};

// Lines of every direction from a centre, short ones whose rounding meets
// an exact half, and lines that start or end far off the screen.
const Segment LINES[] = {
    {400, 240, 630, 240, 1},  {400, 240, 630, 300, 2},  {400, 240, 630, 470, 3},  {400, 240, 500, 470, 4},
    {400, 240, 400, 470, 5},  {400, 240, 300, 470, 6},  {400, 240, 330, 470, 7},  {400, 240, 330, 300, 8},
    {400, 240, 330, 240, 9},  {400, 240, 330, 180, 10}, {400, 240, 330, 10, 11},  {400, 240, 300, 10, 12},
    {400, 240, 400, 10, 13},  {400, 240, 500, 10, 14},  {400, 240, 630, 10, 15},  {400, 240, 630, 180, 1},
    {520, 100, 522, 101, 0},  {530, 100, 534, 101, 0},  {540, 101, 542, 100, 0},  {550, 100, 551, 102, 0},
    {560, 100, 559, 102, 0},  {570, 100, 575, 102, 0},  {-32768, 240, 32767, 100, 6},
    {300, -32768, 340, 32767, 7}, {-32768, -32768, 32767, 32767, 8}, {-200, 470, 900, 400, 9},
    {639, 0, 0, 479, 10},     {5, 479, 5, 0, 11},       {0, 5, 639, 5, 12},
};

// A run of glyph-like bytes through draw_bits at an x that splits every
// byte, cut by the left and the right edge.
const uint8_t GLYPH[8] = {0x3C, 0x66, 0xC3, 0xFF, 0xC3, 0xC3, 0x81, 0xA5};

void draw_bits_runs() {
    gfx::begin_draw(13);
    for (int16_t row = 0; row < 8; row++)
        for (int16_t i = 0; i < 6; i++) gfx::draw_bits((int16_t)(421 + 8 * i), (int16_t)(360 + row), GLYPH[row]);
    for (int16_t row = 0; row < 8; row++) {
        gfx::draw_bits(-3, (int16_t)(380 + row), GLYPH[row]);
        gfx::draw_bits(636, (int16_t)(380 + row), GLYPH[row]);
        gfx::draw_bits(480, (int16_t)(380 + row), 0xFF);
    }
    gfx::end_draw();
}

void cursor_to(uint8_t row, uint8_t column) {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x02;
    r.dh = row;
    r.dl = column;
    pc::intcall(0x10, &r, &r);
}

struct Text {
    uint8_t row, column;
    int16_t colour;
    const char* text;
};

// BIOS-font text, on the scene and on black, wrapping at the end of a row.
// None of '-', '0', '@' and F4h: their glyphs differ between fonts.
const Text TEXTS[] = {
    {1, 2, 15, "Q7 Utilities & Drivers: the VGA scene"},
    {3, 20, 14, "Tms Rmn 15, 26 and 12"},
    {6, 40, 10, "The quick brown fox jumps over the lazy dog."},
    {20, 74, 12, "wraps onto the next row"},
    {27, 60, 0, "colour zero"},
    {28, 1, 7, "ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz 123456789 !#$%*+=/?:;,.<>()[]"},
};

// Text in every strike of the font file HZTUNE.INI in the current
// directory, each strike selected by its exact size, over what the
// scene drew before; the larger strikes run off the right edge.  Without the file the scene has no font text (and the planes then
// differ from those of a run that has it).
void draw_font_text() {
    if (gfx::register_font_file("HZTUNE.INI") <= 0) return;
    int16_t y = 250;
    for (int16_t i = 0; i < gfx::font_count(); i++) {
        gfx::FontInfo f;
        if (!gfx::font_info(i, &f)) continue;
        char options[48];
        rt::snprintf(options, sizeof options, "t'%s'h%dw%d", f.face, (int)f.height, (int)f.avg_width);
        if (!gfx::select_font(options)) continue;
        gfx::set_colour((int16_t)(9 + i % 6));
        gfx::move_to((int16_t)(330 - 24 * i), y);
        gfx::out_text("Refresh 72 Hz, AaBbQqWwYy");
        gfx::out_text(" |~{}");
        y = (int16_t)(y + f.height + 2);
    }
    gfx::unregister_fonts();
}

bool save_planes(const char* name) {
    uint16_t block;
    if (!rt::dos_alloc((uint16_t)(gfx::PLANE_BYTES / 16), &block)) return false;
    int16_t h = rt::dos_create(name, 0);
    bool ok = h >= 0;
    for (uint8_t plane = 0; ok && plane < 4; plane++) {
        pc::gc_set16(pc::GC_READ_MAP, plane);
        pc::copy_far(block, 0, pc::VGA_WINDOW_SEG, 0, gfx::PLANE_BYTES);
        ok = rt::dos_write_far(h, block, 0, gfx::PLANE_BYTES) == gfx::PLANE_BYTES;
    }
    pc::gc_set16(pc::GC_READ_MAP, 0);
    if (h >= 0 && !rt::dos_close(h)) ok = false;
    if (h >= 0 && !ok) rt::dos_delete(name);
    rt::dos_free(block);
    return ok;
}

}  // namespace

void draw_scene() {
    gfx::set_colour(1);
    gfx::rectangle(gfx::FILL, 0, 0, 639, 479);
    for (const Box& b : BOXES) {
        gfx::set_colour(b.colour);
        gfx::rectangle(b.kind, b.x1, b.y1, b.x2, b.y2);
    }
    for (const Segment& s : LINES) {
        gfx::set_colour(s.colour);
        gfx::move_to(s.x1, s.y1);
        gfx::line_to(s.x2, s.y2);
    }
    // line_to from where the last line ended: a closed path.
    gfx::set_colour(14);
    gfx::move_to(450, 400);
    gfx::line_to(600, 410);
    gfx::line_to(590, 460);
    gfx::line_to(455, 455);
    gfx::line_to(450, 400);
    draw_bits_runs();
    gfx::set_colour(0);
    gfx::rectangle(gfx::FILL, 460, 412, 560, 435);  // a black strip under one text
    for (const Text& t : TEXTS) {
        cursor_to(t.row, t.column);
        gfx::set_colour(t.colour);
        gfx::bios_text(t.text);
    }
    cursor_to(26, 59);
    gfx::set_colour(11);
    gfx::bios_text("on black");
    // The last cell of the last row: the BIOS moves the picture up a row.
    cursor_to(29, 72);
    gfx::set_colour(13);
    gfx::bios_text("scrolled");
    draw_font_text();
    // Shapes drawn over text after it: the layer's state is its own again.
    gfx::set_colour(12);
    gfx::rectangle(gfx::OUTLINE, 14, 14, 310, 34);
    gfx::move_to(20, 60);
    gfx::line_to(300, 62);
}

int gfxscene_main(int argc, char** argv) {
    gfx::reset_state();
    const char* name = argc > 1 ? argv[1] : "PLANES.BIN";
    gfx::set_video_mode(gfx::MODE_640x480x16);
    draw_scene();
    bool saved = save_planes(name);
    gfx::set_video_mode(gfx::MODE_STARTUP);
    if (!saved) {
        rt::printf("cannot write %s\n", name);
        return 1;
    }
    rt::printf("restored mode %02X\n", (uint32_t)rt::video_get_mode().mode);
    return 0;
}

}  // namespace gfxscene
