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
// drawing calls.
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

void set_video_mode(int16_t mode);
void set_colour(int16_t colour);
void move_to(int16_t x, int16_t y);

// A rectangle with corners (x1, y1) and (x2, y2) in either order.
enum : int16_t { OUTLINE = 0, FILL = 1 };
void rectangle(int16_t kind, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// A line from the current position to (x, y), both ends included; the
// position then is (x, y).
void line_to(int16_t x, int16_t y);

// Text in the BIOS font at the BIOS text cursor, in the current colour
// (int 10h 0Eh, one call a byte).
void bios_text(const char* text);

}  // namespace gfx
