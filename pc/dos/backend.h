// The DOS backend's half of pc/pc.h, which includes it at its end: the
// inline parts of the interface, in inline asm (pc/dos/pc.cpp has the rest).
#pragma once

#include "pc/pc.h"

namespace pc {

inline FarBytes::FarBytes(uint16_t seg, uint32_t len) : seg_(seg), len_(len), base_(nullptr) {}
inline uint8_t FarBytes::get(uint16_t off) const {
    uint8_t v;
    asm volatile("movw %w1, %%fs\n\tmovb %%fs:(%w2), %0" : "=q"(v) : "r"(seg_), "b"(off));
    return v;
}
inline void FarBytes::set(uint16_t off, uint8_t v) {
    asm volatile("movw %w0, %%fs\n\tmovb %1, %%fs:(%w2)" : : "r"(seg_), "q"(v), "b"(off) : "memory");
}

// The program's code segment (CS; DOS only), for a handler of the
// program's own code put into an interrupt vector: a function's address is
// an offset in this segment, not in data_seg().  Such a handler comes in
// with any DS and reaches the program's data through crt0_data_seg
// (crt0.S).
inline uint16_t code_seg() {
    uint16_t s;
    asm("movw %%cs, %0" : "=r"(s));
    return s;
}

#define PC_RESIDENT __attribute__((section(".resident.text"), regparm(3)))
#define PC_RESIDENT_BODY __attribute__((section(".resident.text")))
#define PC_RESIDENT_IMAGE __attribute__((section(".resident.image"), used))

template <typename T>
__attribute__((always_inline)) inline T& resident_copy(T& image) {
    return image;
}

// The far call from the code segment into the resident part: to the stub
// pc_psp_far_call of resident.S, in the PSP's segment, which is the data
// segment of a program with a resident part (link.ld), with the function's
// offset in EAX.  The function keeps EBX, ESI, EDI and EBP, as a
// regparm(3) function does.
extern "C" uint8_t pc_psp_far_call[];
template <typename F>
__attribute__((always_inline)) inline void call_resident(F fn) {
    Far to = {(uint16_t)(uintptr_t)pc_psp_far_call, data_seg()};
    asm volatile("lcallw *%1" : : "a"((uint32_t)(uintptr_t)fn), "m"(to) : "ecx", "edx", "memory", "cc");
}

// Inlined into the resident caller.  The handler may change the high
// halves of the registers (a 32-bit BIOS), so those of EBP, ESI and EDI and
// the high half of ESP are restored; EAX..EDX are outputs.
template <uint8_t VEC>
__attribute__((always_inline)) inline ResidentRegs resident_int(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    asm volatile(
        "pushl %%ebp\n\t"
        "pushl %%esi\n\t"
        "pushl %%edi\n\t"
        "int %4\n\t"
        "movzwl %%sp, %%esp\n\t"
        "popl %%edi\n\t"
        "popl %%esi\n\t"
        "popl %%ebp"
        : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
        : "i"(VEC)
        : "memory", "cc");
    return ResidentRegs{ax, bx, cx, dx};
}
__attribute__((always_inline)) inline uint16_t resident_peek16(uint16_t seg, uint16_t off) {
    uint16_t v;
    asm volatile("movw %w1, %%fs\n\tmovw %%fs:(%w2), %0" : "=r"(v) : "r"(seg), "b"(off) : "memory");
    return v;
}
__attribute__((always_inline)) inline void resident_poke16(uint16_t seg, uint16_t off, uint16_t v) {
    asm volatile("movw %w0, %%fs\n\tmovw %w1, %%fs:(%w2)" : : "r"(seg), "r"(v), "b"(off) : "memory");
}

// The simulated PC's text trace; nothing on DOS.
inline void trace_text(int16_t, int16_t, int16_t, int16_t, int16_t, const char*) {}
constexpr bool TRACES_TEXT = false;

}  // namespace pc
