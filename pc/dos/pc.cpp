// The machine interface on a real DOS PC: port I/O, the interrupt flag and
// real-mode memory through FS/ES/DS, in inline asm.  pc::intcall is in
// intcall.S.
//
// The program's data, constants, bss and stack share the data segment
// (DS = ES = SS, pc/dos/link.ld), so its near pointers are DS offsets and
// near memory is visible to DOS as DS:pointer; its code has a segment of
// its own.  The compiled code relies on ES = DS: whatever loads ES here
// gives it back before the asm statement ends.  String instructions in 16-bit code step SI/DI and
// count in CX, so a block that runs past offset FFFFh wraps to offset 0 of
// the same segment, as on the CPU.
#include "pc/pc.h"

namespace pc {

void initregs(Regs* r) {
    uint16_t* w = &r->ax;
    for (unsigned i = 0; i < sizeof(Regs) / 2; i++) w[i] = 0;
    r->ds = r->es = data_seg();
}

uint8_t inb(uint16_t port) {
    uint8_t v;
    asm volatile("inb %w1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

void outb(uint16_t port, uint8_t value) {
    asm volatile("outb %0, %w1" : : "a"(value), "Nd"(port));
}

uint16_t inw(uint16_t port) {
    uint16_t v;
    asm volatile("inw %w1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

void outw(uint16_t port, uint16_t value) {
    asm volatile("outw %0, %w1" : : "a"(value), "Nd"(port));
}

void cli() { asm volatile("cli" : : : "memory"); }
void sti() { asm volatile("sti" : : : "memory"); }

// A word or dword that would run past offset FFFFh faults on a 386 (it does
// not wrap as on the 8086), so those few offsets go byte by byte.

uint8_t peek8(uint16_t seg, uint16_t off) {
    uint8_t v;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%w2), %0" : "=q"(v) : "r"(seg), "b"(off) : "memory");
    return v;
}

uint16_t peek16(uint16_t seg, uint16_t off) {
    if (off > 0xFFFE) return (uint16_t)(peek8(seg, off) | peek8(seg, (uint16_t)(off + 1)) << 8);
    uint16_t v;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%w2), %0" : "=r"(v) : "r"(seg), "b"(off) : "memory");
    return v;
}

uint32_t peek32(uint16_t seg, uint16_t off) {
    if (off > 0xFFFC) return peek16(seg, off) | (uint32_t)peek16(seg, (uint16_t)(off + 2)) << 16;
    uint32_t v;
    asm volatile("movw %w1, %%fs\n\tmovl %%fs:(%w2), %0" : "=r"(v) : "r"(seg), "b"(off) : "memory");
    return v;
}

void poke8(uint16_t seg, uint16_t off, uint8_t v) {
    asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%w2)" : : "r"(seg), "q"(v), "b"(off) : "memory");
}

void poke16(uint16_t seg, uint16_t off, uint16_t v) {
    if (off > 0xFFFE) {
        poke8(seg, off, (uint8_t)v);
        poke8(seg, (uint16_t)(off + 1), (uint8_t)(v >> 8));
        return;
    }
    asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%w2)" : : "r"(seg), "r"(v), "b"(off) : "memory");
}

void poke32(uint16_t seg, uint16_t off, uint32_t v) {
    if (off > 0xFFFC) {
        poke16(seg, off, (uint16_t)v);
        poke16(seg, (uint16_t)(off + 2), (uint16_t)(v >> 16));
        return;
    }
    asm volatile("movw %w0, %%fs\n\tmovl %1, %%fs:(%w2)" : : "r"(seg), "r"(v), "b"(off) : "memory");
}

void copy_from_far(void* dst, uint16_t seg, uint16_t off, uint16_t n) {
    uint16_t d = (uint16_t)(uintptr_t)dst;
    asm volatile(
        "pushw %%ds\n\t"
        "movw %w3, %%ds\n\t"
        "rep movsb\n\t"
        "popw %%ds"
        : "+S"(off), "+D"(d), "+c"(n)
        : "r"(seg)
        : "memory");
}

void copy_to_far(uint16_t seg, uint16_t off, const void* src, uint16_t n) {
    uint16_t s = (uint16_t)(uintptr_t)src;
    asm volatile(
        "pushw %%es\n\t"
        "movw %w3, %%es\n\t"
        "rep movsb\n\t"
        "popw %%es"
        : "+S"(s), "+D"(off), "+c"(n)
        : "r"(seg)
        : "memory");
}

void copy_far(uint16_t dseg, uint16_t doff, uint16_t sseg, uint16_t soff, uint16_t n) {
    asm volatile(
        "pushw %%ds\n\t"
        "pushw %%es\n\t"
        "movw %w3, %%es\n\t"
        "movw %w4, %%ds\n\t"
        "rep movsb\n\t"
        "popw %%es\n\t"
        "popw %%ds"
        : "+S"(soff), "+D"(doff), "+c"(n)
        : "a"(dseg), "d"(sseg)
        : "memory");
}

// DOS checks nothing: the string move of copy_far.
void FarBytes::copy_to(uint16_t off, FarBytes& to, uint16_t to_off, uint16_t n) const {
    copy_far(to.seg_, to_off, seg_, off, n);
}

void fill_far(uint16_t seg, uint16_t off, uint8_t v, uint16_t n) {
    asm volatile(
        "pushw %%es\n\t"
        "movw %w3, %%es\n\t"
        "rep stosb\n\t"
        "popw %%es"
        : "+D"(off), "+c"(n)
        : "a"(v), "d"(seg)
        : "memory");
}

uint16_t data_seg() {
    uint16_t s;
    asm("movw %%ds, %0" : "=r"(s));
    return s;
}

bool near_to_far(const void* p, Far* out) {
    out->off = (uint16_t)(uintptr_t)p;
    out->seg = data_seg();
    return true;
}

namespace {
uint8_t xfer_buffer[XFER_SIZE];
}

Far xfer() {
    Far f;
    near_to_far(xfer_buffer, &f);
    return f;
}

namespace {
// mov al, N; iret, run as code at DS:offset.
uint8_t critical_handler[3] = {0xB0, 0x03, 0xCF};
}

bool set_critical_error_answer(uint8_t answer) {
    critical_handler[1] = answer;
    Far at;
    near_to_far(critical_handler, &at);
    Regs r;
    initregs(&r);
    r.ax = 0x2524;  // set vector 24h to DS:DX
    r.ds = at.seg;
    r.dx = at.off;
    intcall(0x21, &r, &r);
    return true;
}

namespace {
// iret: a handler that only returns, run as code at DS:offset.
uint8_t iret_handler[1] = {0xCF};
}

Far interrupt_return() {
    Far at;
    near_to_far(iret_handler, &at);
    return at;
}

// Only the simulated PC checks FarBytes accesses; on DOS nothing calls this,
// but a program that did gets a message instead of running on.
void view_fault(uint16_t seg, uint16_t off, uint32_t len) {
    static const char msg[] = "Memory view fault\r\n$";
    (void)seg;
    (void)off;
    (void)len;
    Regs r;
    initregs(&r);
    r.ah = 0x09;
    r.dx = (uint16_t)(uintptr_t)msg;
    intcall(0x21, &r, &r);
    r.ax = 0x4cff;
    for (;;) intcall(0x21, &r, &r);
}

}  // namespace pc
