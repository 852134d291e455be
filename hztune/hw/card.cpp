#include "hztune/hw/card.h"

#include "hztune/hw/regs.h"
#include "pc/pc.h"

namespace hztune {

bool has_board_signature() {
    const char* sig = Q7_BOARD_SIGNATURE;
    for (uint16_t i = 0; i < 4; i++)
        if (pc::peek8(0xC000, (uint16_t)(0x7FF0 + i)) != (uint8_t)sig[i]) return false;
    return true;
}

int16_t identify_chip() {
    uint8_t id = read_ext_reg(0x30);
    uint8_t ext = read_ext_reg(0x2E);
    switch (id & 0xF0) {
    case 0x90: return CHIP_90;
    case 0xA0: return CHIP_A0;
    case 0xC0: return CHIP_C0;
    case 0xD0: return CHIP_D0;
    case 0xE0:
        switch (ext) {
        case 0x10: return CHIP_E0_10;
        case 0x11: return CHIP_E0_11;
        case 0x80: return CHIP_E0_80;
        case 0x90: return CHIP_E0_90;
        case 0xB0:
        case 0xF0: return CHIP_E0_B0;
        }
        return CHIP_UNKNOWN;
    }
    return CHIP_UNKNOWN;
}

int16_t memory_class() {
    uint8_t saved_index = pc::inb(CRTC_INDEX);
    unlock_ext_regs();
    uint8_t config = crtc_read(0x36);
    lock_ext_regs();
    pc::outb(CRTC_INDEX, saved_index);
    // CR36 bits 7-5 give the memory size; 110b is 1 MB.
    return (config & 0xE0) == 0xC0 ? MEMORY_1MB : MEMORY_MORE;
}

}  // namespace hztune
