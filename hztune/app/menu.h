// HZTUNE's main menu: the bar under the title panel with the items Monitor,
// Custom, Test, DDC and Exit.  Its item count and selection are part of the
// application state (hztune/app/state.h).
//
// Defined in menu.cpp.
#pragma once

#include <stdint.h>

#include "hztune/hw/palette.h"

namespace hztune {

enum : int16_t {
    MENU_ITEMS = 5,
    MENU_LABEL_SIZE = 8,  // seven characters and the terminator
    MENU_MONITOR = 0,
    MENU_CUSTOM = 1,
    MENU_TEST = 2,
    MENU_DDC = 3,  // "Exit" when the bar has four items
    MENU_EXIT = 4,
};

// The bar's place and colours: a 630 x 30 frame at (5, 55) of 100-pixel
// items, black on light grey; the highlight yellow on magenta while the bar
// waits for a choice and on blue while the chosen item's screen is open.
enum : int16_t {
    MENU_X = 5,
    MENU_Y = 55,
    MENU_WIDTH = 630,
    MENU_HEIGHT = 30,
    MENU_ITEM_WIDTH = 100,
    MENU_TEXT = BLACK,
    MENU_FILL = LIGHT_GREY,
    MENU_HIGHLIGHT_TEXT = YELLOW,
    MENU_HIGHLIGHT_FILL = MAGENTA,
    MENU_OPEN_FILL = BLUE,
};

// "Monitor", "Custom ", "Test   ", "DDC    ", "Exit   ".
extern char menu_labels[MENU_ITEMS][MENU_LABEL_SIZE];
extern const char* const menu_label_list[MENU_ITEMS];

void reset_menu_labels();
// With four items the fourth label becomes "Exit": its first five bytes are
// "Exit" and the terminator.
void set_menu_count(int16_t count);

// The bar with the current selection highlighted in `highlight_fill`.
void draw_main_menu_bar(int16_t highlight_fill);
// The user's choice in the bar, from the current selection (the results of
// select_in_menu_bar).
int16_t select_in_main_menu();

}  // namespace hztune
