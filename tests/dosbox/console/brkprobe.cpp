// BRKPROBE.EXE: the runtime's console calls that DOS does not check for
// Ctrl-C and its int 23h handler (rt/console.h) on a real DOS, for the
// DOSBox tests.  One "name: value" line per fact on standard output.
//
//   BRKPROBE BREAK ON|OFF  set DOS's BREAK (21h/33h/01h)
//   BRKPROBE STATE         break: on|off, and the int 23h vector
//   BRKPROBE KEYS          with ignore_break in force: the vector and BREAK
//                          it set, int 23h called directly, then every key
//                          read with console_key_ready/console_read_key up
//                          to a "q", one 08h read (rt::getch, which DOS
//                          may check) of the key after it, and
//                          restore_break
//
// Run with standard input from a key file and standard output to a file:
// anything DOS echoes ("^C") lands in that file between the lines.
#include <stdint.h>

#include "pc/pc.h"
#include "rt/console.h"
#include "rt/dos.h"
#include "rt/printf.h"
#include "rt/string.h"

namespace {

pc::Regs dos(uint16_t ax, uint8_t dl = 0) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = ax;
    r.dl = dl;
    pc::intcall(0x21, &r, &r);
    return r;
}

pc::Far vector23() {
    pc::Regs r = dos(0x3523);
    return pc::Far{r.bx, r.es};
}

bool same(pc::Far a, pc::Far b) { return a.seg == b.seg && a.off == b.off; }

const char* on_off(bool on) { return on ? "on" : "off"; }
bool break_on() { return dos(0x3300).dl != 0; }

void int23() {
    pc::Regs r;
    pc::initregs(&r);
    pc::intcall(0x23, &r, &r);
}

int keys() {
    pc::Far before = vector23();
    bool was_on = break_on();
    rt::printf("break-before: %s\n", on_off(was_on));
    rt::ignore_break();
    pc::Far during = vector23();
    rt::printf("handler: %s\n", same(during, pc::interrupt_return()) && !same(during, before) ? "ours" : "not ours");
    rt::printf("handler-code: %02X\n", (unsigned)pc::peek8(during.seg, during.off));
    rt::printf("break-during: %s\n", on_off(break_on()));
    int23();
    rt::printf("int23: returned\n");
    rt::printf("keys:");
    for (int n = 0; n < 64; n++) {
        // A key file read to its end has no key waiting any more.
        uint16_t polls = 0;
        while (!rt::console_key_ready() && ++polls < 1000) {}
        if (polls == 1000) {
            rt::printf(" end");
            break;
        }
        uint8_t k = rt::console_read_key();
        rt::printf(" %02X", (unsigned)k);
        if (k == 'q') break;
    }
    rt::printf("\n");
    uint8_t k = rt::getch();
    rt::printf("getch: %02X\n", (unsigned)k);
    rt::restore_break();
    rt::printf("vector-restored: %s\n", same(vector23(), before) ? "yes" : "no");
    rt::printf("break-after: %s\n", on_off(break_on()));
    return 0;
}

}  // namespace

int brkprobe_main(int argc, char** argv) {
    if (argc < 2) return 1;
    const char* cmd = argv[1];
    if (!rt::strcmp(cmd, "BREAK") && argc > 2) {
        dos(0x3301, rt::strcmp(argv[2], "ON") == 0 ? 1 : 0);
        return 0;
    }
    if (!rt::strcmp(cmd, "STATE")) {
        pc::Far v = vector23();
        rt::printf("break: %s\n", on_off(break_on()));
        rt::printf("vector: %04X:%04X\n", (unsigned)v.seg, (unsigned)v.off);
        return 0;
    }
    if (!rt::strcmp(cmd, "KEYS")) return keys();
    return 1;
}
