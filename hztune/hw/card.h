// The card check: the board maker's signature in the video BIOS ROM, the
// controller's chip class, and how much display memory the board has.
//
// Defined in card.cpp.
#pragma once

#include <stdint.h>

namespace hztune {

// Chip classes.  Only CHIP_D0 is the controller HZTUNE supports.
enum : int16_t {
    CHIP_UNKNOWN = 0,
    CHIP_90 = 0x90,
    CHIP_A0 = 0xA0,
    CHIP_C0 = 0xC0,
    CHIP_D0 = 0xD0,
    CHIP_E0_10 = 0x0E10,
    CHIP_E0_11 = 0x0E11,
    CHIP_E0_80 = 0x0E80,
    CHIP_E0_90 = 0x0E90,
    CHIP_E0_B0 = 0x0EB0,  // CR2E B0h and F0h
};

// The chip class the start-up check accepts: the Q7's D0h.  The build may
// set another (HZTDBX.EXE, the test build for DOSBox's SVGA BIOS: the class
// that one reports).
#ifndef Q7_HZTUNE_CHIP
#define Q7_HZTUNE_CHIP CHIP_D0
#endif
enum : int16_t { CHIP_SUPPORTED = Q7_HZTUNE_CHIP };

enum : int16_t { MEMORY_1MB = 256, MEMORY_MORE = 512 };

// The ROM holds the board signature at C000:7FF0: Q7_BOARD_SIGNATURE
// (pc/vga.h), or the four bytes the build sets (HZTDBX.EXE: the zeros
// DOSBox's ROM holds there).
bool has_board_signature();
int16_t identify_chip();
int16_t memory_class();

}  // namespace hztune
