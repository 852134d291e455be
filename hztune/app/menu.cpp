/*
 * Feeds the shared bar routines the main menu's labels and colours with app's count and selection;
 * reset_menu_labels must run before set_menu_count, whose "Exit" it would overwrite.
 */
#include "hztune/app/menu.h"

#include "hztune/app/state.h"
#include "hztune/app/widgets.h"
#include "rt/string.h"

namespace hztune {

char menu_labels[MENU_ITEMS][MENU_LABEL_SIZE];
// Points into the writable labels, so a relabelled item needs no change here.
const char* const menu_label_list[MENU_ITEMS] = {menu_labels[0], menu_labels[1], menu_labels[2], menu_labels[3],
                                                 menu_labels[4]};

void reset_menu_labels() {
    static const char* const labels[MENU_ITEMS] = {"Monitor", "Custom ", "Test   ", "DDC    ", "Exit   "};
    // Each text is seven characters; a longer one would overrun its eight-byte row.
    for (int16_t i = 0; i < MENU_ITEMS; i++) rt::strcpy(menu_labels[i], labels[i]);
}

void set_menu_count(int16_t count) {
    app.menu_count = count;
    // A later count of five does not bring "DDC" back; only reset_menu_labels does.
    if (count == MENU_ITEMS - 1) rt::memcpy(menu_labels[MENU_DDC], "Exit", 5);
}

void draw_main_menu_bar(int16_t highlight_fill) {
    draw_menu_bar(app.menu_count, app.menu_selection, MENU_X, MENU_Y, MENU_WIDTH, MENU_HEIGHT, MENU_ITEM_WIDTH,
                  menu_label_list, MENU_TEXT, MENU_FILL, MENU_HIGHLIGHT_TEXT, highlight_fill);
}

int16_t select_in_main_menu() {
    return select_in_menu_bar(app.menu_count, app.menu_selection, MENU_X, MENU_Y, MENU_WIDTH, MENU_HEIGHT,
                              MENU_ITEM_WIDTH, menu_label_list, MENU_TEXT, MENU_FILL, MENU_HIGHLIGHT_TEXT,
                              MENU_HIGHLIGHT_FILL);
}

}  // namespace hztune
