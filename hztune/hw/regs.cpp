#include "hztune/hw/regs.h"

#include "pc/pc.h"

namespace hztune {

namespace {

// A 16-bit write to the index port sets index (low byte) and value (high
// byte) in one go.
void crtc_set16(uint8_t index, uint8_t value) {
    pc::outw(CRTC_INDEX, (uint16_t)(index | (value << 8)));
}

// The preserving frame around one access of `index`.
uint8_t preserving_access(uint8_t index, bool write, uint8_t value) {
    uint8_t saved_index = pc::inb(CRTC_INDEX);
    uint8_t lock1 = crtc_read(0x38);
    uint8_t lock2 = crtc_read(0x39);
    crtc_set16(0x38, 0x48);
    crtc_set16(0x39, 0xA5);
    pc::outb(CRTC_INDEX, index);
    uint8_t v = value;
    if (write) pc::outb(CRTC_DATA, value);
    else v = pc::inb(CRTC_DATA);
    crtc_write(0x38, lock1);
    crtc_write(0x39, lock2);
    pc::outb(CRTC_INDEX, saved_index);
    return v;
}

}  // namespace

uint8_t crtc_read(uint8_t index) {
    pc::outb(CRTC_INDEX, index);
    return pc::inb(CRTC_DATA);
}

void crtc_write(uint8_t index, uint8_t value) {
    pc::outb(CRTC_INDEX, index);
    pc::outb(CRTC_DATA, value);
}

void unlock_ext_regs() {
    crtc_set16(0x38, 0x48);
    crtc_set16(0x39, 0xA5);
}

void lock_ext_regs() {
    crtc_set16(0x38, 0x00);
    crtc_set16(0x39, 0x00);
}

uint8_t read_ext_reg(uint8_t index) { return preserving_access(index, false, 0); }

void write_ext_reg(uint8_t index, uint8_t value) { preserving_access(index, true, value); }

}  // namespace hztune
