// The Q7 controller's extended CRT controller registers (names and the
// unlock/lock sequence in pc/vga.h).  They sit behind two lock registers:
// CR38 = 48h and CR39 = A5h unlock them, 00h locks; while locked, writes to
// them have no effect.
//
// Two ways in: the preserving frame here, which puts the CRTC index and
// both locks back as found, and unlock-and-lock access, pc::unlock_ext_regs,
// then pc::crtc_read / crtc_write / crtc_modify, then pc::lock_ext_regs
// (CR38 = CR39 = 0 afterwards).
//
// Defined in regs.cpp.
#pragma once

#include <stdint.h>

namespace hztune {

// The preserving frame: what open_ext_frame found, for close_ext_frame to
// put back.  Between the two the extended registers are unlocked and the
// CRTC index is the caller's to move.
struct ExtFrame {
    uint8_t index;  // the CRTC index as found
    uint8_t lock1;  // CR38
    uint8_t lock2;  // CR39
};
// Reads the index (3D4h) and both locks, then unlocks: 7 port accesses.
void open_ext_frame(ExtFrame* frame);
// Both locks back as found, then the index written back `index_writes`
// times (none for 0 or less): 4 port accesses and one per index write.
void close_ext_frame(const ExtFrame* frame, int16_t index_writes);

// One extended register read inside the frame, the index written back
// once: 14 port accesses.
uint8_t read_ext_reg(uint8_t index);

}  // namespace hztune
