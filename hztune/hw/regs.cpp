#include "hztune/hw/regs.h"

#include "pc/pc.h"
#include "pc/vga_io.h"

namespace hztune {

namespace {

// The preserving frame around one access of `index`.
uint8_t preserving_access(uint8_t index, bool write, uint8_t value) {
    uint8_t saved_index = pc::inb(pc::CRTC_INDEX);
    uint8_t lock1 = pc::crtc_read(pc::CR38_LOCK1);
    uint8_t lock2 = pc::crtc_read(pc::CR39_LOCK2);
    pc::unlock_ext_regs();
    pc::outb(pc::CRTC_INDEX, index);
    uint8_t v = value;
    if (write) pc::outb(pc::CRTC_DATA, value);
    else v = pc::inb(pc::CRTC_DATA);
    pc::crtc_write(pc::CR38_LOCK1, lock1);
    pc::crtc_write(pc::CR39_LOCK2, lock2);
    pc::outb(pc::CRTC_INDEX, saved_index);
    return v;
}

}  // namespace

uint8_t read_ext_reg(uint8_t index) { return preserving_access(index, false, 0); }

void write_ext_reg(uint8_t index, uint8_t value) { preserving_access(index, true, value); }

}  // namespace hztune
