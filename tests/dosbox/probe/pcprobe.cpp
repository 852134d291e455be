// PCPROBE.EXE: exercises the DOS backend of the machine interface (pc/dos/)
// and prints one line per check, "name: result", for the DOSBox tests.  It
// uses nothing of rt/: its output goes through DOS function 40h on handle 1.
//
//   PCPROBE            run every check
//   PCPROBE DIRTY      fill the bss with a pattern and exit (the next run
//                      then shows whether crt0 clears it)
//   PCPROBE FAULT      call pc::view_fault
//   PCPROBE EXIT n     exit with code n
//   PCPROBE LEAVE n ...
//                      allocate all conventional memory but n KB, then go
//                      on with the rest of the command line (for a child
//                      started by SPY21 that has little memory)
//   PCPROBE SPY21 PROG.EXE args
//                      run PROG.EXE as a child with a spy on interrupt 21h
//                      and report its exit code and every file date and
//                      time it set (DOSBox 0.74 accepts function 5701h but
//                      does not change the file, so this is where a test
//                      sees what a program asked for)
#include <stddef.h>
#include <stdint.h>

#include "pc/pc.h"
#include "pc/vga_io.h"

extern "C" void probe_clobber_isr();
extern "C" uint16_t probe_preserve(uint8_t vec, pc::Regs* r);
extern "C" void probe_spy21();
extern "C" uint16_t probe_spy_old[2];
extern "C" uint16_t probe_spy_count;
extern "C" uint16_t probe_spy_log[16];
// link.ld: the bytes of the code segment (a whole number of paragraphs).
extern "C" uint8_t __code_size[];

namespace {

enum : uint8_t { PROBE_VEC = 0x66 };

// ---- output --------------------------------------------------------------

void put_bytes(const char* s, uint16_t n) {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x40;
    r.bx = 1;
    r.cx = n;
    r.dx = (uint16_t)(uintptr_t)s;
    pc::intcall(0x21, &r, &r);
}

void put(const char* s) {
    uint16_t n = 0;
    while (s[n]) n++;
    put_bytes(s, n);
}

void put_hex(uint32_t v, int digits) {
    char b[8];
    for (int i = digits - 1; i >= 0; i--) {
        b[i] = "0123456789ABCDEF"[v & 15];
        v >>= 4;
    }
    put_bytes(b, (uint16_t)digits);
}

void put_dec(uint32_t v) {
    char b[10];
    int n = 0;
    do {
        b[9 - n++] = (char)('0' + v % 10);
        v /= 10;
    } while (v);
    put_bytes(b + 10 - n, (uint16_t)n);
}

void line(const char* name) {
    put(name);
    put(": ");
}

void end() { put("\r\n"); }

void report(const char* name, bool ok) {
    line(name);
    put(ok ? "ok" : "FAILED");
    end();
}

// ---- state the start-up code must have set up -----------------------------

struct Constructed {
    uint16_t value;
    Constructed() : value(0x1234) {}
};
Constructed constructed;

uint8_t bss_block[4096];

uint32_t esp_at_entry;

// ---- DOS helpers ----------------------------------------------------------

pc::Regs dos(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc::intcall(0x21, &r, &r);
    return r;
}

[[noreturn]] void exit(uint8_t code) {
    for (;;) dos((uint16_t)(0x4c00 | code));
}

bool alloc(uint16_t paras, uint16_t* seg) {
    pc::Regs r = dos(0x4800, paras);
    if (r.flags & pc::FLAG_CF) return false;
    *seg = r.ax;
    return true;
}

uint16_t largest_block() { return dos(0x4800, 0xFFFF).bx; }

// ---- checks ---------------------------------------------------------------

// The code segment right behind the PSP, the data segment (DS = ES = SS)
// right behind the code, and the data segment's word that crt0 leaves in
// the code segment for interrupt handlers.
void check_startup() {
    uint16_t cs, ds, es, ss, word;
    asm volatile("movw %%cs, %0\n\tmovw %%ds, %1\n\tmovw %%es, %2\n\tmovw %%ss, %3\n\t"
                 "movw %%cs:crt0_data_seg, %4"
                 : "=r"(cs), "=r"(ds), "=r"(es), "=r"(ss), "=r"(word));
    uint16_t psp = dos(0x6200).bx;
    report("segments", ds == es && es == ss && ds != cs);
    report("code-after-psp", cs == psp + 0x10);
    report("data-after-code", ds == cs + (uint16_t)((uintptr_t)__code_size >> 4));
    report("data-seg-word", word == ds);
    line("esp-high");
    put_hex(esp_at_entry >> 16, 4);
    end();
    line("ctor");
    put_hex(constructed.value, 4);
    end();
    bool zero = true;
    for (uint16_t i = 0; i < sizeof bss_block; i++) zero = zero && bss_block[i] == 0;
    report("bss-zero", zero);
}

void check_dos_calls() {
    pc::Regs r = dos(0x3000);
    line("dos-version");
    put_dec(r.al);
    put(".");
    put_dec(r.ah / 10);
    put_dec(r.ah % 10);
    end();

    uint16_t psp = dos(0x6200).bx;
    line("psp-int20");
    put_hex(pc::peek16(psp, 0), 4);
    end();
    // The command tail, as DOS stored it.
    char tail[128];
    uint8_t len = pc::peek8(psp, 0x80);
    if (len > 126) len = 126;
    pc::copy_from_far(tail, psp, 0x81, len);
    line("tail");
    put("[");
    put_bytes(tail, len);
    put("]");
    end();
}

// A handler that returns rotated registers, inverted CF and DF set, and
// trashes every high half: intcall must deliver the low halves and give the
// compiled code its registers back.
void check_intcall() {
    pc::Far old;
    pc::Regs r = dos((uint16_t)(0x3500 | PROBE_VEC));
    old.seg = r.es;
    old.off = r.bx;
    pc::initregs(&r);
    r.ax = (uint16_t)(0x2500 | PROBE_VEC);
    r.ds = pc::code_seg();
    r.dx = (uint16_t)(uintptr_t)&probe_clobber_isr;
    pc::intcall(0x21, &r, &r);

    pc::Regs in;
    pc::initregs(&in);
    in.ax = 0x1111;
    in.bx = 0x2222;
    in.cx = 0x3333;
    in.dx = 0x4444;
    in.si = 0x5555;
    in.di = 0x6666;
    in.bp = 0x7777;
    in.ds = 0xA000;
    in.es = 0xB000;
    in.flags = pc::FLAG_CF | pc::FLAG_ZF;
    pc::Regs out;
    pc::intcall(PROBE_VEC, &in, &out);
    bool ok = out.ax == 0x2222 && out.bx == 0x3333 && out.cx == 0x4444 && out.dx == 0x5555 &&
              out.si == 0x6666 && out.di == 0x7777 && out.bp == (0x1111 ^ 0x5555) &&
              out.ds == 0xB000 && out.es == 0xA000 && !(out.flags & pc::FLAG_CF) &&
              (out.flags & pc::FLAG_ZF);
    report("intcall-registers", ok);
    // The same with in == out and CF clear on the way in.
    in.flags = 0;
    pc::intcall(PROBE_VEC, &in, &in);
    report("intcall-in-place", in.ax == 0x2222 && in.di == 0x7777 && in.bp == (0x1111 ^ 0x5555) &&
                                   in.ds == 0xB000 && in.es == 0xA000 && (in.flags & pc::FLAG_CF) &&
                                   !(in.flags & pc::FLAG_ZF));
    // 8-bit halves alias the words.
    pc::initregs(&in);
    in.bh = 0x12;
    in.bl = 0x34;
    pc::intcall(PROBE_VEC, &in, &out);
    report("intcall-halves", out.ah == 0x12 && out.al == 0x34);

    pc::initregs(&in);
    line("preserve");
    put_hex(probe_preserve(PROBE_VEC, &in), 4);
    end();

    pc::initregs(&r);
    r.ax = (uint16_t)(0x2500 | PROBE_VEC);
    r.ds = old.seg;
    r.dx = old.off;
    pc::intcall(0x21, &r, &r);
}

void check_interrupt_flag() {
    uint32_t f1, f2;
    pc::cli();
    asm volatile("pushfl\n\tpopl %0" : "=r"(f1));
    pc::sti();
    asm volatile("pushfl\n\tpopl %0" : "=r"(f2));
    report("cli-sti", !(f1 & pc::FLAG_IF) && (f2 & pc::FLAG_IF));
}

// The VGA DAC and sequencer registers read back what was written.
void check_ports() {
    pc::outb(pc::DAC_WRITE_INDEX, 0x10);
    pc::outb(pc::DAC_DATA, 0x15);
    pc::outb(pc::DAC_DATA, 0x2A);
    pc::outb(pc::DAC_DATA, 0x3F);
    pc::outb(pc::DAC_READ_INDEX, 0x10);
    uint8_t rgb[3];
    for (int i = 0; i < 3; i++) rgb[i] = pc::inb(pc::DAC_DATA);
    line("dac");
    for (int i = 0; i < 3; i++) {
        put_hex(rgb[i], 2);
        put(i < 2 ? " " : "");
    }
    end();
    pc::outw(pc::SEQ_INDEX, 0x0302);        // map mask = 3
    uint16_t w = pc::inw(pc::SEQ_INDEX);    // index in the low byte, data in the high
    pc::outb(pc::SEQ_INDEX, pc::SEQ_MAP_MASK);
    uint8_t b = pc::inb(pc::SEQ_DATA);
    pc::outw(pc::SEQ_INDEX, 0x0F02);
    line("seq");
    put_hex(w, 4);
    put(" ");
    put_hex(b, 2);
    end();
}

// Far memory on two 64 KB DOS blocks, with accesses that wrap at FFFFh.
void check_far_memory() {
    line("free-kb");
    put_dec((uint32_t)largest_block() * 16 / 1024);
    end();

    uint16_t a, b;
    if (!alloc(0x1000, &a) || !alloc(0x1000, &b)) {
        report("alloc", false);
        return;
    }

    pc::fill_far(a, 0, 0x5A, 0xFFFF);
    pc::poke8(a, 0xFFFF, 0xA5);
    bool ok = true;
    for (uint32_t i = 0; i < 0xFFFF; i += 251) ok = ok && pc::peek8(a, (uint16_t)i) == 0x5A;
    ok = ok && pc::peek8(a, 0xFFFE) == 0x5A && pc::peek8(a, 0xFFFF) == 0xA5;
    report("fill-peek8", ok);

    pc::poke16(a, 0x1235, 0xBEEF);
    pc::poke32(a, 0x2001, 0x12345678);
    ok = pc::peek8(a, 0x1235) == 0xEF && pc::peek8(a, 0x1236) == 0xBE && pc::peek16(a, 0x1235) == 0xBEEF &&
         pc::peek8(a, 0x2001) == 0x78 && pc::peek8(a, 0x2004) == 0x12 && pc::peek32(a, 0x2001) == 0x12345678 &&
         pc::peek16(a, 0x2002) == 0x3456 && pc::peek8(a, 0x2005) == 0x5A;
    report("poke-peek", ok);

    // Word and dword accesses at the end of the segment wrap to offset 0.
    pc::poke16(a, 0xFFFF, 0xC3D4);
    ok = pc::peek8(a, 0xFFFF) == 0xD4 && pc::peek8(a, 0x0000) == 0xC3 && pc::peek16(a, 0xFFFF) == 0xC3D4;
    pc::poke32(a, 0xFFFE, 0x11223344);
    ok = ok && pc::peek8(a, 0xFFFE) == 0x44 && pc::peek8(a, 0xFFFF) == 0x33 && pc::peek8(a, 0) == 0x22 &&
         pc::peek8(a, 1) == 0x11 && pc::peek32(a, 0xFFFE) == 0x11223344 && pc::peek16(a, 0xFFFE) == 0x3344;
    report("wrap-word", ok);

    // Near <-> far copies, one running across the end of the segment.
    static uint8_t near_out[600], near_in[600];
    for (int i = 0; i < 600; i++) near_out[i] = (uint8_t)(i * 7 + 3);
    pc::copy_to_far(a, 0xFF00, near_out, 600);
    pc::copy_from_far(near_in, a, 0xFF00, 600);
    ok = pc::peek8(a, 0xFF00) == near_out[0] && pc::peek8(a, 0xFFFF) == near_out[255] &&
         pc::peek8(a, 0x0000) == near_out[256] && pc::peek8(a, 599 - 256) == near_out[599] &&
         pc::peek8(a, 600 - 256) == 0x5A;
    for (int i = 0; i < 600; i++) ok = ok && near_in[i] == near_out[i];
    report("copy-near-far", ok);

    // Far to far, the whole block less one byte.
    pc::fill_far(b, 0, 0, 0xFFFF);
    for (uint32_t i = 0; i < 0x10000; i += 0x100) pc::poke8(a, (uint16_t)i, (uint8_t)(i >> 8));
    pc::copy_far(b, 0, a, 0, 0xFFFF);
    ok = true;
    for (uint32_t i = 0; i < 0xFFFF; i += 0x100) ok = ok && pc::peek8(b, (uint16_t)i) == (uint8_t)(i >> 8);
    ok = ok && pc::peek8(b, 0x0001) == pc::peek8(a, 0x0001) && pc::peek8(b, 0xFFFE) == pc::peek8(a, 0xFFFE);
    report("copy-far", ok);

    // The byte view reads what poke wrote and writes what peek reads.
    pc::FarBytes v(b, 0x10000);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < 0x10000; i++) v.set((uint16_t)i, (uint8_t)(i ^ (i >> 8)));
    for (uint32_t i = 0; i < 0x10000; i++) sum += v.get((uint16_t)i) == (uint8_t)(i ^ (i >> 8));
    ok = sum == 0x10000 && pc::peek8(b, 0x1234) == (0x34 ^ 0x12) && v.size() == 0x10000 && v.seg() == b;
    pc::poke8(b, 0xFFFF, 0x77);
    ok = ok && v.get(0xFFFF) == 0x77;
    report("farbytes", ok);

    // Block moves between views and inside one: upwards, one byte at a
    // time, so an overlapping destination above its source repeats it.
    pc::FarBytes va(a, 0x10000);
    for (uint16_t i = 0; i < 64; i++) va.set(i, (uint8_t)i);
    va.copy_to(8, v, 0xFFF0, 16);
    ok = v.get(0xFFF0) == 8 && v.get(0xFFFF) == 23;
    va.copy_to(10, va, 12, 6);
    for (uint16_t i = 10; i < 18; i++) ok = ok && va.get(i) == (i % 2 ? 11 : 10);
    va.copy_to(31, va, 30, 5);
    ok = ok && va.get(30) == 31 && va.get(34) == 35 && va.get(35) == 35;
    report("farbytes-copy", ok);

    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x49;
    r.es = b;
    pc::intcall(0x21, &r, &r);
    pc::initregs(&r);
    r.ah = 0x49;
    r.es = a;
    pc::intcall(0x21, &r, &r);
    report("free-blocks", !(r.flags & pc::FLAG_CF));
}

// The transfer buffer and near pointers as DOS sees them: a file created
// and written through them, checked from the host.
void check_transfer() {
    pc::Far x = pc::xfer();
    pc::Far n;
    static const char text[] = "transfer buffer\r\n";
    bool ok = pc::near_to_far(text, &n) && n.seg == pc::data_seg() && n.off == (uint16_t)(uintptr_t)text &&
              x.seg == pc::data_seg();
    report("near-to-far", ok);

    static const char name[] = "PROBE.TXT";
    pc::copy_to_far(x.seg, x.off, name, sizeof name);
    pc::copy_to_far(x.seg, (uint16_t)(x.off + 64), text, sizeof text - 1);
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x3C;
    r.ds = x.seg;
    r.dx = x.off;
    pc::intcall(0x21, &r, &r);
    if (r.flags & pc::FLAG_CF) {
        report("xfer-file", false);
        return;
    }
    uint16_t h = r.ax;
    pc::initregs(&r);
    r.ah = 0x40;
    r.bx = h;
    r.cx = sizeof text - 1;
    r.ds = x.seg;
    r.dx = (uint16_t)(x.off + 64);
    pc::intcall(0x21, &r, &r);
    ok = !(r.flags & pc::FLAG_CF) && r.ax == sizeof text - 1;
    pc::initregs(&r);
    r.ah = 0x3E;
    r.bx = h;
    pc::intcall(0x21, &r, &r);
    report("xfer-file", ok && !(r.flags & pc::FLAG_CF));
}

}  // namespace

extern "C" void* memcpy(void*, const void*, size_t);
extern "C" void* memmove(void*, const void*, size_t);
extern "C" void* memset(void*, int, size_t);
extern "C" int memcmp(const void*, const void*, size_t);

namespace {

void check_mem_functions() {
    static uint8_t buf[64];
    for (int i = 0; i < 64; i++) buf[i] = (uint8_t)i;
    memmove(buf + 3, buf, 20);   // destination above the source
    bool ok = buf[2] == 2 && buf[3] == 0 && buf[22] == 19 && buf[23] == 23;
    // buf is now 0 1 2 0 1 2 .. 19 23 24 ..
    memmove(buf, buf + 5, 20);   // destination below the source
    ok = ok && buf[0] == 2 && buf[17] == 19 && buf[18] == 23 && buf[19] == 24 && buf[20] == 17;
    memset(buf + 40, 0xEE, 7);
    ok = ok && buf[39] == 39 && buf[40] == 0xEE && buf[46] == 0xEE && buf[47] == 47;
    memcpy(buf + 50, "abcd", 4);
    ok = ok && memcmp(buf + 50, "abcd", 4) == 0 && memcmp(buf + 50, "abce", 4) < 0 &&
         memcmp(buf + 50, "abcc", 4) > 0 && memcmp(buf + 50, "\xff", 1) < 0 && memcmp(buf, buf, 0) == 0;
    uint32_t d;
    asm volatile("pushfl\n\tpopl %0" : "=r"(d));
    report("mem-functions", ok && !(d & 0x400));
}

// Code addresses held as data: a switch's jump table and function
// pointers in a constant table and in a variable, each a code segment
// offset read through DS.
volatile uint16_t switch_acc;

__attribute__((noinline)) void by_switch(uint16_t v) {
    switch (v) {
    case 0: switch_acc = (uint16_t)(switch_acc + 3); break;
    case 1: switch_acc = (uint16_t)(switch_acc ^ 0x55); break;
    case 2: switch_acc = (uint16_t)(switch_acc << 1); break;
    case 3: switch_acc = (uint16_t)(switch_acc - 100); break;
    case 4: switch_acc = (uint16_t)(switch_acc | 0x8000); break;
    case 5: switch_acc = (uint16_t)(switch_acc >> 2); break;
    case 6: switch_acc = (uint16_t)(switch_acc * 5); break;
    case 7: switch_acc = (uint16_t)~switch_acc; break;
    }
}

__attribute__((noinline)) uint16_t twice(uint16_t v) { return (uint16_t)(v * 2); }
__attribute__((noinline)) uint16_t plus_seven(uint16_t v) { return (uint16_t)(v + 7); }
__attribute__((noinline)) uint16_t inverted(uint16_t v) { return (uint16_t)~v; }

using Fn = uint16_t (*)(uint16_t);
const Fn fn_table[] = {twice, plus_seven, inverted};
Fn fn_variable = twice;
volatile uint16_t fn_index;

void check_code_addresses() {
    // 1, +3: 4, ^55h: 51h, <<1: A2h, -100: 3Eh, |8000h: 803Eh, >>2: 200Fh,
    // *5: A04Bh, ~: 5FB4h.
    switch_acc = 1;
    for (uint16_t i = 0; i < 8; i++) by_switch(i);
    report("jump-table", switch_acc == 0x5FB4);

    bool ok = true;
    fn_index = 0;
    ok = ok && fn_table[fn_index](21) == 42;
    fn_index = 1;
    ok = ok && fn_table[fn_index](21) == 28;
    fn_index = 2;
    ok = ok && fn_table[fn_index](0x1234) == 0xEDCB;
    ok = ok && fn_variable(5) == 10;
    fn_variable = fn_table[fn_index - 1];
    ok = ok && fn_variable(5) == 12;
    ok = ok && (uintptr_t)fn_variable < (uintptr_t)__code_size;
    report("function-pointers", ok);
}

// EXEC with the spy hooked in.  `t` is "PROG.EXE args".
void spy_exec(const char* t) {
    static char name[80];
    static char tail[128];
    uint16_t n = 0;
    while (*t == ' ') t++;
    while (*t && *t != ' ' && n < sizeof name - 1) name[n++] = *t++;
    name[n] = 0;
    uint8_t len = 0;
    while (*t && len < 125) tail[1 + len++] = *t++;
    tail[0] = (char)len;
    tail[1 + len] = '\r';

    uint16_t psp = dos(0x6200).bx;
    struct ExecBlock {
        uint16_t env;
        pc::Far tail, fcb1, fcb2;
    };
    static ExecBlock blk;
    blk.env = 0;
    pc::near_to_far(tail, &blk.tail);
    blk.fcb1 = {0x5C, psp};
    blk.fcb2 = {0x6C, psp};

    pc::Regs r = dos(0x3521);
    probe_spy_old[0] = r.bx;
    probe_spy_old[1] = r.es;
    probe_spy_count = 0;
    pc::initregs(&r);
    r.ax = 0x2521;
    r.ds = pc::code_seg();
    r.dx = (uint16_t)(uintptr_t)&probe_spy21;
    pc::intcall(0x21, &r, &r);

    pc::initregs(&r);
    r.ax = 0x4B00;
    r.dx = (uint16_t)(uintptr_t)name;
    r.bx = (uint16_t)(uintptr_t)&blk;
    pc::intcall(0x21, &r, &r);
    bool ran = !(r.flags & pc::FLAG_CF);
    uint16_t err = r.ax;

    pc::initregs(&r);
    r.ax = 0x2521;
    r.ds = probe_spy_old[1];
    r.dx = probe_spy_old[0];
    pc::intcall(0x21, &r, &r);

    line("exec");
    if (ran) {
        put("ok");
    } else {
        put("error ");
        put_dec(err);
    }
    end();
    if (!ran) return;
    line("exit-code");
    put_dec(dos(0x4D00).al);
    end();
    line("set-ftime-calls");
    put_dec(probe_spy_count);
    end();
    for (uint16_t i = 0; i < probe_spy_count && i < 8; i++) {
        line("set-ftime");
        put_hex(probe_spy_log[2 * i + 1], 4);   // date
        put(" ");
        put_hex(probe_spy_log[2 * i], 4);       // time
        end();
    }
}

bool word_is(const char* tail, const char* w) {
    while (*w && *tail == *w) tail++, w++;
    return !*w && (*tail == ' ' || *tail == '\r' || *tail == 0);
}

}  // namespace

extern "C" void dos_main() {
    asm volatile("movl %%esp, %0" : "=m"(esp_at_entry));
    char tail[128];
    uint16_t psp = dos(0x6200).bx;
    uint8_t len = pc::peek8(psp, 0x80);
    if (len > 126) len = 126;
    pc::copy_from_far(tail, psp, 0x81, len);
    tail[len] = 0;
    const char* t = tail;
    while (*t == ' ') t++;

    if (word_is(t, "DIRTY")) {
        for (uint16_t i = 0; i < sizeof bss_block; i++) bss_block[i] = 0xAA;
        exit(0);
    }
    if (word_is(t, "FAULT")) pc::view_fault(0x1234, 0x10, 8);
    if (word_is(t, "EXIT")) {
        uint8_t code = 0;
        for (t += 4; *t == ' '; t++) {}
        for (; *t >= '0' && *t <= '9'; t++) code = (uint8_t)(code * 10 + (*t - '0'));
        exit(code);
    }

    if (word_is(t, "LEAVE")) {
        // The block stays allocated until the probe exits.
        uint16_t hog;
        uint32_t kb = 0;
        for (t += 5; *t == ' '; t++) {}
        for (; *t >= '0' && *t <= '9'; t++) kb = kb * 10 + (uint32_t)(*t - '0');
        while (*t == ' ') t++;
        uint16_t largest = largest_block();
        uint32_t keep = kb * 64;
        if (largest > keep) alloc((uint16_t)(largest - keep), &hog);
        line("left-kb");
        put_dec((uint32_t)largest_block() * 16 / 1024);
        end();
    }
    if (word_is(t, "SPY21")) {
        spy_exec(t + 5);
        exit(0);
    }

    check_startup();
    check_code_addresses();
    check_dos_calls();
    check_intcall();
    check_interrupt_flag();
    check_ports();
    check_far_memory();
    check_transfer();
    check_mem_functions();
    exit(0);
}
