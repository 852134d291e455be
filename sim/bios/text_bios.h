// The video BIOS's text services, the same on every adapter of the
// simulated PC: with the Q7 attached its BIOS (vga_bios.cpp) passes them
// every int 10h function it does not handle itself; without it they are a
// plain VGA BIOS of their own: 00h sets the standard modes of the Q7's
// table (00h..13h; the graphics modes' pixels are not modelled, A000 stays
// plain memory), 0Fh reports the mode, and there is no VBE.  Not for program code or tests: tests use the screen API of
// sim/hardware/hardware.h.
//
//   01h  cursor shape CX (CH start line, CL end line), kept at 0040:0060
//   02h  cursor of page BH to row DH, column DL, kept at 0040:0050 + 2*BH
//        (row 25, below the screen, is allowed and kept: a hidden cursor)
//   03h  DH, DL = the cursor of page BH, CH, CL = the cursor shape
//   05h  active page AL (0..7)
//   06h  scroll up AL lines (00h: blank the window) the window CH, CL
//        (top row, left column) to DH, DL (bottom, right, cut to the
//        screen) of the active page, new lines blank on attribute BH
//   07h  the same downwards
//   08h  AL = character, AH = attribute at the cursor of page BH
//   09h  character AL with attribute BL at the cursor of page BH, CX times
//        along the row and on to the next ones; the cursor stays
//   0Ah  the same keeping the attributes (in graphics modes BL is the
//        colour, as for 09h)
//   0Eh  teletype of AL on the active page: 07h rings the bell (counted),
//        08h goes back one column, 0Ah down a row, 0Dh to column 0; other
//        characters are written keeping the cell's attribute (in graphics
//        modes: drawn in colour BL) and the cursor moves on, to the next
//        row after the last column; below the last row the page scrolls
//        up, the new line taking the attribute under the cursor (in
//        graphics modes: colour 0)
//   0Fh  AL = mode, AH = columns, BH = active page (without the Q7)
//   12h  BL = 10h: BH = 00h colour, BL = 03h 256 KB (EGA information)
//   13h  write string: ES:BP, CX characters, at row DH, column DL of page
//        BH; AL bit 1 clear: attribute BL for all, set: character and
//        attribute pairs; bit 0 set: the cursor stays after the string,
//        clear: it returns to where it was.  Control characters act as in
//        0Eh.
//   1Ah  AL = 00h: AL = 1Ah, BX = 0008h (VGA with a colour monitor)
//
// In a graphics mode with the Q7 attached, 09h, 0Ah, 0Eh and 13h draw the
// console font's 8x16 glyphs into display memory (Q7::draw_glyph: the
// glyph in the colour, the rest of the cell colour 0; in 16-colour modes
// colour bit 7 XORs the glyph on instead), on page 0 only, and teletype
// scrolls the picture; a graphics mode whose cells are not 8x16 is a
// Fault.  Scrolling (06h, 07h) does nothing in graphics modes.  Without
// the Q7 the character functions move the cursor and draw nothing in a
// graphics mode (the B800 buffer is not the display then).
#pragma once

#include <cstdint>

#include "pc/types.h"

namespace sim {

class Hardware;

namespace textbios {

// Power-on: mode 03h and the plain VGA BIOS on int 10h.
void install(Hardware& m);
// The functions of the table above but 00h and 0Fh; false for others.
bool service(Hardware& m, pc::Regs& r);
// The BIOS data area of a mode set (mode, columns, rows, page size, page
// 0, cursors at 0,0, cursor shape 0607h in text modes) and, for a text mode
// unless `keep`, the B800 buffer blank on attribute 07h.
void mode_set(Hardware& m, uint8_t mode, uint8_t cols, uint8_t rows, bool text, bool keep);
// One character of teletype output on the active page (DOS's console).
void teletype(Hardware& m, uint8_t c);
bool text_mode(const Hardware& m);

}  // namespace textbios
}  // namespace sim
