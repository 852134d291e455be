// The simulated PC's half of pc/pc.h, which includes it at its end: the
// inline parts of the interface and the host-side calls they make, all
// defined in pc/sim/ over sim::Machine.  Program code uses none of these
// declarations directly.
#pragma once

#include "pc/pc.h"

namespace pc {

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

#define PC_RESIDENT
#define PC_RESIDENT_BODY
#define PC_RESIDENT_IMAGE

void* resident_current();
template <typename T>
inline T& resident_copy(T&) {
    return *static_cast<T*>(resident_current());
}

template <typename F>
inline void call_resident(F fn) {
    fn();
}

ResidentRegs resident_int_call(uint8_t vec, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx);
template <uint8_t VEC>
inline ResidentRegs resident_int(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    return resident_int_call(VEC, ax, bx, cx, dx);
}
uint16_t resident_peek16(uint16_t seg, uint16_t off);
void resident_poke16(uint16_t seg, uint16_t off, uint16_t v);

// To the machine's text-trace sink (sim::Machine::set_text_trace).
void trace_text(int16_t x, int16_t y, int16_t colour, int16_t height, int16_t width, const char* text);
constexpr bool TRACES_TEXT = true;

}  // namespace pc
