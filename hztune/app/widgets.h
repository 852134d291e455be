// HZTUNE's graphic widgets on the 640x480 16-colour screen: entering and
// leaving the graphics screen, a 3-D push button, a flat menu item, a
// framed menu bar, a framed pull-down list and a button column whose mouse
// hits cover the whole rate-button grid of the custom screen.  The mouse
// calls they make are in hztune/hw/mouse.h.
//
// The selection widgets draw themselves, show the mouse cursor and then poll
// in a tight loop, the keyboard first and then the mouse, until the user
// picks, cancels or asks for a neighbouring menu.  While they wait they
// redraw only the two items whose highlight moves, with the cursor hidden
// for the drawing; every return hides the cursor first, so nothing is ever
// drawn under a visible cursor.  They keep no state between calls: the
// caller owns the current index.
//
// Keys: Enter 0Dh, Esc 1Bh, and the extended keys Up, Down, Left and Right
// (00h and the scan code); every other key is read and ignored.
//
// Colours are numbers of the standard 16-colour palette, named in
// hztune/hw/palette.h.  Label lists are arrays of pointers to
// NUL-terminated texts.
//
// Defined in widgets.cpp.
#pragma once

#include <stdint.h>

namespace hztune {

// The light and the shadow colour of every bevel and etched line, from
// BEVEL_LIGHT and BEVEL_SHADOW (hztune/hw/palette.h) at the start.
extern int16_t bevel_light;
extern int16_t bevel_shadow;

// The option strings of the three fonts, all of the typeface "Tms Rmn".
extern const char FONT_TEXT[];     // every menu, list, button and panel text
extern const char FONT_TITLE[];    // the large title
extern const char FONT_HEADING[];  // the custom panel's column headings

// Selection results besides an index.
enum : int16_t {
    PICK_CANCEL = -1,  // Esc, or the right button in a list or a column
    PICK_UP = -2,      // Up arrow in the menu bar
    PICK_RIGHT = -2,   // Right arrow in a list or a column
    PICK_LEFT = -3,    // Left arrow in a list or a column
};

// The rate-button grid of the custom screen: 15 buttons of 48 x 24 pixels
// in four columns (640x480 has three rows, the others four).  A press on a
// grid button outside the column being edited gives the grid code
// GRID_CODE + 100h x column + row (grid_code, decode_grid_code).  With 1 MB
// of display memory only the first 12 take part (1280x1024 then has one
// button).
enum : int16_t {
    GRID_BUTTONS = 15,
    GRID_BUTTONS_1MB = 12,
    RATE_BUTTON_WIDTH = 48,
    RATE_BUTTON_HEIGHT = 24,
};
enum : uint16_t { GRID_CODE = 0x3000, GRID_CODE_MASK = 0xF000 };
struct GridButton {
    int16_t column, row;
    int16_t x, y;  // top left corner
};
extern const GridButton rate_button_grid[GRID_BUTTONS];

inline int16_t grid_code(int16_t column, int16_t row) { return (int16_t)(GRID_CODE + 0x100 * column + row); }
// True when `code` is a grid code, and then its column and row.
inline bool decode_grid_code(int16_t code, int16_t* column, int16_t* row) {
    if (((uint16_t)code & GRID_CODE_MASK) != GRID_CODE) return false;
    *column = (int16_t)((code >> 8) & 0x0F);
    *row = (int16_t)(code & 0xFF);
    return true;
}

// Puts the widget globals back to their start values (the bevel colours,
// no mouse).
void reset_widgets();

// The 640x480 16-colour mode, the whole screen filled light grey.
void enter_graphics_screen();
// Unregisters the fonts and goes back to the mode of the program's start.
void leave_graphics_screen();

// A 3-D push button (x, y, width, height): state 0 raised, 1 pressed; any
// other state draws nothing.  The text at (x + 4, y + 4).
void draw_button(int16_t x, int16_t y, int16_t width, int16_t height, int16_t state, int16_t text_colour,
                 int16_t fill, const char* text);
// A menu item (corners inclusive), flat or sunken; the text at
// (x1 + 2, y1 + 2).
void draw_item(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t text_colour, int16_t fill, int16_t sunken,
               const char* text);
void draw_button_column(int16_t count, int16_t pressed, const int16_t* xs, const int16_t* ys,
                        const char* const* labels, int16_t width, int16_t height, int16_t text_colour, int16_t fill,
                        int16_t pressed_text_colour, int16_t pressed_fill);
// Index, PICK_CANCEL, PICK_RIGHT, PICK_LEFT or a grid code.
int16_t select_in_column(int16_t count, int16_t current, const int16_t* xs, const int16_t* ys,
                         const char* const* labels, int16_t width, int16_t height, int16_t text_colour, int16_t fill,
                         int16_t highlight_text_colour, int16_t highlight_fill);

// The framed bar at (x, y, width, height) of `count` items `item_width`
// wide, the selected one highlighted.
void draw_menu_bar(int16_t count, int16_t selected, int16_t x, int16_t y, int16_t width, int16_t height,
                   int16_t item_width, const char* const* labels, int16_t text_colour, int16_t fill,
                   int16_t highlight_text_colour, int16_t highlight_fill);
// Index or PICK_CANCEL, PICK_UP.  Down arrow opens the current item like
// Enter; the right button does nothing here.
int16_t select_in_menu_bar(int16_t count, int16_t current, int16_t x, int16_t y, int16_t width, int16_t height,
                           int16_t item_width, const char* const* labels, int16_t text_colour, int16_t fill,
                           int16_t highlight_text_colour, int16_t highlight_fill);
// The framed list at (x, y, width, height), items (height - 10) / count
// high.  Index, PICK_CANCEL, PICK_RIGHT or PICK_LEFT.
int16_t select_in_list(int16_t count, int16_t current, int16_t x, int16_t y, int16_t width, int16_t height,
                       const char* const* labels, int16_t text_colour, int16_t fill, int16_t highlight_text_colour,
                       int16_t highlight_fill);

// The frame of the menu bar and the list: three outlines in the light, the
// shadow and the fill colour, the inside left as it is.
void draw_frame(int16_t x, int16_t y, int16_t width, int16_t height, int16_t fill);

// Keyboard input through the console, without DOS's Ctrl-C check: whether
// a key is waiting, and the next key (a character, or KEY_EXTENDED + scan
// code for a key that has none).  A key is a whole key: both bytes of an
// extended one are read.  Ctrl-C and Ctrl-Break are the key 03h.
enum : int16_t { KEY_EXTENDED = 0x100 };
bool key_waiting();
int16_t read_key();

}  // namespace hztune
