/*
 * Identifies the board from its video ROM and the CRTC extension registers; the three checks share
 * no state, so they can run in any order.
 */
#include "hztune/hw/card.h"

#include "hztune/hw/regs.h"
#include "pc/pc.h"
#include "pc/vga_io.h"
#include "rt/video.h"

#ifndef Q7_HZTUNE_BOARD_ID
// An override must be a bare comma-separated byte list, since it lands inside the braces of
// board_id; missing bytes would become zero.
#define Q7_HZTUNE_BOARD_ID \
    Q7_BOARD_SIGNATURE[0], Q7_BOARD_SIGNATURE[1], Q7_BOARD_SIGNATURE[2], Q7_BOARD_SIGNATURE[3]
#endif

namespace hztune {

namespace {
const uint8_t board_id[pc::BOARD_SIGNATURE_LEN] = {Q7_HZTUNE_BOARD_ID};
}

bool has_board_signature() { return rt::video_rom_has_signature(board_id); }

int16_t identify_chip() {
    uint8_t id = read_ext_reg(pc::CR30_CHIP_ID);
    // Read for every chip, but it only decides the result within the extended class.
    uint8_t ext = read_ext_reg(pc::CR2E_EXT_CHIP_ID);
    switch (id & pc::CHIP_CLASS_MASK) {
    case 0x90: return CHIP_90;
    case 0xA0: return CHIP_A0;
    case 0xC0: return CHIP_C0;
    case 0xD0: return CHIP_D0;
    case pc::CHIP_CLASS_EXTENDED:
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
    // Reading CR36 moves this index, so it is kept here and put back last; the lock state on entry
    // is not kept.
    uint8_t saved_index = pc::inb(pc::CRTC_INDEX);
    pc::unlock_ext_regs();
    uint8_t config = pc::crtc_read(pc::CR36_CONFIG);
    pc::lock_ext_regs();
    pc::outb(pc::CRTC_INDEX, saved_index);
    // Every size code except the 1 MB one counts as MEMORY_MORE.
    return (config & pc::CR36_MEMORY_MASK) == pc::CR36_MEMORY_1MB ? MEMORY_1MB : MEMORY_MORE;
}

}  // namespace hztune
