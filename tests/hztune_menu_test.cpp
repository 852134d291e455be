// HZTUNE's menu run as a whole: the main menu bar's results, the paths out
// of the menus (Esc and the Exit item save alike, nothing else saves), the
// summary after leaving, and the bar's labels.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hztune/app/menu.h"
#include "hztune/app/state.h"
#include "sim/hardware/keyboard.h"
#include "tests/hztune_fixture.h"

namespace {

using namespace hzt;

const std::string PROFILE =
    "[Title]\r\nText=Q7 Refresh Rates\r\n[Version]\r\nNumber=1.00\r\n[Monitor]\r\nType=1\r\n"
    "[Custom]\r\n640x480=1\r\n800x600=1\r\n1024x768=0\r\n1280x1024=0\r\n[Init]\r\nIsInit=1\r\n";

// PROFILE after leaving with type 3 (56K) picked.
const std::string SAVED_56K =
    "[Title]\r\nText=Q7 Refresh Rates\r\n[Version]\r\nNumber=1.00\r\n[Monitor]\r\nType=3\r\n"
    "[Custom]\r\n640x480=2\r\n800x600=3\r\n1024x768=2\r\n1280x1024=0\r\n[Init]\r\nIsInit=1\r\n";

const std::string SUMMARY_56K = "Set the refresh rate completely !\r\n"
                                "        640x480    75 Hz\r\n"
                                "        800x600    75 Hz\r\n"
                                "        1024x768   70 Hz\r\n"
                                "        1280x1024 45i Hz\r\n";

const std::string PICK_56K = DOWN + DOWN + DOWN + ENTER;
const std::string OPEN_CUSTOM_FROM_MONITOR = RIGHT + ENTER;

// SAVED_56K after 60 Hz (the 640x480 column's first button) was picked on
// the Custom screen.
const std::string SAVED_56K_THEN_CUSTOM =
    "[Title]\r\nText=Q7 Refresh Rates\r\n[Version]\r\nNumber=1.00\r\n[Monitor]\r\nType=6\r\n"
    "[Custom]\r\n640x480=0\r\n800x600=3\r\n1024x768=2\r\n1280x1024=0\r\n[Init]\r\nIsInit=1\r\n";
const std::string SUMMARY_56K_THEN_CUSTOM = "Set the refresh rate completely !\r\n"
                                            "        640x480    60 Hz\r\n"
                                            "        800x600    75 Hz\r\n"
                                            "        1024x768   70 Hz\r\n"
                                            "        1280x1024 45i Hz\r\n";

class MenuRunTest : public HztuneScreenTest {
protected:
    // The profile as it is on disk when each step comes.
    std::vector<std::string> profile_at_steps;
    MenuStep looking(MenuStep s) {
        auto before = s.before;
        s.before = [this, before] {
            profile_at_steps.push_back(get("UTIL/HZTUNE.CFG"));
            if (before) before();
        };
        return s;
    }
};

// Esc in the main menu and the Exit item leave alike: the profile written
// (monitor type, then the four custom choices), the controller programmed,
// the summary printed on the text screen.  Until then the profile is not
// touched, whatever the screens do.
TEST_F(MenuRunTest, EscAndExitSaveAlikeAndNothingElseSaves) {
    struct {
        const char* what;
        std::vector<MenuStep> leave;
    } rows[] = {
        {"Esc", {{ESC}}},
        {"Exit by keys", {{RIGHT + RIGHT + RIGHT + RIGHT + ENTER}}},
        {"Exit by Down", {{RIGHT + RIGHT + RIGHT + RIGHT + DOWN}}},
        {"Exit by a click", {{"", click(450, 70)}}},
        {"Up, then Esc", {{UP}, {ESC}}},
        {"a custom screen left, then Esc", {{RIGHT + ENTER}, {ESC}, {ESC}}},
        {"a test list cancelled, then Esc", {{RIGHT + RIGHT + ENTER}, {ESC}, {ESC}}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        profile(PROFILE);
        profile_at_steps.clear();
        std::vector<MenuStep> steps = {looking({ENTER}), looking({PICK_56K})};
        for (const auto& s : row.leave) steps.push_back(looking(s));
        EXPECT_EQ(run_menus(steps), 0);
        EXPECT_EQ(steps_taken(), steps.size());
        for (const std::string& p : profile_at_steps) EXPECT_EQ(p, PROFILE);
        EXPECT_EQ(saved_profile(), SAVED_56K);
        EXPECT_EQ(output(), SUMMARY_56K);
        EXPECT_EQ(bios_rate(0), "75");
        EXPECT_EQ(bios_rate(2), "70");
        // Back in the start-up text mode, the summary on its screen.
        EXPECT_TRUE(text_mode_set());
        EXPECT_NE(machine().screen_text().find("Set the refresh rate completely !"), std::string::npos);
        EXPECT_NE(machine().screen_text().find("1280x1024 45i Hz"), std::string::npos);
    }
}

// The bar's other results run it again with nothing changed: Up, Left on
// the first item, the right button, a click beside the items.
TEST_F(MenuRunTest, TheBarRunsAgainOnUpAndIgnoredInput) {
    struct {
        const char* what;
        MenuStep step;
    } rows[] = {
        {"Up", {UP}},
        {"Left on the first item", {LEFT}},
        {"the right button", {"", click(50, 70, sim::MOUSE_RIGHT)}},
        {"a click right of the last item", {"", click(560, 70)}},
        {"a click on the title", {"", click(50, 20)}},
        {"other keys", {"a\t" + std::string("\0\x3B", 2)}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        profile(PROFILE);
        EXPECT_EQ(run_menus({{""}, row.step, {ESC}}), 0);
        EXPECT_EQ(steps_taken(), 3u);
        // Nothing drawn in between but, for Up, the bar again as it was.
        EXPECT_EQ(shot(2).picture, shot(1).picture);
        EXPECT_EQ(saved_profile(), PROFILE);
    }
}

// Down opens the highlighted item like Enter, and so does a click on it.
TEST_F(MenuRunTest, DownOrAClickOpensTheItem) {
    for (const MenuStep& open : {MenuStep{DOWN}, MenuStep{"", click(20, 65)}, MenuStep{ENTER}}) {
        profile(PROFILE);
        EXPECT_EQ(run_menus({open, {PICK_56K}, {ESC}}), 0);
        EXPECT_EQ(steps_taken(), 3u);
        EXPECT_EQ(shot(1).pixel(10, 85), 8);  // the Monitor list's frame
        EXPECT_EQ(saved_profile(), SAVED_56K);
    }
}

// After a screen the bar comes back with the selection it left: the item
// opened, or its neighbour after Left or Right in a pull-down.
TEST_F(MenuRunTest, TheBarKeepsTheSelectionBetweenScreens) {
    profile(PROFILE);
    // Test opened, left with Left (selection Custom), Enter opens Custom.
    EXPECT_EQ(run_menus({{RIGHT + RIGHT + ENTER}, {LEFT}, {ENTER}, {ESC}, {ESC}}), 0);
    EXPECT_EQ(steps_taken(), 5u);
    EXPECT_EQ(shot(3).pixel(149, 129), 8);  // the custom panel
    EXPECT_EQ(shot(4).pixel(110, 60), 8);   // Custom highlighted again
}

// Without a mouse driver the menus run from the keyboard alone.
TEST_F(MenuRunTest, WithoutAMouseDriver) {
    board(false, false);
    profile(PROFILE);
    EXPECT_EQ(run_menus({{ENTER}, {PICK_56K}, {ESC}}), 0);
    EXPECT_EQ(saved_profile(), SAVED_56K);
    EXPECT_EQ(mouse_calls(), 1);  // the reset that found no driver
}

// The first run takes the menus even without /C, and leaving saves.
TEST_F(MenuRunTest, TheFirstRunOpensTheMenus) {
    std::string first = PROFILE;
    first.replace(first.find("IsInit=1"), 8, "IsInit=0");
    profile(first);
    EXPECT_EQ(run_menus({{ENTER}, {PICK_56K}, {ESC}}, ""), 0);
    EXPECT_EQ(saved_profile(), SAVED_56K);
    EXPECT_EQ(output(), SUMMARY_56K);
}

pc::Regs dos_call(uint16_t ax, uint8_t dl = 0) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = ax;
    r.dl = dl;
    pc::intcall(0x21, &r, &r);
    return r;
}

bool same(pc::Far a, pc::Far b) { return a.seg == b.seg && a.off == b.off; }

// Ctrl-C and Ctrl-Break typed in the bar, in a list, in the custom screen
// and on a test picture, with the user's BREAK ON: DOS does not end
// HZTUNE, no "^C" reaches the screen, the keys are ignored (the picture
// takes one as its key).  While the menus run int 23h leads to HZTUNE's
// handler; every path out gives back the vector and BREAK.
TEST_F(MenuRunTest, CtrlCAndCtrlBreakInsideTheMenus) {
    auto ctrl_c = [this] { machine().type_key("Ctrl+C"); };
    auto ctrl_break = [this] { machine().type_key(sim::key::SCROLLLOCK, sim::MOD_CTRL); };
    struct {
        const char* what;
        std::vector<MenuStep> leave;
        std::string output;
        bool saved;
    } paths[] = {
        {"Esc", {{ESC}}, SUMMARY_56K_THEN_CUSTOM, true},
        // The Test list's first picture, the profile gone before it ends:
        // the message at the title panel, Ctrl-C as the key that ends the
        // program.
        {"the profile removed before a title panel",
         {{RIGHT + ENTER}, {ENTER}, {"", {}, [this] { std::remove(host("UTIL/HZTUNE.CFG").c_str()); }},
          {"", {}, [this] { machine().type_key("Ctrl+C"); }}, {"\x03"}},
         "", false},
    };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.what);
        profile(PROFILE);
        pc::Far dos_handler = machine().vector(0x23);
        native([] { dos_call(0x3301, 1); });  // BREAK ON
        std::vector<pc::Far> during;
        auto look = [&] { during.push_back(machine().vector(0x23)); };
        std::vector<MenuStep> steps = {{"", {}, ctrl_c},          {"", {}, ctrl_break}, {ENTER},
                                       {"", {}, ctrl_c},          {PICK_56K, {}, look}, {OPEN_CUSTOM_FROM_MONITOR},
                                       {"", {}, ctrl_break},      {UP + UP + ENTER},    {"", {}, ctrl_c},
                                       {ESC, {}, look}};
        for (const auto& s : path.leave) steps.push_back(s);
        EXPECT_EQ(run_menus(steps), 0);
        EXPECT_EQ(steps_taken(), steps.size());
        EXPECT_EQ(output(), path.output);
        if (path.saved) {
            EXPECT_EQ(saved_profile(), SAVED_56K_THEN_CUSTOM);
        }
        ASSERT_EQ(during.size(), 2u);
        for (const pc::Far& v : during) EXPECT_FALSE(same(v, dos_handler));
        EXPECT_TRUE(same(machine().vector(0x23), dos_handler));
        native([] { EXPECT_NE(dos_call(0x3300).dl, 0); });  // BREAK ON again
        EXPECT_EQ(machine().screen_text().find("^C"), std::string::npos);
    }
}

// The bar's labels: five of seven characters, or with four items "Exit"
// over the first five bytes of the fourth.
TEST_F(MenuRunTest, MenuLabels) {
    char labels[5][8];
    int16_t counts[2] = {0, 0};
    native([&] {
        hztune::reset_app_state();
        hztune::reset_menu_labels();
        hztune::set_menu_count(5);
        counts[0] = hztune::app.menu_count;
        std::memcpy(labels, hztune::menu_labels, sizeof labels);
    });
    EXPECT_EQ(counts[0], 5);
    const char* five[5] = {"Monitor", "Custom ", "Test   ", "DDC    ", "Exit   "};
    for (int i = 0; i < 5; i++) EXPECT_EQ(std::string(labels[i], 8), std::string(five[i], 8)) << i;
    native([&] {
        hztune::reset_app_state();
        hztune::reset_menu_labels();
        hztune::set_menu_count(4);
        counts[1] = hztune::app.menu_count;
        std::memcpy(labels, hztune::menu_labels, sizeof labels);
    });
    EXPECT_EQ(counts[1], 4);
    EXPECT_EQ(std::string(labels[3], 8), std::string("Exit\0  \0", 8));
    EXPECT_EQ(std::string(labels[4], 8), std::string("Exit   \0", 8));
}

}  // namespace
