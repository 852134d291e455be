// The graphics layer's own access to mode 12h display memory: the write
// set-ups for one colour, the bit mask, and the drawing of a run of up to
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
// enable set/reset 0.  The calls below touch only what they change, each
// register with one 16-bit port write.
//
// Defined in planes.cpp.
#pragma once

#include <stdint.h>

namespace gfx {

enum : uint16_t { ROW_BYTES = 80, PLANE_BYTES = 38400 };

// A run of glyph bytes: begin_draw, draw_bits for each byte, end_draw.
// It goes through write mode 3, where the byte written is itself the mask
// of the pixels that take the set/reset colour, so that the bit mask
// register never changes: two port writes before (set/reset, write mode
// 3), one after (write mode 0), none per byte.
void begin_draw(int16_t colour);
void end_draw();
// The pixels of `bits` (bit 7 is pixel x) in row y, clipped to the screen,
// in the colour of begin_draw: one write per byte touched, after one read
// (the latches) unless all eight of its pixels change.
void draw_bits(int16_t x, int16_t y, uint8_t bits);

// Shapes (draw.cpp) go through write mode 0 with set/reset on all planes
// and the bit mask: begin_masked sets set/reset and enables it, set_bit_mask
// writes the bit mask when it changes, write_byte writes one byte of
// display memory under it (read first unless the mask is FFh), end_masked
// puts bit mask FFh and enable set/reset 0 back.
void begin_masked(int16_t colour);
void set_bit_mask(uint8_t mask);
void write_byte(uint16_t offset);
void end_masked();

// The rest state after a BIOS call that may have used the graphics
// controller and the sequencer itself (its characters in graphics modes).
void restore_rest_state();

}  // namespace gfx
