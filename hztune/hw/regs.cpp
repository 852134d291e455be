/*
 * Brackets access to the extended CRTC registers, saving the index and both locks and restoring
 * them afterwards.
 */
#include "hztune/hw/regs.h"

#include "pc/pc.h"
#include "pc/vga_io.h"

namespace hztune {

void open_ext_frame(ExtFrame* f) {
    // Saved first, since crtc_read itself moves the index; for the same reason close_ext_frame
    // restores it last.
    f->index = pc::inb(pc::CRTC_INDEX);
    f->lock1 = pc::crtc_read(pc::CR38_LOCK1);
    f->lock2 = pc::crtc_read(pc::CR39_LOCK2);
    pc::unlock_ext_regs();
}

void close_ext_frame(const ExtFrame* f, int16_t index_writes) {
    pc::crtc_write(pc::CR38_LOCK1, f->lock1);
    pc::crtc_write(pc::CR39_LOCK2, f->lock2);
    for (int16_t i = 0; i < index_writes; i++) pc::outb(pc::CRTC_INDEX, f->index);
}

uint8_t read_ext_reg(uint8_t index) {
    ExtFrame f;
    open_ext_frame(&f);
    uint8_t v = pc::crtc_read(index);
    close_ext_frame(&f, 1);
    return v;
}

}  // namespace hztune
