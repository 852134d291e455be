// The only door to the machine: interrupt calls, port I/O and real-mode memory.
//
// Two backends implement it: pc/dos/ on a real DOS PC (inline asm and a small
// interrupt stub) and sim/ on the simulated PC of the host build.  Everything
// above this header (rt/, expand/, the programs) compiles unchanged for both.
//
// Real-mode memory is addressed as segment:offset.  On the simulated PC the
// program's own near data lives in host memory that DOS cannot see, so every
// pointer handed to DOS or the BIOS must point into real-mode memory: names and
// small buffers go through the transfer buffer, big buffers are DOS memory
// blocks.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace pc {

// Register image for an interrupt call, 16-bit registers with 8-bit halves.
// The field order is fixed: the DOS interrupt stub depends on it.
struct Regs {
    union { uint16_t ax; struct { uint8_t al, ah; }; };
    union { uint16_t bx; struct { uint8_t bl, bh; }; };
    union { uint16_t cx; struct { uint8_t cl, ch; }; };
    union { uint16_t dx; struct { uint8_t dl, dh; }; };
    uint16_t si, di, bp, ds, es, flags;
};

enum : uint16_t {
    FLAG_CF = 0x0001,
    FLAG_ZF = 0x0040,
    FLAG_IF = 0x0200,
};

// A real-mode address.
struct Far {
    uint16_t off;
    uint16_t seg;
};

// Zero every register, DS and ES set to the program's data segment.
void initregs(Regs* r);

// Call interrupt `vec` with the registers of `in`; `out` receives the
// registers as the handler left them (`in` and `out` may be the same).
void intcall(uint8_t vec, const Regs* in, Regs* out);

// Port I/O.
uint8_t inb(uint16_t port);
void outb(uint16_t port, uint8_t value);
uint16_t inw(uint16_t port);
void outw(uint16_t port, uint16_t value);

// Interrupt flag.
void cli();
void sti();

// Real-mode memory, byte and word access (little-endian, offsets wrap inside
// the 64 KB segment as they do on the CPU).
uint8_t peek8(uint16_t seg, uint16_t off);
uint16_t peek16(uint16_t seg, uint16_t off);
uint32_t peek32(uint16_t seg, uint16_t off);
void poke8(uint16_t seg, uint16_t off, uint8_t v);
void poke16(uint16_t seg, uint16_t off, uint16_t v);
void poke32(uint16_t seg, uint16_t off, uint32_t v);

// Block moves between near memory and real-mode memory, and inside it.
void copy_from_far(void* dst, uint16_t seg, uint16_t off, uint16_t n);
void copy_to_far(uint16_t seg, uint16_t off, const void* src, uint16_t n);
void copy_far(uint16_t dseg, uint16_t doff, uint16_t sseg, uint16_t soff, uint16_t n);
void fill_far(uint16_t seg, uint16_t off, uint8_t v, uint16_t n);

// The program's data segment (what DS holds while program code runs).  On the
// simulated PC near data is not in real-mode memory and this is 0.
uint16_t data_seg();

// If near memory at `p` is visible to DOS (real DOS: it is DS:p), store its
// real-mode address and return true.  False on the simulated PC.
bool near_to_far(const void* p, Far* out);

// The transfer buffer: XFER_SIZE bytes of real-mode memory owned by the
// running program, for DOS and BIOS calls that take a pointer.
enum : uint16_t { XFER_SIZE = 2048 };
Far xfer();

// A fast byte view of one block of real-mode memory (seg:0 .. seg:len-1, len
// at most 64 KB), for hot loops such as the expander's decoder.  On the
// simulated PC an access outside the block is a fault that stops the run.
class FarBytes {
public:
    FarBytes() : seg_(0), len_(0), base_(nullptr) {}
    FarBytes(uint16_t seg, uint32_t len);
    uint16_t seg() const { return seg_; }
    uint32_t size() const { return len_; }
    inline uint8_t get(uint16_t off) const;
    inline void set(uint16_t off, uint8_t v);

private:
    uint16_t seg_;
    uint32_t len_;
    uint8_t* base_;  // host memory of the block on the simulated PC
};

[[noreturn]] void view_fault(uint16_t seg, uint16_t off, uint32_t len);

#if defined(PC_DOS)
inline FarBytes::FarBytes(uint16_t seg, uint32_t len) : seg_(seg), len_(len), base_(nullptr) {}
inline uint8_t FarBytes::get(uint16_t off) const {
    uint8_t v;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%w2), %0" : "=q"(v) : "r"(seg_), "b"(off));
    return v;
}
inline void FarBytes::set(uint16_t off, uint8_t v) {
    asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%w2)" : : "r"(seg_), "q"(v), "b"(off) : "memory");
}
#else
uint8_t* host_pointer(uint16_t seg, uint16_t off, uint32_t len);
inline FarBytes::FarBytes(uint16_t seg, uint32_t len)
    : seg_(seg), len_(len), base_(host_pointer(seg, 0, len)) {}
inline uint8_t FarBytes::get(uint16_t off) const {
    if (off >= len_) view_fault(seg_, off, len_);
    return base_[off];
}
inline void FarBytes::set(uint16_t off, uint8_t v) {
    if (off >= len_) view_fault(seg_, off, len_);
    base_[off] = v;
}
#endif

}  // namespace pc
