// The Q7 controller's extended CRT controller registers.  They sit behind
// two lock registers: CR38 = 48h and CR39 = A5h unlock them, 00h locks; while
// locked, writes to them have no effect.
#pragma once

#include <stdint.h>

namespace hztune {

enum : uint16_t { CRTC_INDEX = 0x3D4, CRTC_DATA = 0x3D5 };

// Preserving access: the CRTC index and both locks are put back as found.
uint8_t read_ext_reg(uint8_t index);
void write_ext_reg(uint8_t index, uint8_t value);

// Unlock-and-lock access: unlock, work, lock again (CR38 = CR39 = 0).
void unlock_ext_regs();
void lock_ext_regs();
uint8_t crtc_read(uint8_t index);
void crtc_write(uint8_t index, uint8_t value);

}  // namespace hztune
