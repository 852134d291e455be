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

enum : int16_t { MEMORY_1MB = 256, MEMORY_MORE = 512 };

// The ROM holds Q7_BOARD_SIGNATURE (pc/vga.h) at C000:7FF0.
bool has_board_signature();
int16_t identify_chip();
int16_t memory_class();

}  // namespace hztune
