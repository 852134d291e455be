#include "hztune/app/widgets.h"

#include "gfx/fonts.h"
#include "gfx/gfx.h"
#include "hztune/app/state.h"
#include "hztune/hw/card.h"
#include "hztune/hw/pictures.h"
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

enum : uint16_t {
    MOUSE_INT = 0x33,
    MOUSE_SOFTWARE_RESET = 0x0021,
    MOUSE_SHOW = 0x0001,
    MOUSE_HIDE = 0x0002,
    MOUSE_PRESS_INFO = 0x0005,
    MOUSE_DRIVER_PRESENT = 0xFFFF,
};
enum : int16_t { BUTTON_LEFT = 1, BUTTON_RIGHT = 2 };

enum : int16_t {
    KEY_ENTER = pc::CHAR_ENTER,
    KEY_ESC = pc::CHAR_ESC,
    KEY_UP = KEY_EXTENDED + pc::key::UP,
    KEY_DOWN = KEY_EXTENDED + pc::key::DOWN,
    KEY_LEFT = KEY_EXTENDED + pc::key::LEFT,
    KEY_RIGHT = KEY_EXTENDED + pc::key::RIGHT,
};

// Background colour of the graphics screen.
enum : int16_t { SCREEN_FILL = 7 };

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

// --- The menu bar's items -------------------------------------------------

struct Bar {
    int16_t x, y, x2, y2, item_width;
    const char* const* labels;
    Look look;
};

void draw_bar_item(const Bar& b, int16_t i, bool highlighted) {
    int16_t x1 = (int16_t)(b.x + 5 + i * b.item_width);
    int16_t x2 = (int16_t)(x1 + b.item_width - 1);
    if (highlighted)
        draw_item(x1, (int16_t)(b.y + 5), x2, (int16_t)(b.y2 - 5), b.look.highlight_text, b.look.highlight_fill, 1,
                  b.labels[i]);
    else
        draw_item(x1, (int16_t)(b.y + 5), x2, (int16_t)(b.y2 - 5), b.look.text, b.look.fill, 0, b.labels[i]);
}

Bar make_bar(int16_t x, int16_t y, int16_t width, int16_t height, int16_t item_width, const char* const* labels,
             Look look) {
    return Bar{x, y, (int16_t)(x + width - 1), (int16_t)(y + height - 1), item_width, labels, look};
}

void draw_bar(const Bar& b, int16_t count, int16_t selected) {
    draw_frame(b.x, b.y, (int16_t)(b.x2 - b.x + 1), (int16_t)(b.y2 - b.y + 1), b.look.fill);
    for (int16_t i = 0; i < count; i++) draw_bar_item(b, i, i == selected);
}

// --- The list's items -----------------------------------------------------

struct List {
    int16_t x, y, x2, y2, item_height;
    const char* const* labels;
    Look look;
};

void draw_list_item(const List& l, int16_t i, bool highlighted) {
    int16_t y1 = (int16_t)(l.y + 5 + i * l.item_height);
    int16_t y2 = (int16_t)(y1 + l.item_height - 1);
    if (highlighted)
        draw_item((int16_t)(l.x + 5), y1, (int16_t)(l.x2 - 5), y2, l.look.highlight_text, l.look.highlight_fill, 1,
                  l.labels[i]);
    else
        draw_item((int16_t)(l.x + 5), y1, (int16_t)(l.x2 - 5), y2, l.look.text, l.look.fill, 0, l.labels[i]);
}

// --- The column's buttons -------------------------------------------------

struct Column {
    const int16_t* xs;
    const int16_t* ys;
    const char* const* labels;
    int16_t width, height;
    Look look;
};

void draw_column_button(const Column& c, int16_t i, bool pressed) {
    if (pressed)
        draw_button(c.xs[i], c.ys[i], c.width, c.height, 1, c.look.highlight_text, c.look.highlight_fill, c.labels[i]);
    else
        draw_button(c.xs[i], c.ys[i], c.width, c.height, 0, c.look.text, c.look.fill, c.labels[i]);
}

// The highlight moves from item `from` to item `to` of a widget: the
// cursor is hidden while the two are redrawn.
template <typename Widget, typename Draw>
void move_highlight(const Widget& w, int16_t from, int16_t to, Draw draw) {
    show_mouse_cursor(0);
    draw(w, from, false);
    draw(w, to, true);
    show_mouse_cursor(1);
}

// The highlight one item back (step -1) or on (step 1), never past either
// end: the new current index.
template <typename Widget, typename Draw>
int16_t step_highlight(const Widget& w, int16_t current, int16_t step, int16_t count, Draw draw) {
    int16_t next = (int16_t)(current + step);
    if (next < 0 || next >= count) return current;
    move_highlight(w, current, next, draw);
    return next;
}

// Every return of a selection widget hides the cursor first.
int16_t done(int16_t result) {
    show_mouse_cursor(0);
    return result;
}

}  // namespace

void reset_widgets() {
    bevel_light = 15;
    bevel_shadow = 8;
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

// --- Screen and mouse -------------------------------------------------------

void enter_graphics_screen() {
    gfx::set_video_mode(gfx::MODE_640x480x16);
    gfx::set_colour(SCREEN_FILL);
    gfx::rectangle(gfx::FILL, 0, 0, gfx::SCREEN_WIDTH - 1, gfx::SCREEN_HEIGHT - 1);
}

void leave_graphics_screen() {
    gfx::unregister_fonts();
    gfx::set_video_mode(gfx::MODE_STARTUP);
}

int16_t reset_mouse() {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = MOUSE_SOFTWARE_RESET;
    pc::intcall(MOUSE_INT, &r, &r);
    mouse_present = r.ax == MOUSE_DRIVER_PRESENT ? 1 : 0;
    return mouse_present;
}

void show_mouse_cursor(int16_t show) {
    if (!mouse_present) return;
    pc::Regs r;
    pc::initregs(&r);
    r.ax = show ? MOUSE_SHOW : MOUSE_HIDE;
    pc::intcall(MOUSE_INT, &r, &r);
}

void read_mouse_press(int16_t* buttons, int16_t* x, int16_t* y) {
    *buttons = 0;
    if (!mouse_present) return;
    pc::Regs r;
    pc::initregs(&r);
    r.ax = MOUSE_PRESS_INFO;
    r.bx = 0;  // the left button's press information
    pc::intcall(MOUSE_INT, &r, &r);
    *buttons = (int16_t)r.ax;
    *x = (int16_t)r.cx;
    *y = (int16_t)r.dx;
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
    Column c{xs, ys, labels, width, height, Look{text_colour, fill, pressed_text_colour, pressed_fill}};
    for (int16_t i = 0; i < count; i++) draw_column_button(c, i, i == pressed);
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
                current = step_highlight(b, current, -1, count, draw_bar_item);
                break;
            case KEY_RIGHT:
                current = step_highlight(b, current, 1, count, draw_bar_item);
                break;
            default:
                break;
            }
            continue;
        }
        int16_t buttons, px = 0, py = 0;
        read_mouse_press(&buttons, &px, &py);
        if (!(buttons & BUTTON_LEFT)) continue;
        if (!inside(px, py, (int16_t)(x + 5), (int16_t)(y + 5), (int16_t)(b.x2 - 5), (int16_t)(b.y2 - 5))) continue;
        int16_t i = (int16_t)((px - (x + 5)) / item_width);
        if (i >= count) continue;
        if (i != current) move_highlight(b, current, i, draw_bar_item);
        return done(i);
    }
}

int16_t select_in_list(int16_t count, int16_t current, int16_t x, int16_t y, int16_t width, int16_t height,
                       const char* const* labels, int16_t text_colour, int16_t fill, int16_t highlight_text_colour,
                       int16_t highlight_fill) {
    List l{x, y, (int16_t)(x + width - 1), (int16_t)(y + height - 1), (int16_t)((height - 10) / count), labels,
           Look{text_colour, fill, highlight_text_colour, highlight_fill}};
    draw_frame(x, y, width, height, fill);
    for (int16_t i = 0; i < count; i++) draw_list_item(l, i, i == current);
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
                current = step_highlight(l, current, -1, count, draw_list_item);
                break;
            case KEY_DOWN:
                current = step_highlight(l, current, 1, count, draw_list_item);
                break;
            default:
                break;
            }
            continue;
        }
        int16_t buttons, px = 0, py = 0;
        read_mouse_press(&buttons, &px, &py);
        if (buttons & BUTTON_RIGHT) return done(PICK_CANCEL);
        if (!(buttons & BUTTON_LEFT)) continue;
        if (!inside(px, py, (int16_t)(x + 5), (int16_t)(y + 5), (int16_t)(l.x2 - 5), (int16_t)(l.y2 - 5))) continue;
        // Below the last item when height - 10 is not a multiple of count.
        int16_t i = (int16_t)((py - (y + 5)) / l.item_height);
        if (i >= count) continue;
        if (i != current) move_highlight(l, current, i, draw_list_item);
        return done(i);
    }
}

int16_t select_in_column(int16_t count, int16_t current, const int16_t* xs, const int16_t* ys,
                         const char* const* labels, int16_t width, int16_t height, int16_t text_colour, int16_t fill,
                         int16_t highlight_text_colour, int16_t highlight_fill) {
    Column c{xs, ys, labels, width, height, Look{text_colour, fill, highlight_text_colour, highlight_fill}};
    for (int16_t i = 0; i < count; i++) draw_column_button(c, i, i == current);
    show_mouse_cursor(1);
    int16_t grid = app.memory_class == MEMORY_1MB ? GRID_BUTTONS_1MB : GRID_BUTTONS;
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
                current = step_highlight(c, current, -1, count, draw_column_button);
                break;
            case KEY_DOWN:
                current = step_highlight(c, current, 1, count, draw_column_button);
                break;
            default:
                break;
            }
            continue;
        }
        int16_t buttons, px = 0, py = 0;
        read_mouse_press(&buttons, &px, &py);
        if (buttons & BUTTON_RIGHT) return done(PICK_CANCEL);
        if (!(buttons & BUTTON_LEFT)) continue;
        for (int16_t j = 0; j < count; j++) {
            if (!inside(px, py, xs[j], ys[j], (int16_t)(xs[j] + width - 1), (int16_t)(ys[j] + height - 1))) continue;
            if (j != current) move_highlight(c, current, j, draw_column_button);
            return done(j);
        }
        for (int16_t k = 0; k < grid; k++) {
            const GridButton& g = rate_button_grid[k];
            if (!inside(px, py, g.x, g.y, (int16_t)(g.x + width - 1), (int16_t)(g.y + height - 1))) continue;
            show_mouse_cursor(0);
            draw_column_button(c, current, false);
            return (int16_t)(GRID_CODE + 0x100 * g.column + g.row);
        }
    }
}

}  // namespace hztune
