#include "hztune/app/widgets.h"

#include "gfx/fonts.h"
#include "gfx/gfx.h"
#include "hztune/app/state.h"
#include "hztune/hw/card.h"
#include "hztune/hw/mouse.h"
#include "hztune/hw/palette.h"
#include "pc/keys.h"
#include "pc/pc.h"
#include "rt/console.h"

namespace hztune {

int16_t bevel_light;
int16_t bevel_shadow;

const char FONT_TEXT[] = "t'tms rmn'h15w8b";
const char FONT_TITLE[] = "t'tms rmn'h26w16b";
const char FONT_HEADING[] = "t'tms rmn'h12w6b";

const GridButton rate_button_grid[GRID_BUTTONS] = {
    {0, 0, 175, 175}, {0, 1, 175, 215}, {0, 2, 175, 255},
    {1, 0, 260, 175}, {1, 1, 260, 215}, {1, 2, 260, 255}, {1, 3, 260, 295},
    {2, 0, 340, 175}, {2, 1, 340, 215}, {2, 2, 340, 255}, {2, 3, 340, 295},
    {3, 0, 425, 175}, {3, 1, 425, 215}, {3, 2, 425, 255}, {3, 3, 425, 295},
};

namespace {

enum : int16_t {
    KEY_ENTER = pc::CHAR_ENTER,
    KEY_ESC = pc::CHAR_ESC,
    KEY_UP = KEY_EXTENDED + pc::key::UP,
    KEY_DOWN = KEY_EXTENDED + pc::key::DOWN,
    KEY_LEFT = KEY_EXTENDED + pc::key::LEFT,
    KEY_RIGHT = KEY_EXTENDED + pc::key::RIGHT,
};

// Background colour of the graphics screen.
enum : int16_t { SCREEN_FILL = LIGHT_GREY };

void line(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    gfx::move_to(x1, y1);
    gfx::line_to(x2, y2);
}

void text_at(int16_t x, int16_t y, int16_t colour, const char* text) {
    gfx::set_colour(colour);
    gfx::move_to(x, y);
    gfx::out_text(text);
}

bool inside(int16_t px, int16_t py, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    return px >= x1 && px <= x2 && py >= y1 && py <= y2;
}

// The colours of one selection widget, normal and highlighted.
struct Look {
    int16_t text, fill, highlight_text, highlight_fill;
};

// What moving the highlight needs of a widget: how its item i is drawn,
// normal or highlighted.
struct Widget {
    void (*draw)(const Widget& w, int16_t i, bool highlighted);
    const char* const* labels;
    Look look;
};

// Which item of `count` a press of the left button at (px, py) is on: its
// index, NO_ITEM, or a result of the widget's own at or past `count` (the
// rate column's grid codes).
constexpr int16_t NO_ITEM = -1;
typedef int16_t (*HitItem)(const Widget& w, int16_t px, int16_t py, int16_t count);

void draw_items(const Widget& w, int16_t count, int16_t highlighted) {
    for (int16_t i = 0; i < count; i++) w.draw(w, i, i == highlighted);
}

// A flat item (the bar's and the list's), sunken in the highlight colours.
void draw_look_item(const Widget& w, int16_t i, bool highlighted, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (highlighted) draw_item(x1, y1, x2, y2, w.look.highlight_text, w.look.highlight_fill, 1, w.labels[i]);
    else draw_item(x1, y1, x2, y2, w.look.text, w.look.fill, 0, w.labels[i]);
}

// --- The menu bar's items -------------------------------------------------

struct Bar : Widget {
    int16_t x, y, x2, y2, item_width;
};

void draw_bar_item(const Widget& w, int16_t i, bool highlighted) {
    const Bar& b = static_cast<const Bar&>(w);
    int16_t x1 = (int16_t)(b.x + 5 + i * b.item_width);
    draw_look_item(b, i, highlighted, x1, (int16_t)(b.y + 5), (int16_t)(x1 + b.item_width - 1), (int16_t)(b.y2 - 5));
}

// Anywhere inside the frame: the item that many item widths along.
int16_t hit_bar_item(const Bar& b, int16_t px, int16_t py, int16_t count) {
    if (!inside(px, py, (int16_t)(b.x + 5), (int16_t)(b.y + 5), (int16_t)(b.x2 - 5), (int16_t)(b.y2 - 5)))
        return NO_ITEM;
    int16_t i = (int16_t)((px - (b.x + 5)) / b.item_width);
    return i < count ? i : NO_ITEM;
}

Bar make_bar(int16_t x, int16_t y, int16_t width, int16_t height, int16_t item_width, const char* const* labels,
             Look look) {
    return Bar{{draw_bar_item, labels, look}, x, y, (int16_t)(x + width - 1), (int16_t)(y + height - 1), item_width};
}

void draw_bar(const Bar& b, int16_t count, int16_t selected) {
    draw_frame(b.x, b.y, (int16_t)(b.x2 - b.x + 1), (int16_t)(b.y2 - b.y + 1), b.look.fill);
    draw_items(b, count, selected);
}

// --- The list's items -----------------------------------------------------

struct List : Widget {
    int16_t x, y, x2, y2, item_height;
};

void draw_list_item(const Widget& w, int16_t i, bool highlighted) {
    const List& l = static_cast<const List&>(w);
    int16_t y1 = (int16_t)(l.y + 5 + i * l.item_height);
    draw_look_item(l, i, highlighted, (int16_t)(l.x + 5), y1, (int16_t)(l.x2 - 5), (int16_t)(y1 + l.item_height - 1));
}

// Anywhere inside the frame: the item that many item heights down (none
// below the last item, when height - 10 is not a multiple of count).
int16_t hit_list_item(const Widget& w, int16_t px, int16_t py, int16_t count) {
    const List& l = static_cast<const List&>(w);
    if (!inside(px, py, (int16_t)(l.x + 5), (int16_t)(l.y + 5), (int16_t)(l.x2 - 5), (int16_t)(l.y2 - 5)))
        return NO_ITEM;
    int16_t i = (int16_t)((py - (l.y + 5)) / l.item_height);
    return i < count ? i : NO_ITEM;
}

// --- The column's buttons -------------------------------------------------

struct Column : Widget {
    const int16_t* xs;
    const int16_t* ys;
    int16_t width, height;
    int16_t grid;  // the grid buttons that answer a press with their grid code
};

void draw_column_button(const Widget& w, int16_t i, bool pressed) {
    const Column& c = static_cast<const Column&>(w);
    if (pressed)
        draw_button(c.xs[i], c.ys[i], c.width, c.height, 1, c.look.highlight_text, c.look.highlight_fill, c.labels[i]);
    else
        draw_button(c.xs[i], c.ys[i], c.width, c.height, 0, c.look.text, c.look.fill, c.labels[i]);
}

// One of the column's own buttons, else a button of the rate grid (its
// grid code: the rate column of another resolution).
int16_t hit_column_button(const Widget& w, int16_t px, int16_t py, int16_t count) {
    const Column& c = static_cast<const Column&>(w);
    for (int16_t j = 0; j < count; j++)
        if (inside(px, py, c.xs[j], c.ys[j], (int16_t)(c.xs[j] + c.width - 1), (int16_t)(c.ys[j] + c.height - 1)))
            return j;
    for (int16_t k = 0; k < c.grid; k++) {
        const GridButton& g = rate_button_grid[k];
        if (inside(px, py, g.x, g.y, (int16_t)(g.x + c.width - 1), (int16_t)(g.y + c.height - 1)))
            return grid_code(g.column, g.row);
    }
    return NO_ITEM;
}

Column make_column(const int16_t* xs, const int16_t* ys, const char* const* labels, int16_t width, int16_t height,
                   Look look, int16_t grid) {
    return Column{{draw_column_button, labels, look}, xs, ys, width, height, grid};
}

// --- Moving the highlight -------------------------------------------------

// The highlight moves from item `from` to item `to` of a widget: the
// cursor is hidden while the two are redrawn.
void move_highlight(const Widget& w, int16_t from, int16_t to) {
    show_mouse_cursor(0);
    w.draw(w, from, false);
    w.draw(w, to, true);
    show_mouse_cursor(1);
}

// The highlight one item back (step -1) or on (step 1), never past either
// end: the new current index.
int16_t step_highlight(const Widget& w, int16_t current, int16_t step, int16_t count) {
    int16_t next = (int16_t)(current + step);
    if (next < 0 || next >= count) return current;
    move_highlight(w, current, next);
    return next;
}

// Every return of a selection widget hides the cursor first.
int16_t done(int16_t result) {
    show_mouse_cursor(0);
    return result;
}

// The list and the rate column: items drawn, then Up and Down move the
// highlight, Enter picks it, Esc and the right button cancel, Left and
// Right ask for the neighbouring menu, and a press of the left button on
// an item picks that one.  A result of the widget's own ends the
// selection with the current item drawn plain again.
int16_t select_vertical(const Widget& w, HitItem hit, int16_t count, int16_t current) {
    draw_items(w, count, current);
    show_mouse_cursor(1);
    for (;;) {
        if (key_waiting()) {
            switch (read_key()) {
            case KEY_ENTER:
                return done(current);
            case KEY_ESC:
                return done(PICK_CANCEL);
            case KEY_LEFT:
                return done(PICK_LEFT);
            case KEY_RIGHT:
                return done(PICK_RIGHT);
            case KEY_UP:
                current = step_highlight(w, current, -1, count);
                break;
            case KEY_DOWN:
                current = step_highlight(w, current, 1, count);
                break;
            default:
                break;
            }
            continue;
        }
        int16_t buttons, px = 0, py = 0;
        read_mouse_press(&buttons, &px, &py);
        if (buttons & MOUSE_RIGHT) return done(PICK_CANCEL);
        if (!(buttons & MOUSE_LEFT)) continue;
        int16_t i = hit(w, px, py, count);
        if (i == NO_ITEM) continue;
        if (i >= count) {
            show_mouse_cursor(0);
            w.draw(w, current, false);
            return i;
        }
        if (i != current) move_highlight(w, current, i);
        return done(i);
    }
}

}  // namespace

void reset_widgets() {
    bevel_light = BEVEL_LIGHT;
    bevel_shadow = BEVEL_SHADOW;
    mouse_present = 0;
}

// --- Keys -------------------------------------------------------------------

// Through the console calls that DOS does not check for Ctrl-C: inside the
// menus Ctrl-C and Ctrl-Break arrive as the key 03h, which no widget takes,
// and DOS neither ends the program nor echoes "^C" onto the screen.
bool key_waiting() { return rt::console_key_ready(); }

int16_t read_key() {
    uint8_t c = rt::console_read_key();
    if (c != pc::CHAR_EXTENDED) return c;
    return (int16_t)(KEY_EXTENDED + rt::console_read_key());
}

// --- Screen -----------------------------------------------------------------

void enter_graphics_screen() {
    gfx::set_video_mode(gfx::MODE_640x480x16);
    gfx::set_colour(SCREEN_FILL);
    gfx::rectangle(gfx::FILL, 0, 0, gfx::SCREEN_WIDTH - 1, gfx::SCREEN_HEIGHT - 1);
}

void leave_graphics_screen() {
    gfx::unregister_fonts();
    gfx::set_video_mode(gfx::MODE_STARTUP);
}

// --- Drawing ------------------------------------------------------------------

void draw_button(int16_t x, int16_t y, int16_t width, int16_t height, int16_t state, int16_t text_colour,
                 int16_t fill, const char* text) {
    if (state != 0 && state != 1) return;
    int16_t x2 = (int16_t)(x + width - 1), y2 = (int16_t)(y + height - 1);
    gfx::set_colour(fill);
    gfx::rectangle(gfx::FILL, x, y, x2, y2);
    // Raised: light above and left, shadow below and right; pressed the
    // other way round.  Two pixels of each.
    gfx::set_colour(state == 0 ? bevel_light : bevel_shadow);
    line(x, y, x2, y);
    line(x, y, x, y2);
    line((int16_t)(x + 1), (int16_t)(y + 1), x2, (int16_t)(y + 1));
    line((int16_t)(x + 1), (int16_t)(y + 1), (int16_t)(x + 1), y2);
    gfx::set_colour(state == 0 ? bevel_shadow : bevel_light);
    line(x2, y2, x2, y);
    line(x2, y2, x, y2);
    line((int16_t)(x2 - 1), (int16_t)(y2 - 1), (int16_t)(x2 - 1), y);
    line((int16_t)(x2 - 1), (int16_t)(y2 - 1), x, (int16_t)(y2 - 1));
    text_at((int16_t)(x + 4), (int16_t)(y + 4), text_colour, text);
}

void draw_item(int16_t x1, int16_t y1, int16_t x2, int16_t y2, int16_t text_colour, int16_t fill, int16_t sunken,
               const char* text) {
    gfx::set_colour(fill);
    gfx::rectangle(gfx::FILL, x1, y1, x2, y2);
    if (sunken) {
        gfx::set_colour(bevel_shadow);
        line(x1, y1, x2, y1);
        line(x1, y1, x1, y2);
        gfx::set_colour(bevel_light);
        line(x2, y2, x2, y1);
        line(x2, y2, x1, y2);
    }
    text_at((int16_t)(x1 + 2), (int16_t)(y1 + 2), text_colour, text);
}

void draw_frame(int16_t x, int16_t y, int16_t width, int16_t height, int16_t fill) {
    int16_t x2 = (int16_t)(x + width - 1), y2 = (int16_t)(y + height - 1);
    gfx::set_colour(bevel_light);
    gfx::rectangle(gfx::OUTLINE, (int16_t)(x + 1), (int16_t)(y + 1), (int16_t)(x2 - 1), (int16_t)(y2 - 1));
    gfx::set_colour(bevel_shadow);
    gfx::rectangle(gfx::OUTLINE, x, y, x2, y2);
    gfx::rectangle(gfx::OUTLINE, (int16_t)(x + 2), (int16_t)(y + 2), (int16_t)(x2 - 2), (int16_t)(y2 - 2));
    gfx::set_colour(fill);
    gfx::rectangle(gfx::OUTLINE, (int16_t)(x + 3), (int16_t)(y + 3), (int16_t)(x2 - 3), (int16_t)(y2 - 3));
}

void draw_button_column(int16_t count, int16_t pressed, const int16_t* xs, const int16_t* ys,
                        const char* const* labels, int16_t width, int16_t height, int16_t text_colour, int16_t fill,
                        int16_t pressed_text_colour, int16_t pressed_fill) {
    Look look{text_colour, fill, pressed_text_colour, pressed_fill};
    draw_items(make_column(xs, ys, labels, width, height, look, 0), count, pressed);
}

void draw_menu_bar(int16_t count, int16_t selected, int16_t x, int16_t y, int16_t width, int16_t height,
                   int16_t item_width, const char* const* labels, int16_t text_colour, int16_t fill,
                   int16_t highlight_text_colour, int16_t highlight_fill) {
    Look look{text_colour, fill, highlight_text_colour, highlight_fill};
    draw_bar(make_bar(x, y, width, height, item_width, labels, look), count, selected);
}

// --- Selection ----------------------------------------------------------------

int16_t select_in_menu_bar(int16_t count, int16_t current, int16_t x, int16_t y, int16_t width, int16_t height,
                           int16_t item_width, const char* const* labels, int16_t text_colour, int16_t fill,
                           int16_t highlight_text_colour, int16_t highlight_fill) {
    Look look{text_colour, fill, highlight_text_colour, highlight_fill};
    Bar b = make_bar(x, y, width, height, item_width, labels, look);
    draw_bar(b, count, current);
    show_mouse_cursor(1);
    for (;;) {
        if (key_waiting()) {
            switch (read_key()) {
            case KEY_ENTER:
            case KEY_DOWN:
                return done(current);
            case KEY_ESC:
                return done(PICK_CANCEL);
            case KEY_UP:
                return done(PICK_UP);
            case KEY_LEFT:
                current = step_highlight(b, current, -1, count);
                break;
            case KEY_RIGHT:
                current = step_highlight(b, current, 1, count);
                break;
            default:
                break;
            }
            continue;
        }
        int16_t buttons, px = 0, py = 0;
        read_mouse_press(&buttons, &px, &py);
        if (!(buttons & MOUSE_LEFT)) continue;
        int16_t i = hit_bar_item(b, px, py, count);
        if (i == NO_ITEM) continue;
        if (i != current) move_highlight(b, current, i);
        return done(i);
    }
}

int16_t select_in_list(int16_t count, int16_t current, int16_t x, int16_t y, int16_t width, int16_t height,
                       const char* const* labels, int16_t text_colour, int16_t fill, int16_t highlight_text_colour,
                       int16_t highlight_fill) {
    Look look{text_colour, fill, highlight_text_colour, highlight_fill};
    List l{{draw_list_item, labels, look}, x, y, (int16_t)(x + width - 1), (int16_t)(y + height - 1),
           (int16_t)((height - 10) / count)};
    draw_frame(x, y, width, height, fill);
    return select_vertical(l, hit_list_item, count, current);
}

int16_t select_in_column(int16_t count, int16_t current, const int16_t* xs, const int16_t* ys,
                         const char* const* labels, int16_t width, int16_t height, int16_t text_colour, int16_t fill,
                         int16_t highlight_text_colour, int16_t highlight_fill) {
    Look look{text_colour, fill, highlight_text_colour, highlight_fill};
    int16_t grid = app.memory_class == MEMORY_1MB ? GRID_BUTTONS_1MB : GRID_BUTTONS;
    return select_vertical(make_column(xs, ys, labels, width, height, look, grid), hit_column_button, count, current);
}

}  // namespace hztune
