// The Q7 controller's extended CRT controller registers (names and the
// unlock/lock sequence in pc/vga.h).  They sit behind two lock registers:
// CR38 = 48h and CR39 = A5h unlock them, 00h locks; while locked, writes to
// them have no effect.
//
// Two ways in: the preserving access here, which puts the CRTC index and
// both locks back as found, and unlock-and-lock access, pc::unlock_ext_regs,
// then pc::crtc_read / crtc_write / crtc_modify, then pc::lock_ext_regs
// (CR38 = CR39 = 0 afterwards).
//
// Defined in regs.cpp.
#pragma once

#include <stdint.h>

namespace hztune {

uint8_t read_ext_reg(uint8_t index);
void write_ext_reg(uint8_t index, uint8_t value);

}  // namespace hztune
