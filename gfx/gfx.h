// HZTUNE's graphics layer: the VGA's 640x480 16-colour mode (12h) and the
// return to the start-up mode, a current colour and position, outlined and
// filled rectangles, lines, and text in the BIOS font.  Font text is in
// gfx/fonts.h.
//
// Coordinates are screen pixels, 16-bit signed, origin top left, corners
// inclusive.  Whatever lies outside 0..639 x 0..479 is clipped: nothing is
// ever written outside the 38,400 bytes of a plane.
//
// Everything is drawn straight into display memory through the graphics
// controller (set/reset, bit mask, the latches), never through BIOS
// drawing calls: a byte that the shape covers whole is one write, a byte
// it covers in part one read (loading the latches, so the other pixels
// keep their colour) and one write under a bit mask.  Every byte is
// written once, and the bit mask is set once for each distinct mask a
// shape needs (the bytes are drawn grouped by mask), so a full-screen fill
// is 38,400 writes and three port writes.  (Glyph bytes, which come one at
// a time, go through write mode 3 instead: gfx/planes.h.)  Between calls the VGA is left
// as a mode set leaves it (map mask 0Fh, write mode 0, function copy, bit
// mask FFh, enable set/reset 0), which the layer relies on.
//
// Defined in mode.cpp, draw.cpp and state.cpp.
#pragma once

#include <stdint.h>

namespace gfx {

enum : int16_t { SCREEN_WIDTH = 640, SCREEN_HEIGHT = 480 };

// set_video_mode's arguments: the 640x480 16-colour mode, or the mode that
// was active when the program started (read once with int 10h 0Fh before
// the first mode set the program makes through this layer).
enum : int16_t { MODE_640x480x16 = 0x12, MODE_STARTUP = -1 };

// The pen: current colour (0..15) and position.  Font text and lines move
// the position; rectangles do not.
struct Pen {
    int16_t colour;
    int16_t x, y;
};
extern Pen pen;

// The process-wide state as at program start: pen colour 15 at (0, 0),
// the start-up mode not read yet, no fonts (gfx/fonts.h reset_fonts).
// Every program calls it at entry.
void reset_state();

// Through int 10h 00h.  Another value changes nothing.  The start-up mode
// is restored without bit 7 (the BIOS clears the screen).
void set_video_mode(int16_t mode);
// Colours are 0..15; only the low four bits of `colour` are kept.
void set_colour(int16_t colour);
void move_to(int16_t x, int16_t y);

// A rectangle with corners (x1, y1) and (x2, y2) in either order: the
// outline is the four edges, one pixel wide; the fill every pixel inside
// and on them.  Another kind draws nothing.
enum : int16_t { OUTLINE = 0, FILL = 1 };
void rectangle(int16_t kind, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// A line from the current position to (x, y), both ends included; the
// position then is (x, y).  The pixels: with the ends ordered so that the
// major axis (x when |dx| >= |dy|, else y) increases from end A to end B,
// the pixel at major step i (0 .. D, D = the major distance) lies at minor
// offset i * d / D from A rounded to the nearest integer, an exact half
// rounded away from A (d = the minor distance).  This is Bresenham's line
// with its error term started at D; since A is picked from the two ends
// whatever the order they come in, a line and its reverse have the same
// pixels.  Clipping keeps exactly the pixels of the whole line that lie on
// the screen.
void line_to(int16_t x, int16_t y);

// Text in the BIOS font at the BIOS text cursor (page 0), in the current
// colour: int 10h 0Eh, one call a byte with BL = the colour.  The BIOS
// moves its cursor on.
void bios_text(const char* text);

}  // namespace gfx
