// HZTUNE's screens, run as the user runs them: HZTUNE /C on the simulated Q7
// board with keys and clicks, the screen taken whenever the program waits.
// The panels' pixels are checked at the places the screen layout gives
// (title bar, menu bar, status panel, custom panel and its rate grid, the
// pull-down lists), the texts through the graphics layer's text trace, and
// what each screen leaves in the controller and the application state.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hztune/app/menu.h"
#include "hztune/app/screens.h"
#include "hztune/app/state.h"
#include "hztune/app/widgets.h"
#include "hztune/hw/ddc_page.h"
#include "hztune/hw/mouse.h"
#include "hztune/hw/rates.h"
#include "sim/hardware/monitor.h"
#include "tests/edid_fixtures.h"
#include "tests/hztune_fixture.h"

namespace {

using namespace hzt;

using hztune::app;

enum { LIGHT = 15, SHADOW = 8, GREY = 7 };

// The installed profile's texts and the settings given.
std::string cfg(const std::string& settings, const std::string& show = "Show=1\r\n") {
    return "[Title]\r\nText=Q7 Refresh Rates\r\n[Copyright]\r\nText=(C) Q7 Display\r\n" + show +
           "[Version]\r\nNumber=1.00\r\n" + settings + "[Init]\r\nIsInit=1\r\n";
}

// The main menu's keys from the first item.
const std::string OPEN_MONITOR = ENTER, OPEN_CUSTOM = RIGHT + ENTER, OPEN_TEST = RIGHT + RIGHT + ENTER;

// The rate buttons of the custom panel: column x and row y.
const int GRID_X[4] = {175, 260, 340, 425};
const int GRID_Y[4] = {175, 215, 255, 295};
const int BUTTONS[4] = {3, 4, 4, 4};

// The custom choices that 48K presets (its rates 75, 72, 60, 45i).
const std::string CHOICES_48K = "[Custom]\r\n640x480=2\r\n800x600=2\r\n1024x768=1\r\n1280x1024=0\r\n";

class ScreensTest : public HztuneScreenTest {
protected:
    // The highlighted item of the main menu bar in a shot (its top left
    // pixel in the shadow colour: sunken), and its fill.
    static int bar_highlight(const Shot& s, int* fill = nullptr) {
        int found = -1;
        for (int i = 0; i < 5; i++)
            if (s.pixel(10 + 100 * i, 60) == SHADOW) {
                EXPECT_EQ(found, -1) << "two highlighted menu items";
                found = i;
                if (fill) *fill = s.pixel(11 + 100 * i, 61);
            }
        return found;
    }
    // A rate button's look: pressed (its top left in the shadow colour) and
    // its fill; -1 when it is not there (the work area's grey throughout).
    struct Button {
        bool pressed;
        int fill;
    };
    static Button button(const Shot& s, int column, int row) {
        int x = GRID_X[column], y = GRID_Y[row];
        return Button{s.pixel(x, y) == SHADOW, s.pixel(x + 2, y + 2)};
    }
    // The column being edited: the one with a pressed button in magenta.
    static int current_column(const Shot& s, int* row = nullptr) {
        int found = -1;
        for (int c = 0; c < 4; c++)
            for (int r = 0; r < BUTTONS[c]; r++)
                if (button(s, c, r).pressed && button(s, c, r).fill == 5) {
                    EXPECT_EQ(found, -1) << "two buttons highlighted";
                    found = c;
                    if (row) *row = r;
                }
        return found;
    }
    // The VBE modes set (test pictures) and the refresh rate each got.
    std::vector<std::pair<int, std::string>> vbe_sets() {
        std::vector<std::pair<int, std::string>> out;
        for (const auto& e : machine().events())
            if (e.kind == sim::EventKind::MODE_SET && e.vbe && e.ok) out.push_back({e.mode, e.rate.label()});
        return out;
    }
    void expect_pixels(const Shot& s, const std::vector<std::array<int, 3>>& want, const char* what) {
        for (const auto& p : want) EXPECT_EQ(s.pixel(p[0], p[1]), p[2]) << what << " at " << p[0] << "," << p[1];
    }
    // The status panel's five values in a shot.
    static std::vector<std::string> status_values(const Shot& s) {
        std::vector<std::string> out;
        for (int x : {30, 120, 230, 330, 435})
            for (const auto& t : s.texts)
                if (t.x == x && t.y == 443 && t.colour == 1 && t.height == 15) out.push_back(t.text);
        return out;
    }
};

// --- Title panel ------------------------------------------------------------

TEST_F(ScreensTest, TitlePanelInBothLayouts) {
    const std::string title = "Q7 Refresh Rates";  // 16 characters: centred at (80 - 16) x 4
    struct {
        const char* what;
        std::string show;
        std::string version;
        std::vector<TracedText> drawn;
        bool copyright;
    } rows[] = {
        {"Show 1", "Show=1\r\n", "1.00",
         {{256, 15, 10, 15, title}, {30, 30, 14, 15, "(C) Q7 Display"}, {520, 30, 14, 15, "Version"},
          {584, 30, 14, 15, "1.00"}},
         true},
        {"Show 7", "Show=7\r\n", "2.1",
         {{256, 15, 10, 15, title}, {30, 30, 14, 15, "(C) Q7 Display"}, {528, 30, 14, 15, "Version"},
          {592, 30, 14, 15, "2.1"}},
         true},
        {"Show 0", "Show=0\r\n", "1.00",
         {{30, 18, 10, 26, title}, {520, 25, 14, 15, "Version"}, {584, 25, 14, 15, "1.00"}}, false},
        {"no Show", "", "1.00",
         {{30, 18, 10, 26, title}, {520, 25, 14, 15, "Version"}, {584, 25, 14, 15, "1.00"}}, false},
        {"no version", "Show=0\r\n", "",
         {{30, 18, 10, 26, title}, {552, 25, 14, 15, "Version"}}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        profile("[Title]\r\nText=" + title + "\r\n[Copyright]\r\nText=(C) Q7 Display\r\n" + row.show +
                "[Version]\r\nNumber=" + row.version + "\r\n[Init]\r\nIsInit=1\r\n");
        EXPECT_EQ(run_menus({{ESC}}), 0);
        const Shot& s = shot(0);
        for (const auto& t : row.drawn) EXPECT_TRUE(s.drew(t)) << t;
        EXPECT_EQ(s.find("(C) Q7 Display").size(), row.copyright ? 1u : 0u);
        // The title bar: filled red from (5, 5) to (634, 50).
        expect_pixels(s, {{5, 5, 4}, {634, 5, 4}, {5, 50, 4}, {634, 50, 4}, {4, 5, GREY}, {635, 50, GREY},
                          {5, 4, GREY}, {634, 51, GREY}, {320, 4, GREY}, {320, 51, GREY}},
                      "title bar");
    }
}

// --- Main menu bar ------------------------------------------------------------

TEST_F(ScreensTest, MainMenuBarFrameAndItems) {
    profile(cfg("[Monitor]\r\nType=2\r\n"));
    EXPECT_EQ(run_menus({{ESC}}), 0);
    const Shot& s = shot(0);
    // Frame at (5, 55), 630 x 30: light (6, 56)-(633, 83), shadow
    // (5, 55)-(634, 84) and (7, 57)-(632, 82).  Items 100 wide from x 10,
    // rows 60..79; the first highlighted (sunken, magenta).
    expect_pixels(s, {{6, 56, LIGHT}, {633, 83, LIGHT}, {320, 56, LIGHT}, {6, 70, LIGHT}, {5, 55, SHADOW},
                      {634, 84, SHADOW}, {320, 84, SHADOW}, {7, 57, SHADOW}, {632, 82, SHADOW}, {8, 58, GREY},
                      {10, 60, SHADOW}, {109, 60, LIGHT}, {10, 79, LIGHT}, {109, 79, LIGHT}, {11, 61, 5},
                      {108, 78, 5}, {110, 60, GREY}, {209, 79, GREY}, {210, 60, GREY}, {9, 59, GREY}},
                  "menu bar");
    int fill = 0;
    EXPECT_EQ(bar_highlight(s, &fill), 0);
    EXPECT_EQ(fill, 5);
    EXPECT_TRUE(s.drew({12, 62, 14, 15, "Monitor"}));
    EXPECT_TRUE(s.drew({112, 62, 0, 15, "Custom "}));
    EXPECT_TRUE(s.drew({212, 62, 0, 15, "Test   "}));
}

// --- Status panel -------------------------------------------------------------

TEST_F(ScreensTest, StatusPanelShowsTheTypeAndItsRates) {
    struct {
        std::string settings;
        std::vector<std::string> values;
    } rows[] = {
        {"[Monitor]\r\nType=0\r\n", {"VGA", " 60 Hz", " 56 Hz", "43i Hz", "  xxx "}},
        {"[Monitor]\r\nType=4\r\n", {"64K", " 75 Hz", " 75 Hz", " 75 Hz", " 60 Hz"}},
        {"[Monitor]\r\nType=6\r\n[Custom]\r\n640x480=1\r\n800x600=2\r\n1024x768=3\r\n1280x1024=1\r\n",
         {"Custom", " 72 Hz", " 72 Hz", " 75 Hz", " 60 Hz"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.settings);
        profile(cfg(row.settings));
        EXPECT_EQ(run_menus({{ESC}}), 0);
        const Shot& s = shot(0);
        EXPECT_EQ(status_values(s), row.values);
        for (const TracedText& t : std::vector<TracedText>{{30, 412, 6, 15, "Monitor"},
                                                          {120, 412, 6, 15, "640x480"},
                                                          {220, 412, 6, 15, "800x600"},
                                                          {320, 412, 6, 15, "1024x768"},
                                                          {420, 412, 6, 15, "1280x1024"}})
            EXPECT_TRUE(s.drew(t)) << t;
        // The etched frame (9, 399)-(630, 470): shadow outside-left and
        // top, light right and bottom, drawn second; the row divider at
        // 434 (light) / 435 (shadow) and the column divider at 100 / 101.
        expect_pixels(s, {{9, 399, SHADOW}, {9, 420, SHADOW}, {300, 399, SHADOW}, {10, 400, SHADOW},
                          {10, 450, SHADOW}, {300, 400, SHADOW}, {630, 399, LIGHT}, {630, 440, LIGHT},
                          {630, 470, LIGHT}, {300, 470, LIGHT}, {9, 470, LIGHT}, {629, 400, LIGHT},
                          {629, 450, LIGHT}, {300, 469, LIGHT}, {10, 469, LIGHT}, {300, 434, LIGHT},
                          {300, 435, SHADOW}, {10, 434, LIGHT}, {10, 435, SHADOW}, {629, 435, LIGHT}, {628, 435, SHADOW},
                          {100, 420, LIGHT}, {101, 420, SHADOW}, {100, 450, LIGHT}, {101, 434, LIGHT},
                          {8, 420, GREY}, {631, 420, GREY}, {300, 398, GREY}, {300, 471, GREY}, {95, 405, GREY},
                          {105, 405, GREY}},
                      "status panel");
    }
}

// --- Monitor screen -----------------------------------------------------------

TEST_F(ScreensTest, MonitorListPicksEachType) {
    // The BIOS rate of each resolution after the pick ("-": no rate
    // programmed, the BIOS's own) and the custom choices that the type
    // presets.
    struct {
        int type;
        const char* rates[4];
        const char* choices;
    } rows[] = {
        {0, {"60", "56", "43i", "-"}, "640x480=0\r\n800x600=0\r\n1024x768=0\r\n1280x1024=0\r\n"},
        {1, {"72", "60", "43i", "-"}, "640x480=1\r\n800x600=1\r\n1024x768=0\r\n1280x1024=0\r\n"},
        {2, {"75", "72", "60", "45i"}, "640x480=2\r\n800x600=2\r\n1024x768=1\r\n1280x1024=0\r\n"},
        {3, {"75", "75", "70", "45i"}, "640x480=2\r\n800x600=3\r\n1024x768=2\r\n1280x1024=0\r\n"},
        {4, {"75", "75", "75", "60"}, "640x480=2\r\n800x600=3\r\n1024x768=3\r\n1280x1024=1\r\n"},
        {5, {"75", "75", "75", "72"}, "640x480=2\r\n800x600=3\r\n1024x768=3\r\n1280x1024=2\r\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.type);
        board(false);
        profile(cfg("[Monitor]\r\nType=6\r\n[Custom]\r\n640x480=1\r\n800x600=1\r\n1024x768=1\r\n1280x1024=1\r\n"));
        std::string down;
        for (int i = 0; i < row.type; i++) down += DOWN;
        EXPECT_EQ(run_menus({{OPEN_MONITOR}, {down + ENTER}, {ESC}}), 0);
        EXPECT_EQ(steps_taken(), 3u);
        for (int r = 0; r < 4; r++) {
            if (std::string(row.rates[r]) != "-") {
                EXPECT_EQ(bios_rate(r), row.rates[r]) << r;
            }
        }
        EXPECT_NE(saved_profile().find("Type=" + std::to_string(row.type) + "\r\n"), std::string::npos);
        EXPECT_NE(saved_profile().find(row.choices), std::string::npos) << saved_profile();
        // After the pick: the bar back with Monitor highlighted in magenta,
        // the status panel with the new type.
        const Shot& after = shot(2);
        int fill = 0;
        EXPECT_EQ(bar_highlight(after, &fill), 0);
        EXPECT_EQ(fill, 5);
        static const char* names[] = {"VGA", "38K", "48K", "56K", "64K", "79K"};
        ASSERT_FALSE(status_values(after).empty());
        EXPECT_EQ(status_values(after)[0], names[row.type]);
    }
}

TEST_F(ScreensTest, MonitorListFrameItemsAndOpenBar) {
    profile(cfg("[Monitor]\r\nType=3\r\n"));
    EXPECT_EQ(run_menus({{OPEN_MONITOR}, {ESC}, {ESC}}), 0);
    const Shot& s = shot(1);
    // Frame at (10, 85), 60 x 118: x2 = 69, y2 = 202; six items 18 high
    // from (15, 90) to (64, ...); the list opens on "VGA" whatever the type.
    expect_pixels(s, {{11, 86, LIGHT}, {68, 201, LIGHT}, {10, 85, SHADOW}, {69, 202, SHADOW}, {12, 87, SHADOW},
                      {67, 200, SHADOW}, {13, 88, GREY}, {15, 90, SHADOW}, {64, 90, LIGHT}, {15, 107, LIGHT},
                      {16, 91, 5}, {15, 108, GREY}, {64, 197, GREY}, {15, 180, GREY}, {70, 150, GREY},
                      {40, 203, GREY}},
                  "Monitor list");
    const char* names[] = {"VGA", "38K", "48K", "56K", "64K", "79K"};
    for (int i = 0; i < 6; i++)
        EXPECT_TRUE(s.drew({17, 92 + 18 * i, i == 0 ? 14 : 0, 15, names[i]})) << names[i];
    // The bar while the list is open: Monitor in blue.
    int fill = 0;
    EXPECT_EQ(bar_highlight(s, &fill), 0);
    EXPECT_EQ(fill, 1);
}

// Cancelled while the type is Custom: the type stays Custom, the custom
// choices come from Custom's row of choices (all 0).
TEST_F(ScreensTest, MonitorListCancelledWhileCustom) {
    for (const std::string& cancel : {ESC, std::string()}) {
        SCOPED_TRACE(cancel.empty() ? "right button" : "Esc");
        profile(cfg("[Monitor]\r\nType=6\r\n[Custom]\r\n640x480=2\r\n800x600=3\r\n1024x768=3\r\n1280x1024=3\r\n"));
        std::vector<MenuStep> steps = {{OPEN_MONITOR}, {cancel}, {ESC}};
        if (cancel.empty()) steps[1].mouse = click(40, 100, sim::MOUSE_RIGHT);
        EXPECT_EQ(run_menus(steps), 0);
        EXPECT_EQ(status_values(shot(2)),
                  (std::vector<std::string>{"Custom", " 60 Hz", " 56 Hz", "43i Hz", "45i Hz"}));
        EXPECT_EQ(bios_rate(0), "60");
        EXPECT_EQ(bios_rate(1), "56");
        EXPECT_EQ(bios_rate(2), "43i");
        EXPECT_EQ(bios_rate(3), "45i");
        EXPECT_NE(saved_profile().find("Type=6\r\n"), std::string::npos);
        EXPECT_NE(saved_profile().find("640x480=0\r\n800x600=0\r\n1024x768=0\r\n1280x1024=0\r\n"), std::string::npos);
    }
}

TEST_F(ScreensTest, MonitorListByMouse) {
    profile(cfg("[Monitor]\r\nType=0\r\n"));
    // Item 3 ("56K") covers rows 144..161.
    EXPECT_EQ(run_menus({{"", click(50, 70)}, {"", click(30, 150)}, {ESC}}), 0);
    EXPECT_NE(saved_profile().find("Type=3\r\n"), std::string::npos);
    EXPECT_EQ(bios_rate(2), "70");
}

// Left and Right in a pull-down close it and move the bar's highlight
// without opening the next item; not past the first item.
TEST_F(ScreensTest, LeftAndRightInAPullDownMoveTheBar) {
    struct {
        const char* what;
        std::string open, key;
        int highlight;
    } rows[] = {
        {"Monitor, Right", OPEN_MONITOR, RIGHT, 1},
        {"Monitor, Left", OPEN_MONITOR, LEFT, 0},
        {"Test, Right", OPEN_TEST, RIGHT, 3},
        {"Test, Left", OPEN_TEST, LEFT, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        profile(cfg("[Monitor]\r\nType=4\r\n"));
        EXPECT_EQ(run_menus({{row.open}, {row.key}, {ESC}}), 0);
        const Shot& s = shot(2);
        int fill = 0;
        EXPECT_EQ(bar_highlight(s, &fill), row.highlight);
        EXPECT_EQ(fill, 5);
        // Nothing opened: no custom panel, no list frame.
        EXPECT_EQ(s.pixel(149, 129), GREY);
        EXPECT_EQ(s.pixel(210, 85), GREY);
        EXPECT_EQ(s.pixel(10, 85), GREY);
        EXPECT_NE(saved_profile().find("Type=4\r\n"), std::string::npos);
    }
}

// The same on the ends of the bar, whatever its length: Right on the last
// item and Left on the first only close the pull-down.
TEST_F(ScreensTest, PullDownsDoNotMoveTheBarPastItsEnds) {
    struct {
        const char* what;
        void (*screen)();
        int16_t count, selection;
        std::string key;
        int16_t after;
    } rows[] = {
        {"Monitor, Right on the last of 5", hztune::monitor_screen, 5, 4, RIGHT, 4},
        {"Monitor, Right on the last of 4", hztune::monitor_screen, 4, 3, RIGHT, 3},
        {"Monitor, Right before the last", hztune::monitor_screen, 4, 2, RIGHT, 3},
        {"Monitor, Left on the first", hztune::monitor_screen, 5, 0, LEFT, 0},
        {"Test, Right on the last of 5", hztune::test_screen, 5, 4, RIGHT, 4},
        {"Test, Left on the first", hztune::test_screen, 4, 0, LEFT, 0},
        {"Test, Left", hztune::test_screen, 4, 2, LEFT, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        int16_t after = -1;
        native_steps({{row.key}}, [&] {
            hztune::reset_app_state();
            hztune::reset_widgets();
            hztune::reset_rate_state();
            app.memory_class = 512;
            app.menu_count = row.count;
            app.menu_selection = row.selection;
            hztune::enter_graphics_screen();
            hztune::reset_mouse();
            row.screen();
            after = app.menu_selection;
        });
        EXPECT_EQ(after, row.after);
    }
}

// --- Custom screen ------------------------------------------------------------

TEST_F(ScreensTest, CustomPanelAndRateGrid) {
    profile(cfg("[Monitor]\r\nType=6\r\n[Custom]\r\n640x480=1\r\n800x600=2\r\n1024x768=3\r\n1280x1024=0\r\n"));
    EXPECT_EQ(run_menus({{OPEN_CUSTOM}, {ESC}, {ESC}}), 0);
    const Shot& s = shot(1);
    // The etched frame (149, 129)-(498, 336) with the heading's divider at
    // 159 (light) / 160 (shadow).
    expect_pixels(s, {{149, 129, SHADOW}, {149, 200, SHADOW}, {300, 129, SHADOW}, {150, 130, SHADOW},
                      {150, 200, SHADOW}, {300, 130, SHADOW}, {498, 129, LIGHT}, {498, 200, LIGHT},
                      {498, 336, LIGHT}, {300, 336, LIGHT}, {149, 336, LIGHT}, {497, 130, LIGHT},
                      {497, 200, LIGHT}, {300, 335, LIGHT}, {150, 335, LIGHT}, {300, 159, LIGHT},
                      {300, 160, SHADOW}, {150, 159, LIGHT}, {150, 160, SHADOW}, {148, 200, GREY},
                      {499, 200, GREY}, {300, 128, GREY}, {300, 337, GREY}},
                  "custom panel");
    EXPECT_TRUE(s.drew({155, 140, 5, 12,
                        "        640x480             800x600             1024x768            1280x1024"}));
    // Every column shows its stored choice pressed; column 0 is being
    // edited, its choice in magenta, the others' in blue.
    const int stored[4] = {1, 2, 3, 0};
    const char* labels[4][4] = {{"60 Hz", "72 Hz", "75 Hz", ""},
                                {"56 Hz", "60 Hz", "72 Hz", "75 Hz"},
                                {"43i Hz", "60 Hz", "70 Hz", "75 Hz"},
                                {"45i Hz", "60 Hz", "72 Hz", "75 Hz"}};
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < BUTTONS[c]; r++) {
            SCOPED_TRACE("column " + std::to_string(c) + " row " + std::to_string(r));
            Button b = button(s, c, r);
            bool pressed = r == stored[c];
            EXPECT_EQ(b.pressed, pressed);
            EXPECT_EQ(b.fill, !pressed ? GREY : c == 0 ? 5 : 1);
            // Raised: light at the top left, shadow at the bottom right.
            EXPECT_EQ(s.pixel(GRID_X[c] + 47, GRID_Y[r] + 23), pressed ? LIGHT : SHADOW);
            EXPECT_TRUE(s.drew({GRID_X[c] + 4, GRID_Y[r] + 4, pressed ? 14 : 15, 15, labels[c][r]}));
        }
    // 640x480 has no fourth button.
    EXPECT_EQ(s.pixel(GRID_X[0], GRID_Y[3]), GREY);
    // The bar shows Custom in blue.
    int fill = 0;
    EXPECT_EQ(bar_highlight(s, &fill), 1);
    EXPECT_EQ(fill, 1);
    // Leaving the custom screen clears the work area and draws the status
    // panel again.
    const Shot& after = shot(2);
    EXPECT_EQ(after.pixel(149, 129), GREY);
    EXPECT_EQ(status_values(after), (std::vector<std::string>{"Custom", " 72 Hz", " 72 Hz", " 75 Hz", "45i Hz"}));
}

// Left and Right wrap round the four columns.
TEST_F(ScreensTest, CustomColumnsWrap) {
    struct {
        const char* what;
        std::string keys;
        int column;
    } rows[] = {
        {"none", "", 0},
        {"Left on 640x480", LEFT, 3},
        {"Left twice", LEFT + LEFT, 2},
        {"Right", RIGHT, 1},
        {"Right four times", RIGHT + RIGHT + RIGHT + RIGHT, 0},
        {"Right on 1280x1024", LEFT + RIGHT, 0},
        {"Right three times", RIGHT + RIGHT + RIGHT, 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        profile(cfg("[Monitor]\r\nType=2\r\n" + CHOICES_48K));
        std::vector<MenuStep> steps = {{OPEN_CUSTOM}};
        if (!row.keys.empty()) steps.push_back({row.keys});
        steps.push_back({ESC});
        steps.push_back({ESC});
        EXPECT_EQ(run_menus(steps), 0);
        const Shot& s = shot(steps.size() - 2);
        int r = -1;
        EXPECT_EQ(current_column(s, &r), row.column);
        // The column opens on its stored choice (48K's: 2, 2, 1, 0).
        const int stored[4] = {2, 2, 1, 0};
        EXPECT_EQ(r, stored[row.column]);
        // Every other column shows its stored choice in blue.
        for (int c = 0; c < 4; c++) {
            if (c != row.column) {
                EXPECT_EQ(button(s, c, stored[c]).fill, 1) << c;
            }
        }
        EXPECT_TRUE(vbe_sets().empty());  // nothing picked, nothing tested
        EXPECT_NE(saved_profile().find("Type=2\r\n"), std::string::npos);
    }
}

// A pick programs and tests that resolution at once, makes the type Custom
// and changes only that column's rate: after a preset type the other rates
// stay the preset's.
TEST_F(ScreensTest, ACustomPickKeepsThePresetsOtherRates) {
    profile(cfg("[Monitor]\r\nType=0\r\n"));
    // 79K from the Monitor list (75, 75, 75, 72: choices 2, 3, 3, 2), then
    // 72 Hz for 640x480 on the Custom screen.
    EXPECT_EQ(run_menus({{OPEN_MONITOR}, {DOWN + DOWN + DOWN + DOWN + DOWN + ENTER}, {OPEN_CUSTOM}, {UP + ENTER},
                         {"x"}, {ESC}, {ESC}}),
              0);
    EXPECT_EQ(steps_taken(), 7u);
    EXPECT_EQ(current_column(shot(3)), 0);
    // The test picture of 640x480 with the new rate, shown until the key.
    const Shot& test = shot(4);
    EXPECT_EQ(test.vbe_mode, 0x101);
    EXPECT_EQ(vbe_sets(), (std::vector<std::pair<int, std::string>>{{0x101, "72 Hz"}}));
    // Back from the test: the whole screen again, the column still 640x480.
    const Shot& back = shot(5);
    EXPECT_EQ(back.vbe_mode, -1);
    EXPECT_FALSE(back.find("Q7 Refresh Rates").empty());  // the title panel
    int fill = 0;
    EXPECT_EQ(bar_highlight(back, &fill), 1);
    EXPECT_EQ(fill, 1);
    EXPECT_EQ(back.pixel(149, 129), SHADOW);  // the custom panel
    int row = -1;
    EXPECT_EQ(current_column(back, &row), 0);
    EXPECT_EQ(row, 1);
    EXPECT_EQ(status_values(back), (std::vector<std::string>{"Custom", " 72 Hz", " 75 Hz", " 75 Hz", " 72 Hz"}));
    EXPECT_EQ(bios_rate(0), "72");
    EXPECT_EQ(bios_rate(1), "75");
    EXPECT_EQ(bios_rate(2), "75");
    EXPECT_EQ(bios_rate(3), "72");
    EXPECT_NE(saved_profile().find("Type=6\r\n"), std::string::npos);
    EXPECT_NE(saved_profile().find("[Custom]\r\n640x480=1\r\n800x600=3\r\n1024x768=3\r\n1280x1024=2\r\n"),
              std::string::npos)
        << saved_profile();
}

// A press on a rate button of another column programs and tests that rate
// at once and makes that column the current one.
TEST_F(ScreensTest, AGridClickProgramsAndTestsAnotherColumn) {
    profile(cfg("[Monitor]\r\nType=2\r\n" + CHOICES_48K));
    // The third button of 800x600 (72 Hz); after its test, Down and Enter
    // pick the fourth (75 Hz) of the same column.
    EXPECT_EQ(run_menus({{OPEN_CUSTOM}, {"", click(270, 265)}, {"", click(100, 100)}, {DOWN + ENTER}, {"z"},
                         {ESC}, {ESC}}),
              0);
    EXPECT_EQ(steps_taken(), 7u);
    EXPECT_EQ(vbe_sets(), (std::vector<std::pair<int, std::string>>{{0x103, "72 Hz"}, {0x103, "75 Hz"}}));
    EXPECT_EQ(shot(2).vbe_mode, 0x103);
    int row = -1;
    EXPECT_EQ(current_column(shot(3), &row), 1);
    EXPECT_EQ(row, 2);
    EXPECT_NE(saved_profile().find("Type=6\r\n"), std::string::npos);
    EXPECT_NE(saved_profile().find("[Custom]\r\n640x480=2\r\n800x600=3\r\n1024x768=1\r\n1280x1024=0\r\n"),
              std::string::npos)
        << saved_profile();
    EXPECT_EQ(bios_rate(0), "75");
    EXPECT_EQ(bios_rate(1), "75");
    EXPECT_EQ(bios_rate(2), "60");
    EXPECT_EQ(bios_rate(3), "45i");
}

TEST_F(ScreensTest, CustomScreenCancelledByTheRightButton) {
    profile(cfg("[Monitor]\r\nType=2\r\n"));
    EXPECT_EQ(run_menus({{OPEN_CUSTOM}, {"", click(300, 300, sim::MOUSE_RIGHT)}, {ESC}}), 0);
    EXPECT_EQ(shot(2).pixel(149, 129), GREY);
    EXPECT_NE(saved_profile().find("Type=2\r\n"), std::string::npos);
}

// With 1 MB of display memory 1280x1024 offers only "45i Hz", and its test
// is the 16-colour one.
TEST_F(ScreensTest, OneMegabyteCustomColumn) {
    board(true);
    profile(cfg("[Monitor]\r\nType=5\r\n"));
    EXPECT_EQ(run_menus({{OPEN_CUSTOM}, {LEFT}, {DOWN + ENTER}, {"x"}, {ESC}, {ESC}}), 0);
    const Shot& s = shot(1);
    EXPECT_TRUE(s.drew({429, 179, 14, 15, "45i Hz"}));
    std::vector<std::string> column3;
    for (const auto& t : s.texts)
        if (t.x == GRID_X[3] + 4) column3.push_back(t.text);
    EXPECT_EQ(column3, std::vector<std::string>{"45i Hz"});
    for (int r = 1; r < 4; r++) EXPECT_EQ(s.pixel(GRID_X[3], GRID_Y[r]), GREY) << r;
    EXPECT_EQ(current_column(shot(2)), 3);
    EXPECT_EQ(shot(3).vbe_mode, 0x106);
    EXPECT_NE(saved_profile().find("1280x1024=0\r\n"), std::string::npos);
}

// --- Test screen --------------------------------------------------------------

TEST_F(ScreensTest, TestListAndItsPictures) {
    struct {
        const char* what;
        bool one_mb;
        std::string keys;
        int vbe_mode;  // -1: none
        std::vector<std::string> items;
    } rows[] = {
        {"1152x864", false, ENTER, 0x207, {"1152x864", "1600x1200"}},
        {"1600x1200", false, DOWN + ENTER, 0x120, {"1152x864", "1600x1200"}},
        {"cancelled", false, ESC, -1, {"1152x864", "1600x1200"}},
        {"1 MB: one item", true, DOWN + ENTER, 0x207, {"1152x864"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        board(row.one_mb);
        profile(cfg("[Monitor]\r\nType=4\r\n"));
        std::vector<MenuStep> steps = {{OPEN_TEST}, {row.keys}};
        if (row.vbe_mode >= 0) steps.push_back({"k"});
        steps.push_back({ESC});
        EXPECT_EQ(run_menus(steps), 0);
        EXPECT_EQ(steps_taken(), steps.size());
        const Shot& list = shot(1);
        // Frame at (210, 85), 85 wide, 18 a line and 10 for the frame.
        int y2 = 85 + (int)row.items.size() * 18 + 10 - 1;
        expect_pixels(list, {{210, 85, SHADOW}, {294, y2, SHADOW}, {211, 86, LIGHT}, {293, y2 - 1, LIGHT},
                             {215, 90, SHADOW}, {250, y2 + 1, GREY}},
                      "Test list");
        for (size_t i = 0; i < 2; i++) {
            std::string item = i == 0 ? "1152x864" : "1600x1200";
            EXPECT_EQ(list.find(item).size(), i < row.items.size() ? 1u : 0u) << item;
        }
        if (row.vbe_mode >= 0) {
            EXPECT_EQ(shot(2).vbe_mode, row.vbe_mode);
            // Back: the title panel again, the status panel, the bar with
            // Test highlighted.
            const Shot& back = shot(3);
            EXPECT_FALSE(back.find("Q7 Refresh Rates").empty());
            EXPECT_EQ(status_values(back), (std::vector<std::string>{"64K", " 75 Hz", " 75 Hz", " 75 Hz", " 60 Hz"}));
            int fill = 0;
            EXPECT_EQ(bar_highlight(back, &fill), 2);
            EXPECT_EQ(fill, 5);
        } else {
            EXPECT_TRUE(vbe_sets().empty());
        }
        // The rates are programmed again after the Test screen.
        EXPECT_EQ(bios_rate(3), "60");
    }
}

// --- The profile removed while the menus run -------------------------------

TEST_F(ScreensTest, AProfileRemovedDuringTheRunEndsItAtTheNextTitlePanel) {
    struct {
        const char* what;
        std::string open, pick;
    } rows[] = {
        {"after a custom pick", OPEN_CUSTOM, ENTER},
        {"after a test picture", OPEN_TEST, ENTER},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        profile(cfg("[Monitor]\r\nType=4\r\n"));
        auto remove = [this] { std::remove(host("UTIL/HZTUNE.CFG").c_str()); };
        EXPECT_EQ(run_menus({{row.open}, {row.pick}, {"x", {}, remove}, {"y"}, {ESC}, {ESC}}), 0);
        // The message and one key, and nothing after it.
        EXPECT_EQ(steps_taken(), 4u);
        const Shot& told = shot(3);
        EXPECT_EQ(told.find("Can't find HZTUNE.CFG file, exit to DOS.").size(), 1u);
        EXPECT_TRUE(told.find("Q7 Refresh Rates").empty());
        EXPECT_EQ(output(), "");  // no summary
        EXPECT_TRUE(text_mode_set());
        EXPECT_FALSE(exists("UTIL/HZTUNE.CFG"));
        EXPECT_FALSE(machine().dos().console_input_ready());
    }
}

// --- DDC screen ---------------------------------------------------------------

class DdcScreenTest : public ScreensTest {
protected:
    // show_ddc_screen or wait_dismiss in the graphics screen of a fresh
    // process, the status panel's state set up as the menus have it.
    void in_menus(std::vector<MenuStep> steps, void (*screen)(), bool mouse = true) {
        native_steps(std::move(steps), [&] {
            hztune::reset_app_state();
            hztune::reset_widgets();
            hztune::reset_rate_state();
            app.memory_class = 512;
            app.monitor_type = 4;
            load_fonts();
            hztune::enter_graphics_screen();
            if (mouse) hztune::reset_mouse();
            screen();
        });
    }
};

// Without a block to read: the framed old-monitor notice, until a key;
// then the work area cleared and the status panel drawn again.
TEST_F(DdcScreenTest, TheOldMonitorNotice) {
    in_menus({{"k"}}, hztune::show_ddc_screen);
    const Shot& s = shot(0);
    // The frame (149, 129)-(498, 336) with its divider at 159/160.
    expect_pixels(s, {{149, 129, SHADOW}, {149, 300, SHADOW}, {400, 129, SHADOW}, {150, 130, SHADOW},
                      {150, 300, SHADOW}, {400, 130, SHADOW}, {400, 160, SHADOW}, {498, 129, LIGHT},
                      {498, 336, LIGHT}, {400, 336, LIGHT}, {149, 336, LIGHT}, {497, 130, LIGHT},
                      {497, 300, LIGHT}, {400, 335, LIGHT}, {150, 335, LIGHT}, {400, 159, LIGHT},
                      {148, 300, GREY}, {499, 300, GREY}, {400, 128, GREY}, {400, 337, GREY}},
                  "old-monitor notice");
    EXPECT_TRUE(s.drew({185, 140, 4, 15, "Display Data Channel (DDC) Information"}));
    EXPECT_TRUE(s.drew({185, 200, 5, 15, "THIS  IS  AN  OLD  TYPE  MONITOR."}));
    EXPECT_EQ(cursor_shows(), 1);  // while it waited
    // Afterwards: the notice gone, the status panel back.
    EXPECT_EQ(pixel(149, 129), GREY);
    EXPECT_EQ(pixel(9, 399), SHADOW);
    std::vector<std::string> status;
    for (const auto& t : texts_since_last_shot())
        if (t.y == 443) status.push_back(t.text);
    EXPECT_EQ(status, (std::vector<std::string>{"64K", " 75 Hz", " 75 Hz", " 75 Hz", " 60 Hz"}));
}

// wait_dismiss: keys that wait when it starts are dropped, a button held
// must be let go first; then one key, or one press and its release.
TEST_F(DdcScreenTest, WaitDismiss) {
    using sim::MOUSE_LEFT;
    struct {
        const char* what;
        std::string waiting;  // keys typed before the page
        std::vector<sim::MouseStep> held;  // the mouse before the page
        std::vector<MenuStep> steps;
        size_t steps_taken;
    } rows[] = {
        {"a key", "", {}, {{"x"}}, 1},
        {"keys waiting are dropped", "ab\r", {}, {{"x"}}, 1},
        {"an extended key waiting is dropped whole", std::string("\0\x48", 2), {}, {{DOWN}}, 1},
        {"a click", "", {}, {{"", click(10, 10)}}, 1},
        {"a press held over several polls", "", {}, {{"", {sim::move_to(10, 10, MOUSE_LEFT), sim::hold(MOUSE_LEFT, 5),
                                                             sim::release}}},
         1},
        {"a button held when the page opens", "", {sim::hold(MOUSE_LEFT, 4), sim::release},
         {{"", click(10, 10)}}, 1},
        {"the right button", "", {}, {{"", click(10, 10, sim::MOUSE_RIGHT)}}, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        board(false);
        if (!row.waiting.empty()) machine().feed_input(row.waiting);
        if (!row.held.empty()) machine().mouse()->script(std::vector<sim::MouseStep>(row.held));
        in_menus(row.steps, hztune::wait_dismiss);
        EXPECT_EQ(steps_taken(), row.steps_taken);
        EXPECT_EQ(shots.size(), row.steps_taken);
        // Every key read, every mouse step taken: nothing was left over
        // for after the page.
        EXPECT_FALSE(machine().dos().console_input_ready());
        EXPECT_EQ(machine().mouse()->steps_left(), 0u);
        EXPECT_EQ(cursor_shows(), 1);
    }
}

TEST_F(DdcScreenTest, WaitDismissWithoutAMouse) {
    board(false, false);
    machine().feed_input("q");
    in_menus({{ESC}}, hztune::wait_dismiss, false);
    EXPECT_EQ(steps_taken(), 1u);
    EXPECT_FALSE(machine().dos().console_input_ready());
    EXPECT_EQ(mouse_calls(), 0);
}

// --- The DDC screen in the menus ----------------------------------------------

const std::string OPEN_DDC = RIGHT + RIGHT + RIGHT + ENTER;

class DdcMenuTest : public ScreensTest {
protected:
    // A monitor on the wires of a fresh board.
    void monitor(const sim::MonitorConfig& c) {
        board(false);
        q7().attach_monitor(c);
    }
    // The texts that the page of `block` places, in its order.
    static std::vector<TracedText> page_texts(const uint8_t* block) {
        auto page = std::make_unique<hztune::DdcPage>();
        if (block)
            hztune::build_ddc_page(page.get(), block);
        else
            hztune::build_old_monitor_notice(page.get());
        std::vector<TracedText> out;
        for (int i = 0; i < page->count; i++) {
            const hztune::Placement& p = page->item[i];
            if (p.kind == hztune::PLACE_TEXT && p.text[0]) out.push_back({p.x, p.y, p.colour, 15, p.text});
        }
        return out;
    }
    // The texts a shot drew in the work area, in order.
    static std::vector<TracedText> work_area_texts(const Shot& s) {
        std::vector<TracedText> out;
        for (const auto& t : s.texts)
            if (t.y >= 85 && t.y < 399) out.push_back(t);
        return out;
    }
};

// Every monitor of the EDID fixtures: the page drawn is exactly the page of
// its block (the title first, at (150, 85) in blue, the maker's row at
// y 101 with its label at x 10), in the status panel's font; a key closes
// it, the work area is cleared and the status panel drawn again.
TEST_F(DdcMenuTest, TheInformationPageOfEachFixtureMonitor) {
    std::vector<std::string> names = edidtest::fixture_names();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        edidtest::Fixture fx = edidtest::load_fixture(name);
        ASSERT_GE(fx.bytes.size(), 128u);
        sim::MonitorConfig c;
        c.edid = fx.bytes;
        monitor(c);
        profile(cfg("[Monitor]\r\nType=2\r\n"));
        EXPECT_EQ(run_menus({{OPEN_DDC}, {"x"}, {ESC}}), 0);
        ASSERT_EQ(steps_taken(), 3u);
        const Shot& page = shot(1);
        std::vector<TracedText> drawn = work_area_texts(page);
        EXPECT_EQ(drawn, page_texts(fx.block()));
        ASSERT_GE(drawn.size(), 3u);
        EXPECT_EQ(drawn[0], (TracedText{150, 85, 1, 15, "Display Data Channel (DDC) Information"}));
        EXPECT_TRUE(drawn[1].text == "Manufacture Name:" || drawn[1].text == "EISA ID:") << drawn[1];
        EXPECT_EQ(drawn[1].x, 10);
        EXPECT_EQ(drawn[1].y, 101);
        EXPECT_EQ(drawn[2].x, 150);
        EXPECT_EQ(drawn[2].colour, 4);
        // The menu bar shows DDC in blue while the page is up.
        int fill = 0;
        EXPECT_EQ(bar_highlight(page, &fill), 3);
        EXPECT_EQ(fill, 1);
        // Closed: no page text left, the status panel again.
        const Shot& after = shot(2);
        EXPECT_TRUE(work_area_texts(after).empty());
        EXPECT_EQ(status_values(after), (std::vector<std::string>{"48K", " 75 Hz", " 72 Hz", " 60 Hz", "45i Hz"}));
        for (int y = 90; y < 390; y += 7)
            for (int x = 0; x < 640; x += 5) ASSERT_EQ(after.pixel(x, y), GREY) << x << "," << y;
    }
}

// No block that passes the checks (no monitor, a damaged header or
// checksum, a monitor that stops answering): the old-monitor notice.
TEST_F(DdcMenuTest, TheOldMonitorNoticeWhenNoBlockCanBeRead) {
    struct {
        const char* what;
        bool attach;
        sim::MonitorConfig config;
    } rows[] = {
        {"no monitor", false, {}},
        {"a damaged header", true, [] { sim::MonitorConfig c; c.damage = sim::MonitorConfig::Damage::HEADER; return c; }()},
        {"a damaged checksum", true,
         [] { sim::MonitorConfig c; c.damage = sim::MonitorConfig::Damage::CHECKSUM; return c; }()},
        {"silent after 64 bytes", true, [] { sim::MonitorConfig c; c.answer_bytes = 64; return c; }()},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        board(false);
        if (row.attach) q7().attach_monitor(row.config);
        profile(cfg("[Monitor]\r\nType=2\r\n"));
        EXPECT_EQ(run_menus({{OPEN_DDC}, {"", click(300, 300)}, {ESC}}), 0);
        ASSERT_EQ(steps_taken(), 3u);
        const Shot& notice = shot(1);
        EXPECT_EQ(work_area_texts(notice), page_texts(nullptr));
        EXPECT_TRUE(notice.drew({185, 200, 5, 15, "THIS  IS  AN  OLD  TYPE  MONITOR."}));
        expect_pixels(notice, {{149, 129, SHADOW}, {150, 130, SHADOW}, {498, 336, LIGHT}, {497, 335, LIGHT},
                               {300, 159, LIGHT}, {300, 160, SHADOW}},
                      "old-monitor notice");
        EXPECT_EQ(shot(2).pixel(149, 129), GREY);
    }
}

// A key typed while the page is drawn is thrown away: the page stays until
// the next key.
TEST_F(DdcMenuTest, AKeyTypedWhileThePageIsDrawnDoesNotCloseIt) {
    monitor(sim::MonitorConfig{});
    profile(cfg("[Monitor]\r\nType=2\r\n"));
    EXPECT_EQ(run_menus({{OPEN_DDC + "x" + DOWN}, {"y"}, {ESC}}), 0);
    EXPECT_EQ(steps_taken(), 3u);
    EXPECT_EQ(work_area_texts(shot(1)), page_texts(q7().monitor()->content().data()));
    EXPECT_TRUE(work_area_texts(shot(2)).empty());
    EXPECT_NE(saved_profile().find("Type=2\r\n"), std::string::npos);
}

// A bus that does not answer at start-up: four items, the fourth "Exit",
// which leaves and saves like Esc; nothing to the right of it.
TEST_F(DdcMenuTest, WithoutDdcTheFourthItemIsExit) {
    struct {
        const char* what;
        std::vector<MenuStep> leave;
    } rows[] = {
        {"Exit by keys", {{RIGHT + RIGHT + RIGHT + ENTER}}},
        {"Right stops at Exit", {{RIGHT + RIGHT + RIGHT + RIGHT + RIGHT + ENTER}}},
        {"a click where a fifth item would be, then Exit", {{"", click(450, 70)}, {"", click(350, 70)}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        sim::MonitorConfig c;
        c.stuck_low = true;
        monitor(c);
        profile(cfg("[Monitor]\r\nType=2\r\n"));
        std::vector<MenuStep> steps = {{ENTER}, {DOWN + ENTER}};  // 38K from the Monitor list
        for (const auto& s : row.leave) steps.push_back(s);
        EXPECT_EQ(run_menus(steps), 0);
        EXPECT_EQ(steps_taken(), steps.size());
        const Shot& bar = shot(0);
        EXPECT_TRUE(bar.drew({312, 62, 0, 15, "Exit"}));
        EXPECT_TRUE(bar.find("DDC    ").empty());
        EXPECT_TRUE(bar.find("Exit   ").empty());
        EXPECT_EQ(bar.pixel(410, 60), GREY);  // no fifth item
        EXPECT_NE(saved_profile().find("Type=1\r\n"), std::string::npos);
        EXPECT_EQ(output().rfind("Set the refresh rate completely !\r\n", 0), 0u);
    }
}

}  // namespace
