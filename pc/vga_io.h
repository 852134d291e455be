// Port sequences on the display adapter's registers (names in pc/vga.h),
// for program code.  Every helper is exactly the port accesses it spells
// out, so that a caller that counts accesses (the DDC bus timing) sees no
// hidden ones.
#pragma once

#include <stdint.h>

#include "pc/pc.h"
#include "pc/vga.h"

namespace pc {

// Index, then data.
inline uint8_t crtc_read(uint8_t index) {
    outb(CRTC_INDEX, index);
    return inb(CRTC_DATA);
}
inline void crtc_write(uint8_t index, uint8_t value) {
    outb(CRTC_INDEX, index);
    outb(CRTC_DATA, value);
}
// One 16-bit write to the index port: index low, value high.
inline void crtc_set16(uint8_t index, uint8_t value) { outw(CRTC_INDEX, (uint16_t)(index | value << 8)); }
// Read-modify-write of the bits in `mask`: select, read, select again and
// write; the bits outside `mask` are written back as read.
inline void crtc_modify(uint8_t index, uint8_t mask, uint8_t value) {
    uint8_t old = crtc_read(index);
    crtc_write(index, (uint8_t)((old & ~mask) | (value & mask)));
}

inline void seq_write(uint8_t index, uint8_t value) {
    outb(SEQ_INDEX, index);
    outb(SEQ_DATA, value);
}
inline void gc_write(uint8_t index, uint8_t value) {
    outb(GC_INDEX, index);
    outb(GC_DATA, value);
}
// One 16-bit write to the index port, index low and value high: the
// sequencer and the graphics controller take it as the index, then the
// data (one OUT instead of two).
inline void seq_set16(uint8_t index, uint8_t value) { outw(SEQ_INDEX, (uint16_t)(index | value << 8)); }
inline void gc_set16(uint8_t index, uint8_t value) { outw(GC_INDEX, (uint16_t)(index | value << 8)); }

// DAC: the first entry to load, then three values per entry.
inline void dac_start_write(uint8_t entry) { outb(DAC_WRITE_INDEX, entry); }
inline void dac_write_rgb(uint8_t red, uint8_t green, uint8_t blue) {
    outb(DAC_DATA, red);
    outb(DAC_DATA, green);
    outb(DAC_DATA, blue);
}

// The extended registers opened and closed with 16-bit writes: 4838h, A539h
// to unlock, 0038h, 0039h to lock.
inline void unlock_ext_regs() {
    crtc_set16(CR38_LOCK1, CR38_UNLOCK);
    crtc_set16(CR39_LOCK2, CR39_UNLOCK);
}
inline void lock_ext_regs() {
    crtc_set16(CR38_LOCK1, CR_LOCKED);
    crtc_set16(CR39_LOCK2, CR_LOCKED);
}

}  // namespace pc
