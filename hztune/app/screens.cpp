#include "hztune/app/screens.h"

#include "gfx/fonts.h"
#include "gfx/gfx.h"
#include "hztune/app/hztune.h"
#include "hztune/app/menu.h"
#include "hztune/app/profile.h"
#include "hztune/app/state.h"
#include "hztune/app/widgets.h"
#include "hztune/hw/card.h"
#include "hztune/hw/palette.h"
#include "hztune/hw/pictures.h"
#include "hztune/hw/rates.h"
#include "hztune/hw/resolutions.h"
#include "rt/string.h"

namespace hztune {

const RateColumn rate_button_layout[RESOLUTIONS] = {
    {0, {"60 Hz", "72 Hz", "75 Hz", ""}},
    {3, {"56 Hz", "60 Hz", "72 Hz", "75 Hz"}},
    {7, {"43i Hz", "60 Hz", "70 Hz", "75 Hz"}},
    {11, {"45i Hz", "60 Hz", "72 Hz", "75 Hz"}},
};

int16_t rate_column_buttons(int16_t column) { return custom_choice_count(column, app.memory_class); }

namespace {

// The custom screen's columns wrap around: Right from the last is the
// first, Left from the first the last.
constexpr int16_t LAST_COLUMN = RESOLUTIONS - 1;

// Title texts: the title and the copyright line up to 79 characters, the
// version up to 15.
enum : int16_t { TITLE_SIZE = 80, VERSION_SIZE = 16 };

void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    gfx::move_to(x1, y1);
    gfx::line_to(x2, y2);
}

void text_at(int16_t x, int16_t y, const char* text) {
    gfx::move_to(x, y);
    gfx::out_text(text);
}

// An etched frame (x1, y1)-(x2, y2), two pixels of shadow inside two of
// light, with a row divider under the heading at y_divider / y_divider + 1.
void etched_frame(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t y_divider) {
    gfx::set_colour(bevel_shadow);
    gfx::move_to((int16_t)(x1 + 1), (int16_t)(y2 - 1));
    gfx::line_to((int16_t)(x1 + 1), (int16_t)(y1 + 1));
    gfx::line_to((int16_t)(x2 - 1), (int16_t)(y1 + 1));
    gfx::move_to(x1, y2);
    gfx::line_to(x1, y1);
    gfx::line_to(x2, y1);
    line((int16_t)(x1 + 1), (int16_t)(y_divider + 1), (int16_t)(x2 - 1), (int16_t)(y_divider + 1));
    gfx::set_colour(bevel_light);
    gfx::move_to((int16_t)(x2 - 1), (int16_t)(y1 + 1));
    gfx::line_to((int16_t)(x2 - 1), (int16_t)(y2 - 1));
    gfx::line_to((int16_t)(x1 + 1), (int16_t)(y2 - 1));
    gfx::move_to(x2, y1);
    gfx::line_to(x2, y2);
    gfx::line_to(x1, y2);
    line((int16_t)(x1 + 1), y_divider, (int16_t)(x2 - 1), y_divider);
}

// The grid positions of a column's buttons, one per custom choice that its
// resolution has on any board.
void column_positions(int16_t column, int16_t* xs, int16_t* ys) {
    for (int16_t i = 0; i < resolution_table[column].custom_choices; i++) {
        const GridButton& g = rate_button_grid[rate_button_layout[column].first_grid + i];
        xs[i] = g.x;
        ys[i] = g.y;
    }
}

// Left and Right inside a pull-down move the main menu's selection without
// opening the item; neither goes past the end of the bar.
void move_menu_selection(int16_t result) {
    if (result == PICK_RIGHT && app.menu_selection < app.menu_count - 1) app.menu_selection++;
    if (result == PICK_LEFT && app.menu_selection > 0) app.menu_selection--;
}

const char* const test_list[2] = {"1152x864", "1600x1200"};

}  // namespace

void title_panel() {
    gfx::set_colour(RED);
    gfx::rectangle(gfx::FILL, 5, 5, 634, 50);
    char title[TITLE_SIZE] = "", copyright[TITLE_SIZE] = "", version[VERSION_SIZE] = "";
    if (read_profile_string("Title", "Text", "", title, TITLE_SIZE, profile_file()) == -1) {
        gfx::bios_text("Can't find HZTUNE.CFG file, exit to DOS.");
        read_key();
        leave_graphics_screen();
        end_program();
    }
    read_profile_string("Copyright", "Text", "", copyright, TITLE_SIZE, profile_file());
    read_profile_string("Version", "Number", "", version, VERSION_SIZE, profile_file());
    int16_t show = read_profile_int("Copyright", "Show", 0, profile_file());
    int16_t n = (int16_t)rt::strlen(version);
    if (show != 0) {
        // The title centred for 8-pixel characters, the copyright line
        // below it at the left.
        gfx::select_font(FONT_TEXT);
        gfx::set_colour(LIGHT_GREEN);
        text_at((int16_t)((80 - (int16_t)rt::strlen(title)) * 4), 15, title);
        gfx::set_colour(YELLOW);
        text_at(30, 30, copyright);
        text_at((int16_t)((69 - n) * 8), 30, "Version");
        text_at((int16_t)((77 - n) * 8), 30, version);
    } else {
        gfx::select_font(FONT_TITLE);
        gfx::set_colour(LIGHT_GREEN);
        text_at(30, 18, title);
        gfx::select_font(FONT_TEXT);
        gfx::set_colour(YELLOW);
        text_at((int16_t)((69 - n) * 8), 25, "Version");
        text_at((int16_t)((77 - n) * 8), 25, version);
    }
}

void status_panel() {
    gfx::set_colour(bevel_shadow);
    gfx::move_to(10, 469);
    gfx::line_to(10, 400);
    gfx::line_to(629, 400);
    gfx::move_to(9, 470);
    gfx::line_to(9, 399);
    gfx::line_to(630, 399);
    line(10, 435, 629, 435);
    line(101, 400, 101, 469);
    gfx::set_colour(bevel_light);
    gfx::move_to(629, 400);
    gfx::line_to(629, 469);
    gfx::line_to(10, 469);
    gfx::move_to(630, 399);
    gfx::line_to(630, 470);
    gfx::line_to(9, 470);
    line(10, 434, 629, 434);
    line(100, 400, 100, 469);

    static const int16_t heading_x[RESOLUTIONS] = {120, 220, 320, 420};
    static const int16_t value_x[RESOLUTIONS] = {120, 230, 330, 435};
    gfx::set_colour(BROWN);
    gfx::select_font(FONT_TEXT);
    text_at(30, 412, "Monitor");
    for (int16_t r = 0; r < RESOLUTIONS; r++) text_at(heading_x[r], 412, resolution_table[r].name);
    gfx::set_colour(BLUE);
    text_at(30, 443, monitor_name[app.monitor_type]);
    for (int16_t r = 0; r < RESOLUTIONS; r++)
        text_at(value_x[r], 443, rate_label[monitor_rate_table[app.monitor_type][r]]);
    gfx::select_font(FONT_TEXT);
}

void clear_work_area() {
    gfx::set_colour(LIGHT_GREY);
    gfx::rectangle(gfx::FILL, 0, 85, 639, 479);
}

void custom_panel() {
    etched_frame(149, 129, 498, 336, 159);
    gfx::select_font(FONT_HEADING);
    gfx::set_colour(MAGENTA);
    text_at(155, 140, "        640x480             800x600             1024x768            1280x1024");
    gfx::select_font(FONT_TEXT);
    for (int16_t c = 0; c < RESOLUTIONS; c++) draw_rate_column(c);
}

void draw_rate_column(int16_t column) {
    int16_t xs[CUSTOM_CHOICES], ys[CUSTOM_CHOICES];
    column_positions(column, xs, ys);
    gfx::select_font(FONT_TEXT);
    draw_button_column(rate_column_buttons(column), app.custom_choice[column], xs, ys,
                       rate_button_layout[column].label, RATE_BUTTON_WIDTH, RATE_BUTTON_HEIGHT, WHITE, LIGHT_GREY,
                       YELLOW, BLUE);
}

int16_t select_rate_column(int16_t column) {
    int16_t xs[CUSTOM_CHOICES], ys[CUSTOM_CHOICES];
    column_positions(column, xs, ys);
    gfx::select_font(FONT_TEXT);
    return select_in_column(rate_column_buttons(column), app.custom_choice[column], xs, ys,
                            rate_button_layout[column].label, RATE_BUTTON_WIDTH, RATE_BUTTON_HEIGHT, WHITE,
                            LIGHT_GREY, YELLOW, MAGENTA);
}

void monitor_screen() {
    // The list always opens on "VGA", whatever the monitor type is.
    int16_t r = select_in_list(MONITOR_PRESETS, 0, 10, 85, 60, 118, monitor_name, BLACK, LIGHT_GREY, YELLOW, MAGENTA);
    clear_work_area();
    move_menu_selection(r);
    if (r >= 0 && r < MONITOR_PRESETS) app.monitor_type = r;
    // Whatever the result, the custom choices start again from the type's
    // (Custom's own row of choices is all 0).
    for (int16_t c = 0; c < RESOLUTIONS; c++)
        app.custom_choice[c] = rate_column_buttons(c) > 1 ? monitor_choice_table[app.monitor_type][c] : 0;
    rebuild_custom_row();
    status_panel();
    program_all_rates(app.monitor_type);
}

void custom_screen() {
    int16_t column = 0;
    custom_panel();
    for (;;) {
        int16_t r = select_rate_column(column);
        draw_rate_column(column);
        // A press on another column's button: that column, and its row
        // as the choice.
        decode_grid_code(r, &column, &r);
        if (r == PICK_LEFT) {
            draw_rate_column(column);
            column = column == 0 ? LAST_COLUMN : (int16_t)(column - 1);
        } else if (r == PICK_RIGHT) {
            draw_rate_column(column);
            column = column == LAST_COLUMN ? 0 : (int16_t)(column + 1);
        } else if (r == PICK_CANCEL) {
            program_all_rates(app.monitor_type);
            clear_work_area();
            status_panel();
            return;
        } else if (r >= 0 && r < CUSTOM_CHOICES) {
            // Only this column's entry of the Custom row changes: the
            // others keep the rates of the last preset or pick.
            app.custom_choice[column] = r;
            app.monitor_type = MONITOR_CUSTOM;
            monitor_rate_table[MONITOR_CUSTOM][column] = custom_choice_map[column][r];
            program_rate(column, app.monitor_type);
            test_resolution(column, app.memory_class);
            enter_graphics_screen();
            title_panel();
            draw_main_menu_bar(MENU_OPEN_FILL);
            custom_panel();
            status_panel();
        }
    }
}

void test_screen() {
    int16_t count = app.memory_class == MEMORY_1MB ? 1 : 2;
    int16_t r = select_in_list(count, 0, 210, 85, 85, (int16_t)(count * 18 + 10), test_list, BLACK, LIGHT_GREY,
                               YELLOW, MAGENTA);
    clear_work_area();
    move_menu_selection(r);
    if (r == 0 || r == 1) {
        if (r == 0) test_mode_1152x864();
        else test_mode_1600x1200();
        enter_graphics_screen();
        title_panel();
    }
    status_panel();
    program_all_rates(app.monitor_type);
}

}  // namespace hztune
