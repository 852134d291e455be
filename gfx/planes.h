// The graphics layer's own access to mode 12h display memory: a write
// set-up for one colour and the drawing of a run of up to eight pixels.
// For the layer's parts (rectangles, lines, font text), not for programs.
//
// Display memory of mode 12h: 80 bytes a row, a byte covering eight pixels
// (bit 7 leftmost) in each of four planes.  Writes go through set/reset (the
// colour on every enabled plane), the bit mask (which pixels of the byte
// change) and the latches (the other pixels keep what a read before the
// write loaded).
//
// Defined in planes.cpp.
#pragma once

#include <stdint.h>

namespace gfx {

enum : uint16_t { ROW_BYTES = 80, PLANE_BYTES = 38400 };

// Map mask to all planes, set/reset = colour on all planes, logical
// function copy, write mode 0.
void begin_draw(int16_t colour);
// Bit mask back to FFh and set/reset off, as the BIOS leaves them.
void end_draw();
// The pixels of `bits` (bit 7 is pixel x) in row y, clipped to the screen,
// in the colour of begin_draw.
void draw_bits(int16_t x, int16_t y, uint8_t bits);

}  // namespace gfx
