#include "gfx/planes.h"

#include "pc/pc.h"
#include "pc/vga_io.h"

namespace gfx {

namespace {

// What the bit mask register holds while a shape is drawn.
uint8_t bit_mask = 0xFF;

enum : uint8_t { WRITE_MODE_0 = 0x00, WRITE_MODE_3 = 0x03 };

// A byte whose pixels do not all change needs the latches loaded first.
void write_masked(uint16_t offset, uint8_t value, bool whole) {
    if (!whole) (void)pc::peek8(pc::VGA_WINDOW_SEG, offset);
    pc::poke8(pc::VGA_WINDOW_SEG, offset, value);
}

}  // namespace

void begin_draw(int16_t colour) {
    pc::gc_set16(pc::GC_SET_RESET, (uint8_t)(colour & 0x0F));
    pc::gc_set16(pc::GC_MODE, WRITE_MODE_3);
}

void end_draw() { pc::gc_set16(pc::GC_MODE, WRITE_MODE_0); }

void draw_bits(int16_t x, int16_t y, uint8_t bits) {
    if (!bits || y < 0 || y >= 480) return;
    if (x <= -8 || x >= 640) return;
    // Byte column of pixel x, rounding down for negative x.
    int16_t column = (int16_t)(x >= 0 ? x / 8 : -((7 - x) / 8));
    uint8_t shift = (uint8_t)(x - column * 8);
    uint16_t row = (uint16_t)((uint16_t)y * ROW_BYTES);
    uint8_t left = (uint8_t)(bits >> shift);
    uint8_t right = shift ? (uint8_t)(bits << (8 - shift)) : 0;
    if (left && column >= 0) write_masked((uint16_t)(row + column), left, left == 0xFF);
    if (right && column + 1 < (int16_t)ROW_BYTES) write_masked((uint16_t)(row + column + 1), right, false);
}

void begin_masked(int16_t colour) {
    pc::gc_set16(pc::GC_SET_RESET, (uint8_t)(colour & 0x0F));
    pc::gc_set16(pc::GC_ENABLE_SET_RESET, 0x0F);
    bit_mask = 0xFF;
}

void set_bit_mask(uint8_t mask) {
    if (mask == bit_mask) return;
    pc::gc_set16(pc::GC_BIT_MASK, mask);
    bit_mask = mask;
}

// Under set/reset on every plane the written value does not matter.
void write_byte(uint16_t offset) { write_masked(offset, 0xFF, bit_mask == 0xFF); }

void end_masked() {
    set_bit_mask(0xFF);
    pc::gc_set16(pc::GC_ENABLE_SET_RESET, 0x00);
}

void restore_rest_state() {
    pc::seq_set16(pc::SEQ_MAP_MASK, 0x0F);
    pc::gc_set16(pc::GC_ENABLE_SET_RESET, 0x00);
    pc::gc_set16(pc::GC_DATA_ROTATE, 0x00);
    pc::gc_set16(pc::GC_MODE, WRITE_MODE_0);
    pc::gc_set16(pc::GC_BIT_MASK, 0xFF);
    bit_mask = 0xFF;
}

}  // namespace gfx
