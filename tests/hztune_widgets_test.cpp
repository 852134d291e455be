// HZTUNE's widgets called directly on the simulated Q7 board in 640x480x16:
// the pixels of buttons, items and frames, the keys and mouse hits of the
// menu bar, the list and the rate column, and the mouse cursor around them.
//
// Pixel positions are worked out here from the widgets' geometry (corners
// inclusive, bevels two pixels wide on buttons and one on items), not taken
// from the program's constants.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "hztune/app/state.h"
#include "hztune/app/widgets.h"
#include "hztune/hw/card.h"
#include "hztune/hw/mouse.h"
#include "hztune/hw/pictures.h"
#include "hztune/hw/rates.h"
#include "tests/hztune_fixture.h"

namespace {

using namespace hzt;

using hztune::app;

const char* const LABELS[] = {"A", "B", "C", "D", "E"};

enum { LIGHT = 15, SHADOW = 8, GREY = 7, BACKGROUND = 2 };

struct Px {
    int x, y, colour;
};

class WidgetTest : public HztuneScreenTest {
protected:
    // `body` in the graphics screen of a fresh process: the screen filled
    // with colour 2 so that whatever a widget leaves alone shows, the mouse
    // reset, the memory class set.
    void graphics(std::vector<MenuStep> steps, std::function<void()> body, int16_t memory_class = 512) {
        native_steps(std::move(steps), [&] {
            hztune::reset_app_state();
            hztune::reset_widgets();
            hztune::reset_rate_state();
            app.memory_class = memory_class;
            load_fonts();
            hztune::enter_graphics_screen();
            gfx::set_colour(BACKGROUND);
            gfx::rectangle(gfx::FILL, 0, 0, 639, 479);
            hztune::reset_mouse();
            body();
        });
    }
    void expect_pixels(const std::vector<Px>& want, const char* what = "") {
        for (const Px& p : want) EXPECT_EQ(pixel(p.x, p.y), p.colour) << what << " at " << p.x << "," << p.y;
    }
    std::vector<TracedText> texts() { return texts_since_last_shot(); }
};

// --- Drawing ----------------------------------------------------------------

TEST_F(WidgetTest, EnteringFillsTheScreenInGreyAndLeavingGoesBackToTheStartUpMode) {
    native([&] {
        hztune::reset_widgets();
        hztune::enter_graphics_screen();
    });
    EXPECT_EQ(q7().mode().number, 0x12);
    std::vector<uint8_t> all = q7().picture();
    EXPECT_EQ(all.size(), 640u * 480);
    EXPECT_EQ(std::count(all.begin(), all.end(), GREY), (long)all.size());
    native([&] { hztune::leave_graphics_screen(); });
    EXPECT_TRUE(text_mode_set());
}

TEST_F(WidgetTest, ButtonBevelsRaisedAndPressed) {
    // A 48 x 24 button at (100, 100): x2 = 147, y2 = 123.  The upper left
    // bevel is rows y, y+1 and columns x, x+1; the lower right bevel, drawn
    // second, takes rows y2-1, y2 and columns x2-1, x2 to their ends.
    struct {
        int16_t state;
        int upper_left, lower_right;
    } rows[] = {{0, LIGHT, SHADOW}, {1, SHADOW, LIGHT}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        graphics({}, [&] { hztune::draw_button(100, 100, 48, 24, row.state, 14, 1, "60 Hz"); });
        int ul = row.upper_left, lr = row.lower_right;
        expect_pixels({
            {100, 100, ul}, {101, 101, ul}, {145, 100, ul}, {145, 101, ul}, {100, 121, ul}, {101, 121, ul},
            {147, 100, lr}, {146, 100, lr}, {146, 101, lr}, {100, 123, lr}, {100, 122, lr}, {101, 122, lr},
            {147, 123, lr}, {146, 122, lr}, {147, 110, lr}, {120, 123, lr},
            {102, 102, 1}, {145, 121, 1}, {120, 102, 1},   // the fill inside
            {99, 100, BACKGROUND}, {148, 123, BACKGROUND}, {120, 124, BACKGROUND}, {120, 99, BACKGROUND},
        });
        EXPECT_EQ(texts(), (std::vector<TracedText>{{104, 104, 14, 15, "60 Hz"}}));
    }
}

TEST_F(WidgetTest, AButtonStateOtherThanRaisedOrPressedDrawsNothing) {
    for (int16_t state : {2, -1, 255}) {
        SCOPED_TRACE(state);
        graphics({}, [&] { hztune::draw_button(100, 100, 48, 24, state, 14, 1, "60 Hz"); });
        std::vector<uint8_t> all = q7().picture();
        EXPECT_EQ(std::count(all.begin(), all.end(), BACKGROUND), (long)all.size());
        EXPECT_TRUE(texts().empty());
    }
}

TEST_F(WidgetTest, ItemsFlatAndSunken) {
    // (200, 200)-(299, 219): sunken gives shadow on the top row and left
    // column, light on the right column and bottom row (drawn second, so
    // the top right and bottom left corners are light).
    struct {
        int16_t sunken;
        std::vector<Px> want;
    } rows[] = {
        {1, {{200, 200, SHADOW}, {250, 200, SHADOW}, {298, 200, SHADOW}, {200, 210, SHADOW}, {200, 218, SHADOW},
             {299, 200, LIGHT}, {299, 210, LIGHT}, {299, 219, LIGHT}, {250, 219, LIGHT}, {200, 219, LIGHT},
             {201, 201, 5}, {298, 218, 5}}},
        {0, {{200, 200, 5}, {299, 200, 5}, {299, 219, 5}, {200, 219, 5}, {290, 210, 5}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.sunken);
        graphics({}, [&] { hztune::draw_item(200, 200, 299, 219, 14, 5, row.sunken, "Custom "); });
        expect_pixels(row.want);
        expect_pixels({{199, 200, BACKGROUND}, {300, 219, BACKGROUND}, {250, 220, BACKGROUND}});
        EXPECT_EQ(texts(), (std::vector<TracedText>{{202, 202, 14, 15, "Custom "}}));
    }
}

TEST_F(WidgetTest, MenuBarFrameAndItems) {
    // Frame (20, 300) 400 x 30: x2 = 419, y2 = 329.  Three items of 100
    // from x 25, rows 305..324; the second highlighted.
    graphics({}, [&] { hztune::draw_menu_bar(3, 1, 20, 300, 400, 30, 100, LABELS, 0, GREY, 14, 5); });
    expect_pixels({
        {21, 301, LIGHT}, {418, 301, LIGHT}, {21, 328, LIGHT}, {418, 328, LIGHT}, {200, 301, LIGHT},
        {20, 300, SHADOW}, {419, 329, SHADOW}, {20, 315, SHADOW}, {22, 302, SHADOW}, {417, 327, SHADOW},
        {23, 303, GREY}, {416, 326, GREY}, {200, 303, GREY},
        // Inside the frame only the items are drawn.
        {24, 304, BACKGROUND}, {24, 315, BACKGROUND}, {200, 304, BACKGROUND}, {200, 325, BACKGROUND},
        {325, 310, BACKGROUND}, {415, 325, BACKGROUND},
        // Item 0 flat, item 1 sunken in the highlight fill, item 2 flat.
        {25, 305, GREY}, {124, 324, GREY}, {125, 305, SHADOW}, {125, 324, LIGHT}, {224, 305, LIGHT},
        {224, 324, LIGHT}, {126, 306, 5}, {223, 323, 5}, {225, 305, GREY}, {324, 324, GREY},
    });
    EXPECT_EQ(texts(), (std::vector<TracedText>{
                           {27, 307, 0, 15, "A"}, {127, 307, 14, 15, "B"}, {227, 307, 0, 15, "C"}}));
}

TEST_F(WidgetTest, ListFrameAndItems) {
    // Frame (400, 100) 80 x 66: x2 = 479, y2 = 165; items (66 - 10) / 3 =
    // 18 high from y 105, x 405..474.  The last ends at 158, so rows 159
    // and 160 inside the frame stay as they were.
    int16_t got = 0;
    graphics({{ESC}}, [&] { got = hztune::select_in_list(3, 2, 400, 100, 80, 66, LABELS, 0, GREY, 14, 5); });
    EXPECT_EQ(got, -1);
    const Shot& drawn = shot(0);
    auto at = [&](int x, int y) { return drawn.pixel(x, y); };
    for (const Px& p : std::vector<Px>{
             {401, 101, LIGHT}, {478, 164, LIGHT}, {400, 100, SHADOW}, {479, 165, SHADOW}, {402, 102, SHADOW},
             {477, 163, SHADOW}, {403, 103, GREY}, {476, 162, GREY}, {404, 104, BACKGROUND},
             {405, 105, GREY}, {474, 122, GREY}, {405, 123, GREY}, {474, 140, GREY},
             {405, 141, SHADOW}, {474, 141, LIGHT}, {405, 158, LIGHT}, {406, 142, 5}, {473, 157, 5},
             {405, 159, BACKGROUND}, {474, 160, BACKGROUND}, {475, 130, BACKGROUND}}) {
        EXPECT_EQ(at(p.x, p.y), p.colour) << p.x << "," << p.y;
    }
    EXPECT_EQ(drawn.texts, (std::vector<TracedText>{
                               {407, 107, 0, 15, "A"}, {407, 125, 0, 15, "B"}, {407, 143, 14, 15, "C"}}));
}

TEST_F(WidgetTest, ButtonColumnShowsThePressedIndex) {
    const int16_t xs[] = {50, 50, 50, 50}, ys[] = {100, 140, 180, 220};
    graphics({}, [&] { hztune::draw_button_column(4, 2, xs, ys, LABELS, 48, 24, 15, GREY, 14, 1); });
    for (int i = 0; i < 4; i++) {
        bool pressed = i == 2;
        SCOPED_TRACE(i);
        expect_pixels({{50, ys[i], pressed ? SHADOW : LIGHT}, {97, ys[i] + 23, pressed ? LIGHT : SHADOW},
                       {52, ys[i] + 2, pressed ? 1 : GREY}});
    }
    EXPECT_EQ(texts(), (std::vector<TracedText>{{54, 104, 15, 15, "A"}, {54, 144, 15, 15, "B"},
                                                {54, 184, 14, 15, "C"}, {54, 224, 15, 15, "D"}}));
}

TEST_F(WidgetTest, BevelColoursComeFromTheirGlobals) {
    graphics({}, [&] {
        hztune::bevel_light = 11;
        hztune::bevel_shadow = 3;
        hztune::draw_button(100, 100, 48, 24, 0, 14, 1, "x");
    });
    expect_pixels({{100, 100, 11}, {147, 123, 3}});
}

// --- Keys -------------------------------------------------------------------

enum Widget { BAR, LIST, COLUMN };

// Each widget with 3 items, the current one given; the final highlight is
// read back from the screen.
struct Picked {
    int16_t result;
    int highlighted;  // -1: none
};

class WidgetKeysTest : public WidgetTest {
protected:
    const int16_t xs[3] = {300, 300, 300};
    const int16_t ys[3] = {100, 140, 180};

    Picked pick(Widget w, int16_t current, std::vector<MenuStep> steps, int16_t memory_class = 512) {
        Picked p{0, -1};
        graphics(std::move(steps), [&] {
            switch (w) {
            case BAR: p.result = hztune::select_in_menu_bar(3, current, 20, 300, 400, 30, 100, LABELS, 0, GREY, 14, 5);
                break;
            case LIST: p.result = hztune::select_in_list(3, current, 20, 100, 80, 66, LABELS, 0, GREY, 14, 5); break;
            case COLUMN:
                p.result = hztune::select_in_column(3, current, xs, ys, LABELS, 48, 24, 15, GREY, 14, 5);
                break;
            }
        }, memory_class);
        for (int i = 0; i < 3; i++) {
            // The top left pixel of item i: shadow when it is the highlighted
            // (sunken or pressed) one.
            int x = w == BAR ? 25 + 100 * i : w == LIST ? 25 : xs[i];
            int y = w == BAR ? 305 : w == LIST ? 105 + 18 * i : ys[i];
            if (pixel(x, y) == SHADOW) {
                EXPECT_EQ(p.highlighted, -1) << "two highlighted items";
                p.highlighted = i;
            }
        }
        return p;
    }
};

TEST_F(WidgetKeysTest, KeysOfEveryWidget) {
    const std::string F1("\0\x3B", 2), HOME("\0\x47", 2);
    struct {
        const char* what;
        Widget widget;
        int16_t current;
        std::string keys;
        int16_t result;
        int highlighted;
    } rows[] = {
        {"bar: Enter", BAR, 1, ENTER, 1, 1},
        {"bar: Down opens like Enter", BAR, 2, DOWN, 2, 2},
        {"bar: Esc", BAR, 1, ESC, -1, 1},
        {"bar: Up", BAR, 1, UP, -2, 1},
        {"bar: Left on the first item", BAR, 0, LEFT + ENTER, 0, 0},
        {"bar: Left", BAR, 2, LEFT + ENTER, 1, 1},
        {"bar: Right twice", BAR, 0, RIGHT + RIGHT + ENTER, 2, 2},
        {"bar: Right past the last item", BAR, 1, RIGHT + RIGHT + RIGHT + ENTER, 2, 2},
        {"bar: other keys ignored", BAR, 1, "a" + F1 + HOME + "\t " + ENTER, 1, 1},
        {"list: Enter", LIST, 1, ENTER, 1, 1},
        {"list: Esc", LIST, 2, ESC, -1, 2},
        {"list: Left", LIST, 1, LEFT, -3, 1},
        {"list: Right", LIST, 1, RIGHT, -2, 1},
        {"list: Up on the first item", LIST, 0, UP + ENTER, 0, 0},
        {"list: Down on the last item", LIST, 2, DOWN + ENTER, 2, 2},
        {"list: Down then Up", LIST, 0, DOWN + DOWN + UP + ENTER, 1, 1},
        {"list: Down past the end", LIST, 0, DOWN + DOWN + DOWN + DOWN + ENTER, 2, 2},
        {"list: other keys ignored", LIST, 0, "x" + F1 + "\r", 0, 0},
        {"column: Enter", COLUMN, 2, ENTER, 2, 2},
        {"column: Esc", COLUMN, 0, ESC, -1, 0},
        {"column: Left", COLUMN, 1, LEFT, -3, 1},
        {"column: Right", COLUMN, 1, RIGHT, -2, 1},
        {"column: Up on the first button", COLUMN, 0, UP + ENTER, 0, 0},
        {"column: Up", COLUMN, 2, UP + UP + ENTER, 0, 0},
        {"column: Down past the end", COLUMN, 0, DOWN + DOWN + DOWN + ENTER, 2, 2},
        {"column: other keys ignored", COLUMN, 1, HOME + "q" + ENTER, 1, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Picked p = pick(row.widget, row.current, {{row.keys}});
        EXPECT_EQ(p.result, row.result);
        EXPECT_EQ(p.highlighted, row.highlighted);
        EXPECT_FALSE(cursor_shown_now());
    }
}

// While a widget waits, a highlight move redraws the two items concerned
// and nothing else: the old one in the normal look, the new one
// highlighted.
TEST_F(WidgetKeysTest, AHighlightMoveRedrawsOnlyTheTwoItems) {
    struct {
        Widget widget;
        std::string key;
        std::vector<TracedText> redrawn;
        // The rectangle outside which no pixel may change.
        int x1, y1, x2, y2;
    } rows[] = {
        {BAR, RIGHT, {{27, 307, 0, 15, "A"}, {127, 307, 14, 15, "B"}}, 25, 305, 224, 324},
        {LIST, DOWN, {{27, 107, 0, 15, "A"}, {27, 125, 14, 15, "B"}}, 25, 105, 94, 140},
        {COLUMN, DOWN, {{304, 104, 15, 15, "A"}, {304, 144, 14, 15, "B"}}, 300, 100, 347, 163},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.widget);
        Picked p = pick(row.widget, 0, {{row.key}, {ENTER}});
        EXPECT_EQ(p.result, 1);
        ASSERT_EQ(shots.size(), 2u);
        EXPECT_EQ(shots[1].texts, row.redrawn);
        int outside = 0;
        for (int y = 0; y < 480; y++)
            for (int x = 0; x < 640; x++) {
                bool in = x >= row.x1 && x <= row.x2 && y >= row.y1 && y <= row.y2;
                if (!in && shots[0].pixel(x, y) != shots[1].pixel(x, y)) outside++;
            }
        EXPECT_EQ(outside, 0);
        EXPECT_NE(shots[0].picture, shots[1].picture);
    }
}

// --- Mouse ------------------------------------------------------------------

TEST_F(WidgetKeysTest, MouseHitsOfEveryWidget) {
    using sim::MOUSE_RIGHT;
    struct {
        const char* what;
        Widget widget;
        int16_t current;
        std::vector<MenuStep> steps;
        int16_t result;
        int highlighted;
    } rows[] = {
        {"bar: click on another item", BAR, 0, {{"", click(230, 310)}}, 2, 2},
        {"bar: click on the item's last column", BAR, 0, {{"", click(124, 324)}}, 0, 0},
        {"bar: click on the next item's first column", BAR, 0, {{"", click(125, 305)}}, 1, 1},
        {"bar: the right button does nothing", BAR, 1, {{"", click(230, 310, MOUSE_RIGHT)}, {ESC}}, -1, 1},
        {"bar: a click right of the last item", BAR, 1, {{"", click(330, 310)}, {ESC}}, -1, 1},
        {"bar: a click on the frame", BAR, 1, {{"", click(130, 303)}, {ESC}}, -1, 1},
        {"bar: a click below the frame", BAR, 1, {{"", click(130, 331)}, {ESC}}, -1, 1},
        {"list: click on an item", LIST, 0, {{"", click(60, 150)}}, 2, 2},
        {"list: the right button cancels", LIST, 1, {{"", click(60, 150, MOUSE_RIGHT)}}, -1, 1},
        {"list: a click below the last item", LIST, 1, {{"", click(60, 159)}, {ESC}}, -1, 1},
        {"list: a click left of the items", LIST, 1, {{"", click(24, 120)}, {ESC}}, -1, 1},
        {"column: click on a button", COLUMN, 0, {{"", click(347, 203)}}, 2, 2},
        {"column: the right button cancels", COLUMN, 1, {{"", click(320, 150, MOUSE_RIGHT)}}, -1, 1},
        {"column: a click between buttons", COLUMN, 1, {{"", click(320, 164)}, {ESC}}, -1, 1},
        // The rate grid: the third button of the 800x600 column at
        // (260, 255), the fourth of 1280x1024 at (425, 295).
        {"column: a rate button of the grid", COLUMN, 1, {{"", click(260, 255)}}, 0x3102, -1},
        {"column: its far corner", COLUMN, 1, {{"", click(307, 278)}}, 0x3102, -1},
        {"column: the last grid button", COLUMN, 1, {{"", click(472, 318)}}, 0x3303, -1},
        {"column: the first grid button", COLUMN, 1, {{"", click(175, 175)}}, 0x3000, -1},
        {"column: just past a grid button", COLUMN, 1, {{"", click(308, 255)}, {ESC}}, -1, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Picked p = pick(row.widget, row.current, row.steps);
        EXPECT_EQ(p.result, row.result);
        EXPECT_EQ(p.highlighted, row.highlighted);
        EXPECT_EQ(steps_taken(), row.steps.size());
    }
}

// A grid press leaves the column's current button raised in the normal
// colours.
TEST_F(WidgetKeysTest, AGridPressRaisesTheCurrentButton) {
    Picked p = pick(COLUMN, 1, {{"", click(340, 215)}});
    EXPECT_EQ(p.result, 0x3201);
    expect_pixels({{300, 140, LIGHT}, {347, 163, SHADOW}, {302, 142, GREY}});
    EXPECT_EQ(texts_since_last_shot(), (std::vector<TracedText>{{304, 144, 15, 15, "B"}}));
}

// The grid codes that the column returns and the custom screen takes
// apart: 3000h + 100h x column + row, and nothing else reads as one.
TEST(GridCodeTest, EveryGridButtonEncodesAndDecodesToItsColumnAndRow) {
    for (const hztune::GridButton& g : hztune::rate_button_grid) {
        int16_t code = hztune::grid_code(g.column, g.row);
        EXPECT_EQ(code, 0x3000 + 0x100 * g.column + g.row);
        int16_t column = -9, row = -9;
        EXPECT_TRUE(hztune::decode_grid_code(code, &column, &row));
        EXPECT_EQ(column, g.column);
        EXPECT_EQ(row, g.row);
    }
    for (int16_t other : {0, 1, 3, -1, -2, -3, 0x2FFF, 0x4000, 0x7000}) {
        SCOPED_TRACE(other);
        int16_t column = -9, row = -9;
        EXPECT_FALSE(hztune::decode_grid_code(other, &column, &row));
        EXPECT_EQ(column, -9);  // left as they were
        EXPECT_EQ(row, -9);
    }
}

// With 1 MB the grid has 12 buttons: the 1280x1024 column's rows 1-3 are
// not there.
TEST_F(WidgetKeysTest, OneMegabyteLeavesOutGridButtons12To14) {
    struct {
        int x, y;
        int16_t with_more, with_1mb;
    } rows[] = {
        {425, 175, 0x3300, 0x3300}, {430, 220, 0x3301, -1}, {440, 260, 0x3302, -1}, {472, 318, 0x3303, -1},
        {340, 295, 0x3203, 0x3203},
    };
    for (const auto& row : rows) {
        for (int16_t mc : {512, 256}) {
            SCOPED_TRACE(std::to_string(row.x) + "," + std::to_string(row.y) + " memory class " + std::to_string(mc));
            Picked p = pick(COLUMN, 0, {{"", click(row.x, row.y)}, {ESC}}, mc);
            EXPECT_EQ(p.result, mc == 256 ? row.with_1mb : row.with_more);
        }
    }
}

// A click on the item already highlighted returns it and redraws nothing.
TEST_F(WidgetKeysTest, AClickOnTheCurrentItemRedrawsNothing) {
    struct {
        Widget widget;
        int x, y;
    } rows[] = {{BAR, 150, 315}, {LIST, 50, 130}, {COLUMN, 320, 150}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.widget);
        Picked p = pick(row.widget, 1, {{"", click(row.x, row.y)}});
        EXPECT_EQ(p.result, 1);
        ASSERT_EQ(shots.size(), 1u);
        EXPECT_TRUE(texts_since_last_shot().empty());
        EXPECT_EQ(q7().picture(), shots[0].picture);
    }
}

// --- Without a mouse --------------------------------------------------------

TEST_F(WidgetKeysTest, WithoutAMouseDriverTheKeysAloneWorkAndNoCursorIsShown) {
    board(false, false);
    int16_t present = -1;
    const int16_t xs[] = {300, 300, 300}, ys[] = {100, 140, 180};
    int16_t bar = 0, list = 0, column = 0;
    native_steps({{RIGHT + ENTER}, {DOWN + DOWN + ENTER}, {DOWN + ENTER}}, [&] {
        hztune::reset_widgets();
        hztune::reset_app_state();
        app.memory_class = 512;
        load_fonts();
        hztune::enter_graphics_screen();
        present = hztune::reset_mouse();
        bar = hztune::select_in_menu_bar(3, 0, 20, 300, 400, 30, 100, LABELS, 0, GREY, 14, 5);
        list = hztune::select_in_list(3, 0, 20, 100, 80, 64, LABELS, 0, GREY, 14, 5);
        column = hztune::select_in_column(3, 0, xs, ys, LABELS, 48, 24, 15, GREY, 14, 5);
    });
    EXPECT_EQ(present, 0);
    EXPECT_EQ(bar, 1);
    EXPECT_EQ(list, 2);
    EXPECT_EQ(column, 1);
    EXPECT_EQ(mouse_calls(), 1);  // the reset, and nothing after it
}

TEST_F(WidgetTest, MouseResetAndPressInformation) {
    struct {
        bool driver;
        int16_t present;
    } rows[] = {{true, 1}, {false, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.driver);
        board(false, row.driver);
        if (row.driver) machine().mouse()->script({sim::move_to(33, 44, sim::MOUSE_LEFT), sim::hold(3, 1)});
        int16_t present = -1, b1 = -1, x1 = 7, y1 = 9, b2 = -1, x2 = 7, y2 = 9;
        native([&] {
            hztune::reset_widgets();
            hztune::enter_graphics_screen();
            present = hztune::reset_mouse();
            hztune::read_mouse_press(&b1, &x1, &y1);
            hztune::read_mouse_press(&b2, &x2, &y2);
        });
        EXPECT_EQ(present, row.present);
        EXPECT_EQ(hztune::mouse_present, row.present);
        if (row.driver) {
            EXPECT_EQ(b1, 1);
            EXPECT_EQ(x1, 33);
            EXPECT_EQ(y1, 44);
            EXPECT_EQ(b2, 3);  // both held; the left press is still the one at (33, 44)
            EXPECT_EQ(x2, 33);
            EXPECT_EQ(y2, 44);
        } else {
            EXPECT_EQ(b1, 0);
            EXPECT_EQ(x1, 7);  // left as they were
            EXPECT_EQ(y1, 9);
        }
    }
}

// --- The cursor watch itself ------------------------------------------------

// The watch that every test here ends with sees a drawing under the
// cursor and a show that leaves it hidden.
TEST_F(WidgetTest, TheCursorWatchSeesDrawingUnderTheCursor) {
    graphics({}, [&] {
        hztune::show_mouse_cursor(1);
        hztune::draw_item(10, 10, 50, 30, 0, 5, 0, "");
        hztune::show_mouse_cursor(0);
        hztune::show_mouse_cursor(0);
        hztune::show_mouse_cursor(1);
    });
    EXPECT_EQ(drawn_under_cursor(), 1);
    EXPECT_GT(machine().mouse()->drawn_while_shown().writes, 0u);
    EXPECT_EQ(shows_left_hidden(), 1);
    EXPECT_EQ(cursor_shows(), 2);
    forget_cursor_findings();
}

}  // namespace
