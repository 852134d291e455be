// The graphics layer's own access to mode 12h display memory: a write
// set-up for one colour, the bit mask, and the drawing of a run of up to
// eight pixels.  For the layer's parts (rectangles, lines, font text), not
// for programs.
//
// Display memory of mode 12h: 80 bytes a row, a byte covering eight pixels
// (bit 7 leftmost) in each of four planes.  Writes go through set/reset (the
// colour on every plane), the bit mask (which pixels of the byte change)
// and the latches (the other pixels keep what a read before the write
// loaded).
//
// Between drawing calls the VGA rests as a mode set leaves it: map mask
// 0Fh, write mode 0, logical function copy with no rotation, bit mask FFh,
// enable set/reset 0.  begin_draw and end_draw therefore touch only
// set/reset, enable set/reset and the bit mask, each with one 16-bit port
// write, and the bit mask is written only when it changes.
//
// Defined in planes.cpp.
#pragma once

#include <stdint.h>

namespace gfx {

enum : uint16_t { ROW_BYTES = 80, PLANE_BYTES = 38400 };

// Set/reset = colour, enabled on all planes.
void begin_draw(int16_t colour);
// Bit mask back to FFh and set/reset off, as the BIOS leaves them.
void end_draw();
// The pixels of `bits` (bit 7 is pixel x) in row y, clipped to the screen,
// in the colour of begin_draw.
void draw_bits(int16_t x, int16_t y, uint8_t bits);

// Between begin_draw and end_draw: the bit mask for the writes that
// follow (no port write when it already holds `mask`), and one byte of
// display memory written under it (read first unless the mask is FFh).
void set_bit_mask(uint8_t mask);
void write_byte(uint16_t offset);

// The rest state after a BIOS call that may have used the graphics
// controller and the sequencer itself (its characters in graphics modes).
void restore_rest_state();

}  // namespace gfx
