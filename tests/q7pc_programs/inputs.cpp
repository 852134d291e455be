// INPUTS (see inputs.h): program code over pc/ and rt/, as the suite's
// programs are.
#include "tests/q7pc_programs/inputs.h"

#include <stdint.h>

#include "pc/pc.h"
#include "rt/printf.h"
#include "rt/string.h"

namespace {

char notes[4096];
int notes_len;

void note(const char* fmt, int a, int b = 0, int c = 0) {
    if (notes_len > (int)sizeof notes - 64) return;
    notes_len += rt::snprintf(notes + notes_len, sizeof notes - notes_len, fmt, a, b, c);
}

void video(uint16_t ax) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = ax;
    pc::intcall(0x10, &r, &r);
}

pc::Regs mouse(uint16_t ax, uint16_t bx = 0) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = ax;
    r.bx = bx;
    pc::intcall(0x33, &r, &r);
    return r;
}

// A filled rectangle in mode 12h: set/reset gives the colour, the bit mask
// the pixels of each byte, a read loads the latches.
void fill(int16_t x1, int16_t y1, int16_t x2, int16_t y2, uint8_t colour) {
    if (x1 < 0) x1 = 0;
    if (y1 < 0) y1 = 0;
    if (x2 > 639) x2 = 639;
    if (y2 > 479) y2 = 479;
    pc::outw(0x3CE, (uint16_t)(colour << 8 | 0x00));
    pc::outw(0x3CE, 0x0F01);
    for (int16_t y = y1; y <= y2; y++)
        for (int16_t b = (int16_t)(x1 / 8); b <= x2 / 8; b++) {
            uint8_t mask = 0;
            for (int bit = 0; bit < 8; bit++) {
                int16_t x = (int16_t)(b * 8 + bit);
                if (x >= x1 && x <= x2) mask |= (uint8_t)(0x80 >> bit);
            }
            pc::outw(0x3CE, (uint16_t)(mask << 8 | 0x08));
            uint16_t off = (uint16_t)(y * 80 + b);
            (void)pc::peek8(0xA000, off);
            pc::poke8(0xA000, off, 0xFF);
        }
    pc::outw(0x3CE, 0xFF08);
    pc::outw(0x3CE, 0x0001);
}

bool key_waiting() {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x01;
    pc::intcall(0x16, &r, &r);
    return !(r.flags & pc::FLAG_ZF);
}

uint16_t take_key() {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x00;
    pc::intcall(0x16, &r, &r);
    return r.ax;
}

// A 4x4 square from x, y on, drawn with the mouse cursor hidden.
void mark(uint16_t x, uint16_t y, uint8_t colour) {
    mouse(0x0002);
    fill((int16_t)x, (int16_t)y, (int16_t)(x + 3), (int16_t)(y + 3), colour);
    mouse(0x0001);
}

}  // namespace

int inputs_main(int argc, char** argv) {
    notes_len = 0;
    notes[0] = 0;
    video(0x0012);
    fill(0, 0, 639, 479, 1);
    fill(0, 0, 639, 1, 15);
    fill(0, 478, 639, 479, 15);
    fill(0, 0, 1, 479, 15);
    fill(638, 0, 639, 479, 15);
    pc::trace_text(16, 16, 15, 16, 8, "INPUTS");
    pc::trace_text(16, 40, 14, 12, 6, "a\tb\\c");
    bool has_mouse = mouse(0x0021).ax == 0xFFFF;
    if (has_mouse) mouse(0x0001);
    if (argc > 1 && (rt::strcmp(argv[1], "/W") == 0 || rt::strcmp(argv[1], "/w") == 0))
        note("first key %04X\n", take_key());
    int keys = 0;
    for (;;) {
        if (key_waiting()) {
            uint16_t k = take_key();
            note("key %04X\n", k);
            if ((k & 0xFF) == 0x1B) break;
            if ((k & 0xFF) != 'n') {
                int16_t x = (int16_t)(8 + 10 * keys);
                if (has_mouse) mouse(0x0002);
                fill(x, 460, (int16_t)(x + 7), 467, (uint8_t)(2 + keys % 13));
                if (has_mouse) mouse(0x0001);
                keys++;
            }
        }
        if (!has_mouse) continue;
        // One look at the mouse a round, as a menu makes it: the left
        // button's presses and the buttons held; the right button's
        // presses asked for only while it is held.
        pc::Regs left = mouse(0x0005, 0);
        if (left.bx) {
            note("left %d,%d held %d\n", left.cx, left.dx, left.ax);
            mark(left.cx, left.dx, 14);
        }
        if (left.ax & 2) {
            pc::Regs right = mouse(0x0005, 1);
            if (right.bx) {
                note("right %d,%d\n", right.cx, right.dx);
                mark(right.cx, right.dx, 12);
            }
        }
    }
    if (has_mouse) mouse(0x0002);
    video(0x0003);
    rt::printf("INPUTS:\n%s", notes);
    return 0;
}
