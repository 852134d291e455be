// FONTPRB.EXE: the graphics layer's fonts on a real VGA, for the DOSBox
// tests.
//
//   FONTPRB FONTFILE PLANES
//
// Registers FONTFILE and prints one "name: value" line per fact: the
// result, each font (face, cell height x average width, FNT version), the
// strike each of HZTUNE's option strings selects, the width of the sample
// text in each font.  Then, in mode 12h, draws the sample text in each font
// in turn (colour 14, font i at x = 3 + i, one line under the other),
// reads the four planes of those rows back through the read map select and
// writes them to PLANES (plane 0's rows, then plane 1's...), returns to
// text mode, unregisters and says whether every block came back.

#include <stddef.h>
#include <stdint.h>

#include "gfx/fonts.h"
#include "gfx/gfx.h"
#include "pc/pc.h"
#include "pc/vga_io.h"
#include "rt/dos.h"
#include "rt/printf.h"
#include "rt/video.h"

namespace {

const char SAMPLE[] = "Tms Rmn: AaWg 0123 \x81\x9A?";
const char* const OPTIONS[] = {"t'tms rmn'h15w8b", "t'tms rmn'h26w16b", "t'tms rmn'h12w6b"};

uint16_t largest_block() {
    uint16_t seg = 0, largest = 0;
    if (rt::dos_alloc(0xFFFF, &seg, &largest)) rt::dos_free(seg);
    return largest;
}

void set_mode(uint8_t mode) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = mode;
    pc::intcall(0x10, &r, &r);
}

}  // namespace

int fontprb_main(int argc, char** argv) {
    if (argc != 3) {
        rt::printf("usage: FONTPRB FONTFILE PLANES\n");
        return 2;
    }
    gfx::reset_fonts();
    uint16_t free_before = largest_block();
    int16_t n = gfx::register_font_file(argv[1]);
    rt::printf("registered: %d\n", (int32_t)n);
    if (n <= 0) {
        rt::printf("memory: %s\n", largest_block() == free_before ? "ok" : "kept");
        return 0;
    }
    for (int16_t i = 0; i < n; i++) {
        gfx::FontInfo fi;
        gfx::font_info(i, &fi);
        rt::printf("font %d: %s %dx%d %04X\n", (int32_t)i, fi.face, (int32_t)fi.height, (int32_t)fi.avg_width,
                   (uint32_t)fi.version);
    }
    for (const char* o : OPTIONS) {
        gfx::FontInfo fi;
        int16_t ok = gfx::select_font(o);
        gfx::font_info(gfx::selected_font(), &fi);
        rt::printf("select %s: %d\n", o, ok ? (int32_t)fi.height : -1);
    }
    char exact[32];
    int16_t y = 0;
    bool pen_moved_right = true;
    set_mode(0x12);
    for (int16_t i = 0; i < n; i++) {
        gfx::FontInfo fi;
        gfx::font_info(i, &fi);
        rt::snprintf(exact, sizeof exact, "h%dw%d", (int32_t)fi.height, (int32_t)fi.avg_width);
        gfx::select_font(exact);
        gfx::pen.colour = 14;
        gfx::pen.x = (int16_t)(3 + i);
        gfx::pen.y = y;
        int16_t w = gfx::text_width(SAMPLE);
        gfx::out_text(SAMPLE);
        y = (int16_t)(y + fi.height);
        if (gfx::pen.x != 3 + i + w || gfx::pen.y != y - fi.height) pen_moved_right = false;
    }
    int16_t h = rt::dos_create(argv[2], 0);
    bool written = h >= 0;
    for (uint8_t plane = 0; plane < 4 && written; plane++) {
        pc::gc_write(pc::GC_READ_MAP, plane);
        for (int16_t row = 0; row < y && written; row++) {
            uint8_t line[80];
            for (uint16_t b = 0; b < 80; b++) line[b] = pc::peek8(pc::VGA_WINDOW_SEG, (uint16_t)(row * 80 + b));
            written = rt::dos_write(h, line, 80) == 80;
        }
    }
    pc::gc_write(pc::GC_READ_MAP, 0);
    if (h >= 0) rt::dos_close(h);
    set_mode(0x03);
    rt::printf("planes: %s %d rows\n", written ? "written" : "not written", (int32_t)y);
    rt::printf("pen: %s\n", pen_moved_right ? "moved by the widths" : "elsewhere");
    for (int16_t i = 0; i < n; i++) {
        gfx::FontInfo fi;
        gfx::font_info(i, &fi);
        rt::snprintf(exact, sizeof exact, "h%dw%d", (int32_t)fi.height, (int32_t)fi.avg_width);
        gfx::select_font(exact);
        rt::printf("width %d: %d\n", (int32_t)i, (int32_t)gfx::text_width(SAMPLE));
    }
    gfx::unregister_fonts();
    rt::printf("memory: %s\n", largest_block() == free_before ? "ok" : "kept");
    return 0;
}
