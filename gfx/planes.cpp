#include "gfx/planes.h"

#include "pc/pc.h"
#include "pc/vga_io.h"

namespace gfx {

void begin_draw(int16_t colour) {
    pc::seq_write(pc::SEQ_MAP_MASK, 0x0F);
    pc::gc_write(pc::GC_SET_RESET, (uint8_t)(colour & 0x0F));
    pc::gc_write(pc::GC_ENABLE_SET_RESET, 0x0F);
    pc::gc_write(pc::GC_DATA_ROTATE, 0x00);
    pc::gc_write(pc::GC_MODE, 0x00);
}

void end_draw() {
    pc::gc_write(pc::GC_BIT_MASK, 0xFF);
    pc::gc_write(pc::GC_ENABLE_SET_RESET, 0x00);
}

namespace {

// One byte of a row: the latches loaded by a read, then a write that changes
// only the pixels of `mask` (the written value is ignored under set/reset).
void write_masked(int16_t column, int16_t y, uint8_t mask) {
    if (!mask || column < 0 || column >= (int16_t)ROW_BYTES) return;
    uint16_t off = (uint16_t)((uint16_t)y * ROW_BYTES + (uint16_t)column);
    pc::gc_write(pc::GC_BIT_MASK, mask);
    (void)pc::peek8(pc::VGA_WINDOW_SEG, off);
    pc::poke8(pc::VGA_WINDOW_SEG, off, 0xFF);
}

}  // namespace

void draw_bits(int16_t x, int16_t y, uint8_t bits) {
    if (!bits || y < 0 || y >= 480) return;
    if (x <= -8 || x >= 640) return;
    // Byte column of pixel x, rounding down for negative x.
    int16_t column = (int16_t)(x >= 0 ? x / 8 : -((7 - x) / 8));
    uint8_t shift = (uint8_t)(x - column * 8);
    write_masked(column, y, (uint8_t)(bits >> shift));
    if (shift) write_masked((int16_t)(column + 1), y, (uint8_t)(bits << (8 - shift)));
}

}  // namespace gfx
