// SLPROBE.EXE: looks at a resident SLEEPON from the outside, for the DOSBox
// tests.  It finds the resident copy the way SLEEPON's remover does (the
// keyboard vector and the image layout of sleepon/resident.h) and prints one
// "name: value" line per fact.
//
//   SLPROBE ROM          the four bytes at C000:7FF0
//   SLPROBE MEM          largest free block and free paragraphs in all (MCB chain)
//   SLPROBE TSR          the resident copy: entries, fields, its memory blocks
//   SLPROBE SET f v      store v into field f (idle_minutes, idle_ticks,
//                        win_check_ticks, power_state) of the resident copy
//   SLPROBE WAIT n       wait for n timer ticks
//   SLPROBE KEY hhhh     the key word hhhh as the latest entry of the BIOS
//                        keyboard buffer, then interrupt 09h into SLEEPON's
//                        handler (its chained BIOS handler is replaced by
//                        an IRET for this one call, so that no stale scan
//                        code at port 60h adds a key)
//   SLPROBE KEYUP        the same interrupt with nothing stored (a key
//                        release)
//   SLPROBE BUFFER       the words waiting in the BIOS keyboard buffer
//   SLPROBE FLUSH        empty the BIOS keyboard buffer
//   SLPROBE SCREEN       rows 5..19, columns 18..61 of the text screen, and
//                        a checksum of the whole screen
//   SLPROBE SUM          the checksum alone
//   SLPROBE COLOURS      the attributes of the minute cells of rows 10..12
//   SLPROBE CURSOR       the cursor position
//   SLPROBE GOTO r c     set it
//   SLPROBE MARK         fill the text screen with a pattern (characters and
//                        attributes) that SCREEN can tell apart
//   SLPROBE FILLSTACK    fill the unused resident stack of the copy with a
//                        pattern
//   SLPROBE STACK        how many bytes of the resident stack were used
//   SLPROBE SPY          stay resident with the interrupt 10h spy
//                        (slprobe_asm.S)
//   SLPROBE LOG          the power calls the spy logged
//   SLPROBE HOOK1C       stay resident with a pass-through hook on 1Ch
//   SLPROBE SEGMENTS     the probe's own segments: a program with a
//                        resident part has its data segment at the PSP and
//                        its code segment behind the resident part
#include <stddef.h>
#include <stdint.h>

#include "pc/pc.h"
#include "rt/dos.h"
#include "rt/printf.h"
#include "rt/string.h"
#include "sleepon/resident.h"

extern "C" {
extern uint8_t slprobe_spy10[], slprobe_hook1c[];
extern uint32_t slprobe_old10, slprobe_old1c;
extern uint16_t slprobe_log_count;
extern uint8_t slprobe_log[32];
extern uint8_t __resident_end[];
// link.ld: paragraphs from the PSP to the code segment.
extern uint8_t __code_para[];
}

namespace {

using sleepon::ResidentImage;

const char SIGNATURE[] = Q7_SLEEPON_SIGNATURE;

enum : uint8_t { STACK_FILL = 0xA5 };
enum : uint16_t { PSP_FREE_FROM = 0x5C };

pc::Regs dos(uint16_t ax, uint16_t bx = 0, uint16_t dx = 0) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = ax;
    r.bx = bx;
    r.dx = dx;
    pc::intcall(0x21, &r, &r);
    return r;
}

pc::Far vector(uint8_t v) {
    pc::Regs r = dos((uint16_t)(0x3500 | v));
    return pc::Far{r.bx, r.es};
}

void set_vector(uint8_t v, pc::Far to) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = (uint16_t)(0x2500 | v);
    r.ds = to.seg;
    r.dx = to.off;
    pc::intcall(0x21, &r, &r);
}

uint16_t hex(const char* s) {
    uint16_t v = 0;
    for (; *s; s++) {
        int c = rt::toupper((uint8_t)*s);
        v = (uint16_t)(v * 16 + (c <= '9' ? c - '0' : c - 'A' + 10));
    }
    return v;
}

uint16_t dec(const char* s) {
    uint16_t v = 0;
    for (; *s >= '0' && *s <= '9'; s++) v = (uint16_t)(v * 10 + (*s - '0'));
    return v;
}

// The resident copy through the keyboard vector, when its entry carries
// SLEEPON's signature at +3.
struct Copy {
    uint16_t seg;
    uint16_t base;  // offset of the image in seg
};

bool find_copy(Copy* c) {
    pc::Far k = vector(0x09);
    for (uint16_t i = 0; i < sleepon::SIGNATURE_CHECKED; i++)
        if (pc::peek8(k.seg, (uint16_t)(k.off + 3 + i)) != (uint8_t)SIGNATURE[i]) return false;
    c->seg = k.seg;
    c->base = (uint16_t)(k.off - offsetof(ResidentImage, keyboard_jump));
    return true;
}

uint16_t field16(const Copy& c, size_t off) { return pc::peek16(c.seg, (uint16_t)(c.base + off)); }

uint16_t mcb_size(uint16_t seg) { return pc::peek16((uint16_t)(seg - 1), 3); }

void show_memory() {
    rt::printf("largest: %u\r\n", (unsigned)dos(0x4800, 0xFFFF).bx);
    // The first MCB stands in the word before DOS's list of lists.
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x52;
    pc::intcall(0x21, &r, &r);
    uint16_t mcb = pc::peek16(r.es, (uint16_t)(r.bx - 2));
    uint32_t free = 0;
    unsigned blocks = 0;
    for (;;) {
        uint8_t type = pc::peek8(mcb, 0);
        uint16_t owner = pc::peek16(mcb, 1), size = pc::peek16(mcb, 3);
        if (type != 'M' && type != 'Z') {
            rt::printf("chain: damaged at %x\r\n", (unsigned)mcb);
            return;
        }
        if (owner == 0) free += size;
        blocks++;
        if (type == 'Z' || blocks > 1000) break;
        mcb = (uint16_t)(mcb + 1 + size);
    }
    rt::printf("free: %lu\r\n", (unsigned long)free);
}

void show_tsr() {
    Copy c;
    if (!find_copy(&c)) {
        rt::printf("tsr: no\r\n");
        return;
    }
    pc::Far t = vector(0x1C);
    rt::printf("tsr: yes\r\n");
    rt::printf("timer-entry: %s\r\n",
               t.seg == c.seg && t.off == c.base + offsetof(ResidentImage, timer_jump) ? "ok" : "elsewhere");
    rt::printf("jumps: %02x %02x %02x / %02x %02x %02x\r\n", (unsigned)pc::peek8(c.seg, c.base),
               (unsigned)pc::peek8(c.seg, (uint16_t)(c.base + 1)), (unsigned)pc::peek8(c.seg, (uint16_t)(c.base + 2)),
               (unsigned)pc::peek8(c.seg, (uint16_t)(c.base + offsetof(ResidentImage, timer_jump))),
               (unsigned)pc::peek8(c.seg, (uint16_t)(c.base + offsetof(ResidentImage, timer_jump) + 1)),
               (unsigned)pc::peek8(c.seg, (uint16_t)(c.base + offsetof(ResidentImage, timer_jump) + 2)));
    uint16_t psp = field16(c, offsetof(ResidentImage, resident_psp));
    rt::printf("psp-is-segment: %s\r\n", psp == c.seg ? "yes" : "no");
    rt::printf("psp-block: %u\r\n", (unsigned)mcb_size(psp));
    rt::printf("psp-owner: %s\r\n", pc::peek16((uint16_t)(psp - 1), 1) == psp ? "itself" : "other");
    uint16_t env = pc::peek16(psp, 0x2C);
    rt::printf("env-owner: %s\r\n", pc::peek16((uint16_t)(env - 1), 1) == psp ? "the copy" : "other");
    rt::printf("delays: %u %u %u\r\n", (unsigned)field16(c, offsetof(ResidentImage, delay_standby)),
               (unsigned)field16(c, offsetof(ResidentImage, delay_suspend)),
               (unsigned)field16(c, offsetof(ResidentImage, delay_off)));
    rt::printf("limits: %u %u\r\n", (unsigned)field16(c, offsetof(ResidentImage, limit_suspend)),
               (unsigned)field16(c, offsetof(ResidentImage, limit_off)));
    rt::printf("state: %u\r\n", (unsigned)field16(c, offsetof(ResidentImage, power_state)));
    rt::printf("idle: %u %u\r\n", (unsigned)field16(c, offsetof(ResidentImage, idle_minutes)),
               (unsigned)field16(c, offsetof(ResidentImage, idle_ticks)));
    rt::printf("mouse: %u\r\n", (unsigned)field16(c, offsetof(ResidentImage, has_mouse)));
    rt::printf("panel: %u\r\n", (unsigned)pc::peek8(c.seg, (uint16_t)(c.base + offsetof(ResidentImage, panel_open))));
}

bool set_field(const char* name, uint16_t v) {
    static const struct {
        const char* name;
        size_t off;
    } fields[] = {
        {"idle_minutes", offsetof(ResidentImage, idle_minutes)},
        {"idle_ticks", offsetof(ResidentImage, idle_ticks)},
        {"win_check_ticks", offsetof(ResidentImage, win_check_ticks)},
        {"power_state", offsetof(ResidentImage, power_state)},
    };
    Copy c;
    if (!find_copy(&c)) return false;
    for (const auto& f : fields)
        if (rt::strcmp(f.name, name) == 0) {
            pc::poke16(c.seg, (uint16_t)(c.base + f.off), v);
            return true;
        }
    return false;
}

void wait_ticks(uint16_t n) {
    uint16_t last = pc::peek16(0x40, 0x6C);
    while (n) {
        uint16_t now = pc::peek16(0x40, 0x6C);
        if (now != last) {
            last = now;
            n--;
        }
    }
}

// An IRET of the probe's own, for SLEEPON's chained call while KEY runs.
const uint8_t IRET = 0xCF;

// Interrupt 09h into SLEEPON's handler as KEY does, with `word` stored
// first when `store` (a key press) or nothing (a key release).
bool keyboard_interrupt(bool store, uint16_t word) {
    Copy c;
    pc::Far iret;
    if (!find_copy(&c) || !pc::near_to_far(&IRET, &iret)) return false;
    uint16_t old_off = (uint16_t)(c.base + offsetof(ResidentImage, old_int09));
    uint32_t old = pc::peek32(c.seg, old_off);
    pc::cli();
    if (store) {
        uint16_t tail = pc::peek16(0x40, 0x1C);
        pc::poke16(0x40, tail, word);
        tail = (uint16_t)(tail + 2);
        if (tail > 0x3C) tail = 0x1E;
        pc::poke16(0x40, 0x1C, tail);
    }
    pc::poke32(c.seg, old_off, (uint32_t)iret.seg << 16 | iret.off);
    pc::Regs r;
    pc::initregs(&r);
    pc::intcall(0x09, &r, &r);
    pc::poke32(c.seg, old_off, old);
    pc::sti();
    return true;
}

// The words waiting in the BIOS keyboard buffer, oldest first.
void show_buffer() {
    rt::printf("buffer:");
    for (uint16_t p = pc::peek16(0x40, 0x1A); p != pc::peek16(0x40, 0x1C); p = (uint16_t)(p + 2 > 0x3C ? 0x1E : p + 2))
        rt::printf(" %04x", (unsigned)pc::peek16(0x40, p));
    rt::printf("\r\n");
}

void show_screen() {
    for (uint16_t row = 5; row < 20; row++) {
        char line[45];
        for (uint16_t col = 0; col < 44; col++) {
            uint8_t ch = pc::peek8(0xB800, (uint16_t)((row * 80 + 18 + col) * 2));
            line[col] = (char)(ch >= 0x20 && ch < 0x7F ? ch : (ch == 0 ? '.' : '#'));
        }
        line[44] = 0;
        rt::printf("row%02u: %s\r\n", (unsigned)row, line);
    }
    // The frame's corners and the arrows of the first help line, as bytes.
    rt::printf("corners: %02x %02x %02x %02x\r\n", (unsigned)pc::peek8(0xB800, (5 * 80 + 18) * 2),
               (unsigned)pc::peek8(0xB800, (5 * 80 + 59) * 2), (unsigned)pc::peek8(0xB800, (17 * 80 + 18) * 2),
               (unsigned)pc::peek8(0xB800, (17 * 80 + 59) * 2));
    rt::printf("frame-attr: %02x\r\n", (unsigned)pc::peek8(0xB800, (5 * 80 + 18) * 2 + 1));
}

void show_colours() {
    for (uint16_t row = 10; row <= 12; row++)
        rt::printf("minutes%u: %02x %02x\r\n", (unsigned)row, (unsigned)pc::peek8(0xB800, (uint16_t)((row * 80 + 53) * 2 + 1)),
                   (unsigned)pc::peek8(0xB800, (uint16_t)((row * 80 + 54) * 2 + 1)));
}

void mark_screen() {
    for (uint16_t i = 0; i < 80 * 25; i++)
        pc::poke16(0xB800, (uint16_t)(i * 2), (uint16_t)(('a' + i % 26) | ((i % 7 + 1) << 8)));
}

// A checksum of the whole screen, characters and attributes.
void show_sum() {
    uint32_t sum = 0;
    for (uint16_t i = 0; i < 80 * 25; i++) sum = sum * 31 + pc::peek16(0xB800, (uint16_t)(i * 2));
    rt::printf("screen-sum: %lx\r\n", (unsigned long)sum);
}

// The resident stack: from PSP offset 5Ch up to the image (link.ld puts it
// first in the resident part, behind the PSP).
void stack_area(const Copy& c, uint16_t* from, uint16_t* to) {
    *from = PSP_FREE_FROM;
    *to = c.base;
}

void fill_stack() {
    Copy c;
    if (!find_copy(&c)) return;
    uint16_t from, to;
    stack_area(c, &from, &to);
    // No handler is half-way through while the foreground runs, and none
    // starts while interrupts are off.
    pc::cli();
    pc::fill_far(c.seg, from, STACK_FILL, (uint16_t)(to - from));
    pc::sti();
}

void show_stack() {
    Copy c;
    if (!find_copy(&c)) return;
    uint16_t from, to;
    stack_area(c, &from, &to);
    uint16_t low = from;
    while (low < to && pc::peek8(c.seg, low) == STACK_FILL) low++;
    rt::printf("stack-used: %u of %u\r\n", (unsigned)(to - low), (unsigned)(to - from));
}

[[noreturn]] void stay_resident() {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = 0x3100;
    r.dx = (uint16_t)(((uintptr_t)__resident_end + 15) >> 4);
    pc::intcall(0x21, &r, &r);
    rt::exit(1);
}

// The resident part is a segment of its own, the PSP's: its code runs
// there at the offsets it was linked for, and its variables are near data
// of this program because its data segment starts at the PSP too
// (pc/dos/link.ld).
void install_spy() {
    pc::Far old = vector(0x10);
    slprobe_old10 = (uint32_t)old.seg << 16 | old.off;
    set_vector(0x10, pc::Far{(uint16_t)(uintptr_t)slprobe_spy10, rt::dos_psp()});
    stay_resident();
}

void install_hook1c() {
    pc::Far old = vector(0x1C);
    slprobe_old1c = (uint32_t)old.seg << 16 | old.off;
    set_vector(0x1C, pc::Far{(uint16_t)(uintptr_t)slprobe_hook1c, rt::dos_psp()});
    stay_resident();
}

void show_log() {
    pc::Far v = vector(0x10);
    if (pc::peek8(v.seg, (uint16_t)(v.off + 3)) != 'S' || pc::peek8(v.seg, (uint16_t)(v.off + 5)) != 'Y') {
        rt::printf("dpms: no spy\r\n");
        return;
    }
    uint16_t delta = (uint16_t)((uintptr_t)slprobe_log - (uintptr_t)slprobe_spy10);
    uint16_t count_at = (uint16_t)((uintptr_t)&slprobe_log_count - (uintptr_t)slprobe_spy10);
    uint16_t n = pc::peek16(v.seg, (uint16_t)(v.off + count_at));
    rt::printf("dpms:");
    for (uint16_t i = 0; i < n && i < 32; i++) rt::printf(" %02x", (unsigned)pc::peek8(v.seg, (uint16_t)(v.off + delta + i)));
    rt::printf("\r\n");
    pc::poke16(v.seg, (uint16_t)(v.off + count_at), 0);
}

void show_segments() {
    uint16_t cs, ds, es, ss;
    asm volatile("movw %%cs, %0\n\tmovw %%ds, %1\n\tmovw %%es, %2\n\tmovw %%ss, %3"
                 : "=r"(cs), "=r"(ds), "=r"(es), "=r"(ss));
    uint16_t psp = rt::dos_psp();
    uint16_t resident_paras = (uint16_t)(((uintptr_t)__resident_end + 15) >> 4);
    rt::printf("data-at-psp: %s\r\n", ds == psp && es == psp && ss == psp ? "ok" : "no");
    rt::printf("code-after-resident: %s\r\n",
               cs == psp + (uint16_t)(uintptr_t)__code_para && cs >= psp + resident_paras ? "ok" : "no");
}

}  // namespace

int slprobe_main(int argc, char** argv) {
    if (argc < 2) return 1;
    const char* cmd = argv[1];
    if (rt::strcmp(cmd, "ROM") == 0) {
        rt::printf("rom:");
        for (uint16_t i = 0; i < 4; i++) rt::printf(" %02x", (unsigned)pc::peek8(0xC000, (uint16_t)(0x7FF0 + i)));
        rt::printf("\r\n");
    } else if (rt::strcmp(cmd, "MEM") == 0) {
        show_memory();
    } else if (rt::strcmp(cmd, "TSR") == 0) {
        show_tsr();
    } else if (rt::strcmp(cmd, "SET") == 0 && argc == 4) {
        if (!set_field(argv[2], dec(argv[3]))) return 1;
    } else if (rt::strcmp(cmd, "WAIT") == 0 && argc == 3) {
        wait_ticks(dec(argv[2]));
    } else if (rt::strcmp(cmd, "KEY") == 0 && argc == 3) {
        if (!keyboard_interrupt(true, hex(argv[2]))) return 1;
    } else if (rt::strcmp(cmd, "KEYUP") == 0) {
        if (!keyboard_interrupt(false, 0)) return 1;
    } else if (rt::strcmp(cmd, "BUFFER") == 0) {
        show_buffer();
    } else if (rt::strcmp(cmd, "FLUSH") == 0) {
        pc::poke16(0x40, 0x1C, pc::peek16(0x40, 0x1A));
    } else if (rt::strcmp(cmd, "SCREEN") == 0) {
        show_screen();
        show_sum();
    } else if (rt::strcmp(cmd, "SUM") == 0) {
        show_sum();
    } else if (rt::strcmp(cmd, "COLOURS") == 0) {
        show_colours();
    } else if (rt::strcmp(cmd, "CURSOR") == 0) {
        pc::Regs r;
        pc::initregs(&r);
        r.ah = 0x03;
        pc::intcall(0x10, &r, &r);
        rt::printf("cursor: %u %u\r\n", (unsigned)r.dh, (unsigned)r.dl);
    } else if (rt::strcmp(cmd, "GOTO") == 0 && argc == 4) {
        pc::Regs r;
        pc::initregs(&r);
        r.ah = 0x02;
        r.dh = (uint8_t)dec(argv[2]);
        r.dl = (uint8_t)dec(argv[3]);
        pc::intcall(0x10, &r, &r);
    } else if (rt::strcmp(cmd, "MARK") == 0) {
        mark_screen();
    } else if (rt::strcmp(cmd, "FILLSTACK") == 0) {
        fill_stack();
    } else if (rt::strcmp(cmd, "STACK") == 0) {
        show_stack();
    } else if (rt::strcmp(cmd, "SPY") == 0) {
        install_spy();
    } else if (rt::strcmp(cmd, "LOG") == 0) {
        show_log();
    } else if (rt::strcmp(cmd, "HOOK1C") == 0) {
        install_hook1c();
    } else if (rt::strcmp(cmd, "SEGMENTS") == 0) {
        show_segments();
    } else {
        return 1;
    }
    return 0;
}
