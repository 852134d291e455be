// q7pc and the PC's graphics screens without a window: piped mouse and
// snapshot escapes reaching a program in order, the PNG files of screens
// that wait for input, the list of the graphics layer's texts; and the
// pieces of it on their own: the decoding of piped lines, the input on the
// mouse, the window's key and screen mapping.
#include <SDL_scancode.h>

#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/bios/screen.h"
#include "sim/hardware/mouse.h"
#include "tests/png_read.h"
#include "tests/q7_fixture.h"
#include "tests/sim_helpers.h"
#include "tools/q7pc/mouse_input.h"
#include "tools/q7pc/piped.h"
#include "tools/q7pc/shots.h"
#include "tools/q7pc/window_map.h"

namespace fs = std::filesystem;

namespace {

// q7pc's messages wrapped to 80 columns (q7pc::fit_columns) joined again:
// each line break with the two blanks of a continued line as one blank.
std::string unwrapped(const std::string& out) {
    std::string s;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out.compare(i, 3, "\n  ") == 0) {
            s += ' ';
            i += 2;
        } else {
            s += out[i];
        }
    }
    return s;
}

using namespace simtest;
using Rgb = std::array<uint8_t, 3>;

const Rgb BLACK{0, 0, 0}, BLUE{0, 0, 170}, WHITE{255, 255, 255}, YELLOW{255, 255, 85}, LIGHT_RED{255, 85, 85};

// --- Piped lines ----------------------------------------------------------------

std::string describe(const std::vector<q7pc::InputItem>& items) {
    std::string s;
    for (const q7pc::InputItem& it : items) {
        if (!s.empty()) s += " ";
        switch (it.kind) {
        case q7pc::InputItem::KEY:
            s += "key" + std::to_string(it.key.scan) + (it.key.mods ? "+" + std::to_string(it.key.mods) : "");
            break;
        case q7pc::InputItem::CLICK:
            s += (it.button == sim::MOUSE_RIGHT ? "rclick" : "click") + std::to_string(it.x) + "," + std::to_string(it.y);
            break;
        case q7pc::InputItem::MOVE:
            s += "move" + std::to_string(it.x) + "," + std::to_string(it.y);
            break;
        case q7pc::InputItem::SHOT:
            s += "shot:" + it.name;
            break;
        }
    }
    return s;
}

TEST(Q7pcPipedLines, KeysMouseAndSnapshotsInOrder) {
    struct {
        const char* line;
        const char* items;
    } cases[] = {
        {"a{CLICK 10 20}b", "key30 click10,20 key48"},
        {"{click 0 0}{RCLICK 639 479}", "click0,0 rclick639,479"},
        {"{MOVE 32767 5}{SHOT first}", "move32767,5 shot:first"},
        {"{  CLICK   1   2  }", "click1,2"},
        {"{SHOT a-b_c.1}{ESC}", "shot:a-b_c.1 key1"},
        {"{{CLICK 1 2}", "key26+1 key46+1 key38+1 key23+1 key46+1 key37+1 key57 key2 key57 key3 key27+1"},
        {"{ALT-P}{DOWN}", "key25+4 key80"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<q7pc::InputItem> items;
        std::string error;
        ASSERT_TRUE(q7pc::decode_piped_line(c.line, items, error)) << error;
        EXPECT_EQ(describe(items), c.items);
    }
}

TEST(Q7pcPipedLines, BadEscapesAddNothing) {
    struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"a{CLICK 10}", "{CLICK x y} wants two numbers"},
        {"{RCLICK 1 2 3}", "{RCLICK x y} wants two numbers"},
        {"{MOVE -1 5}", "{MOVE x y} wants two numbers"},
        {"{MOVE 32768 5}", "{MOVE x y} wants two numbers"},
        {"{CLICK x 5}", "{CLICK x y} wants two numbers"},
        {"{SHOT}", "{SHOT name} wants a file name"},
        {"{SHOT ../up}", "{SHOT name} wants a file name"},
        {"{SHOT .hidden}", "{SHOT name} wants a file name"},
        {"{SHOT a/b}", "{SHOT name} wants a file name"},
        {"{SHOT a b}", "{SHOT name} wants a file name"},
        {"{CLICK 1 2}{NOSUCHKEY}", "no key is called {NOSUCHKEY}"},
        {"{CLICK 1 2", "'{' without '}'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::vector<q7pc::InputItem> items(1);
        std::string error;
        EXPECT_FALSE(q7pc::decode_piped_line(c.line, items, error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(items.size(), 1u);
    }
    EXPECT_FALSE(q7pc::valid_shot_name(std::string(65, 'a')));
    EXPECT_TRUE(q7pc::valid_shot_name(std::string(64, 'a')));
}

// --- The input on the mouse -------------------------------------------------------

class Q7pcMouseInputTest : public BarePcTest {};

// A press and its release before the program polls: the poll sees the
// button held, the one after it released; a press seen already is let go
// at once.
TEST_F(Q7pcMouseInputTest, EveryPressIsSeenHeld) {
    sim::Mouse& ms = machine().attach_mouse(3);
    q7pc::MouseInput input;
    enum Op { PRESS, RELEASE, POLL, POLL_BEGINS, POLL_ENDS, FINISH };
    struct Step {
        Op op;
        uint8_t button;
        uint8_t held;   // the driver's buttons after the step
        bool busy;
    };
    struct {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"a click between polls",
         {{PRESS, sim::MOUSE_LEFT, 1, false}, {RELEASE, sim::MOUSE_LEFT, 1, true}, {POLL, 0, 1, true},
          {POLL_BEGINS, 0, 0, true}, {POLL_ENDS, 0, 0, false}}},
        {"a press seen, then its release",
         {{PRESS, sim::MOUSE_RIGHT, 2, false}, {POLL, 0, 2, false}, {RELEASE, sim::MOUSE_RIGHT, 0, false}}},
        {"two buttons, one of them seen",
         {{PRESS, sim::MOUSE_LEFT, 1, false}, {POLL, 0, 1, false}, {PRESS, sim::MOUSE_MIDDLE, 5, false},
          {RELEASE, sim::MOUSE_LEFT, 4, false}, {RELEASE, sim::MOUSE_MIDDLE, 4, true}, {POLL, 0, 4, true},
          {POLL_BEGINS, 0, 0, true}, {POLL_ENDS, 0, 0, false}}},
        {"pressed again before the release was made",
         {{PRESS, sim::MOUSE_LEFT, 1, false}, {RELEASE, sim::MOUSE_LEFT, 1, true}, {PRESS, sim::MOUSE_LEFT, 1, false},
          {POLL, 0, 1, false}, {POLL, 0, 1, false}}},
        {"the program waits for a key meanwhile",
         {{PRESS, sim::MOUSE_LEFT, 1, false}, {RELEASE, sim::MOUSE_LEFT, 1, true}, {FINISH, 0, 0, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ms.set_buttons(0);
        input.release_all(ms);
        for (const Step& s : c.steps) {
            SCOPED_TRACE(&s - c.steps.data());
            switch (s.op) {
            case PRESS: input.press(ms, s.button); break;
            case RELEASE: input.release(ms, s.button); break;
            case POLL:
                input.poll_begins(ms);
                input.poll_ends();
                break;
            case POLL_BEGINS: input.poll_begins(ms); break;
            case POLL_ENDS: input.poll_ends(); break;
            case FINISH: input.finish(ms); break;
            }
            EXPECT_EQ(ms.buttons(), s.held);
            EXPECT_EQ(input.busy(), s.busy);
        }
    }
}

// --- The window's mapping ----------------------------------------------------------

TEST(Q7pcWindowMap, HostKeysArePcKeysAtTheSamePlaces) {
    struct {
        int sdl;
        uint8_t pc;
    } keys[] = {
        {SDL_SCANCODE_A, sim::key::A},          {SDL_SCANCODE_Q, sim::key::Q},
        {SDL_SCANCODE_Z, sim::key::Z},          {SDL_SCANCODE_M, sim::key::M},
        {SDL_SCANCODE_1, sim::key::D1},         {SDL_SCANCODE_0, sim::key::D0},
        {SDL_SCANCODE_ESCAPE, sim::key::ESC},   {SDL_SCANCODE_RETURN, sim::key::ENTER},
        {SDL_SCANCODE_KP_ENTER, sim::key::ENTER}, {SDL_SCANCODE_F1, sim::key::F1},
        {SDL_SCANCODE_F10, sim::key::F10},      {SDL_SCANCODE_F11, sim::key::F11},
        {SDL_SCANCODE_F12, sim::key::F12},      {SDL_SCANCODE_UP, sim::key::UP},
        {SDL_SCANCODE_KP_8, sim::key::UP},      {SDL_SCANCODE_PAGEDOWN, sim::key::PGDN},
        {SDL_SCANCODE_DELETE, sim::key::DEL},   {SDL_SCANCODE_KP_PERIOD, sim::key::DEL},
        {SDL_SCANCODE_LSHIFT, sim::key::LSHIFT}, {SDL_SCANCODE_RSHIFT, sim::key::RSHIFT},
        {SDL_SCANCODE_RCTRL, sim::key::CTRL},   {SDL_SCANCODE_RALT, sim::key::ALT},
        {SDL_SCANCODE_GRAVE, sim::key::BACKQUOTE}, {SDL_SCANCODE_BACKSLASH, sim::key::BACKSLASH},
        {SDL_SCANCODE_KP_PLUS, sim::key::KP_PLUS}, {SDL_SCANCODE_KP_MINUS, sim::key::KP_MINUS},
        {SDL_SCANCODE_LGUI, 0},                 {SDL_SCANCODE_PRINTSCREEN, 0},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(k.sdl);
        EXPECT_EQ(q7pc::pc_key(k.sdl), k.pc);
    }
    // Every letter gives the key that types it on the US layout.
    for (int c = 'a'; c <= 'z'; ++c) {
        sim::KeyStroke ks;
        ASSERT_TRUE(sim::Keyboard::stroke_for_char(static_cast<uint8_t>(c), ks));
        EXPECT_EQ(q7pc::pc_key(SDL_SCANCODE_A + (c - 'a')), ks.scan) << static_cast<char>(c);
    }
}

TEST(Q7pcWindowMap, TheScreenFitsTheWindowWithSquarePixels) {
    struct {
        int ww, wh, iw, ih;
        q7pc::Fit fit;
    } cases[] = {
        {640, 480, 640, 480, {0, 0, 640, 480}},
        {1280, 960, 640, 480, {0, 0, 1280, 960}},
        {640, 480, 720, 400, {0, 62, 640, 355}},
        {640, 480, 1600, 1200, {0, 0, 640, 480}},
        {640, 480, 1280, 1024, {20, 0, 600, 480}},
        {1000, 480, 640, 480, {180, 0, 640, 480}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ww << "x" << c.wh << " " << c.iw << "x" << c.ih);
        q7pc::Fit f = q7pc::fit_screen(c.ww, c.wh, c.iw, c.ih);
        EXPECT_EQ(f.x, c.fit.x);
        EXPECT_EQ(f.y, c.fit.y);
        EXPECT_EQ(f.w, c.fit.w);
        EXPECT_EQ(f.h, c.fit.h);
    }
    // Window points to screen pixels: corners, the middle, outside the
    // picture kept on its edge.
    struct {
        int ww, wh, iw, ih, wx, wy, x, y;
    } points[] = {
        {640, 480, 640, 480, 0, 0, 0, 0},        {640, 480, 640, 480, 639, 479, 639, 479},
        {1280, 960, 640, 480, 1279, 959, 639, 479}, {1280, 960, 640, 480, 201, 401, 100, 200},
        {640, 480, 1600, 1200, 320, 240, 800, 600}, {640, 480, 1600, 1200, 639, 479, 1597, 1197},
        {640, 480, 720, 400, 10, 5, 11, 0},       {640, 480, 720, 400, 700, 470, 718, 398},
    };
    for (const auto& p : points) {
        SCOPED_TRACE(testing::Message() << p.ww << "x" << p.wh << " at " << p.wx << "," << p.wy);
        int x = -1, y = -1;
        q7pc::window_to_screen(q7pc::fit_screen(p.ww, p.wh, p.iw, p.ih), p.iw, p.ih, p.wx, p.wy, x, y);
        EXPECT_EQ(x, p.x);
        EXPECT_EQ(y, p.y);
    }
    struct {
        int dw, dh, scale;
    } scales[] = {{1024, 728, 1}, {1920, 1040, 2}, {1280, 960, 2}, {1279, 960, 1}, {2560, 1400, 2}, {3840, 2120, 4}, {320, 200, 1}};
    for (const auto& s : scales) EXPECT_EQ(q7pc::window_scale(s.dw, s.dh), s.scale) << s.dw << "x" << s.dh;
}

// --- Screen files -------------------------------------------------------------------

class Q7pcScreenFilesTest : public BareQ7Test {};

// A waiting screen is written once: the same screen again gives no file,
// another one the next number; numbers go on after the files there.
TEST_F(Q7pcScreenFilesTest, EachDistinctWaitingScreenOnce) {
    put("shots/screen-007.png", "an earlier run's");
    put("shots/screen-x.png", "not numbered");
    q7pc::ScreenFiles files(host("shots"));
    pc::Regs r = regs();
    r.ax = 0x0012;
    pc::intcall(0x10, &r, &r);
    struct {
        uint8_t poke;  // the byte written at A000:0000 before the wait (0: none)
        const char* file;
    } waits[] = {{0, "screen-008.png"}, {0, ""}, {0xFF, "screen-009.png"}, {0, ""}, {0x0F, "screen-010.png"}};
    for (const auto& w : waits) {
        SCOPED_TRACE(w.file);
        if (w.poke) pc::poke8(0xA000, 0, w.poke);
        std::string path, error;
        bool wrote = files.waiting(machine(), path, error);
        EXPECT_EQ(error, "");
        EXPECT_EQ(wrote, *w.file != 0);
        if (wrote) {
            EXPECT_EQ(path, host("shots/") + w.file);
            PngPicture png = read_png(path);
            ASSERT_EQ(png.error, "");
            EXPECT_TRUE(png.rgb == sim::render_screen(machine()).rgb);
        }
    }
    EXPECT_EQ(get("shots/screen-007.png"), "an earlier run's");
    // A directory that cannot be made: the reason, no crash.
    put("plain", "a file");
    q7pc::ScreenFiles bad(host("plain/shots"));
    std::string path, error;
    EXPECT_FALSE(bad.waiting(machine(), path, error));
    EXPECT_NE(error.find("cannot make the screen directory"), std::string::npos) << error;
    EXPECT_FALSE(bad.snapshot(machine(), "x", path, error));
    EXPECT_NE(error.find("cannot make the screen directory"), std::string::npos) << error;
}

// --- q7pc with piped input -----------------------------------------------------------

class Q7pcScreensTest : public BarePcTest {
protected:
    void SetUp() override {
        BarePcTest::SetUp();
        put("INPUTS.EXE", "");
    }
    Q7pcRun run(const std::string& args, const std::string& script) {
        return run_q7pc("--code host --window off --drive C=" + dir() + " --shots " + host("shots") + " " + args, script, "q7pc-test");
    }
};

// Piped keys go to the PC one at a time, each once the program waits for a
// key or has looked twice and found none: HZTUNE's test picture throws away
// the keys waiting when it opens, so the Esc after the Enter that starts it
// must come after it is shown (as from a user who types on seeing it), and
// the next Esc then leaves the menus.
TEST_F(Q7pcScreensTest, KeysAfterAScreenThatDropsWaitingKeysReachIt) {
    fs::create_directories(host("UTIL"));
    fs::copy_file(std::string(Q7_OUT_DIR) + "/HZTUNE.INI", host("UTIL/HZTUNE.INI"));
    put("UTIL/HZTUNE.EXE", "");
    put("UTIL/HZTUNE.CFG", "[Monitor]\r\nType=3\r\n[Init]\r\nIsInit=1\r\n");
    // Test, its list's first item (1152x864), Esc on the picture, Esc on the bar.
    Q7pcRun r = run("", "C:\\UTIL\\HZTUNE /C\n{RIGHT}{RIGHT}{ENTER}{ENTER}{ESC}{ESC}\nEXIT\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("Set the refresh rate completely !"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("never gives"), std::string::npos) << r.out;
}

// Clicks and moves reach the program in order with the keys, each once the
// ones before it were taken; each snapshot shows the screen as the input
// before it left it, the mouse cursor over it.
TEST_F(Q7pcScreensTest, PipedClicksAndSnapshotsReachTheProgramInOrder) {
    Q7pcRun r = run("", "INPUTS\n{CLICK 100 200}{SHOT one}{RCLICK 30 40}{MOVE 320 240}{SHOT two}a{SHOT three}{ESC}\n"
                        "ECHO after\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("INPUTS:\nleft 100,200 held 1\nright 30,40\nkey 1E61\nkey 011B\n"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("after"), std::string::npos) << r.out;  // the next line was left for the prompt
    struct {
        const char* file;
        int x, y;
        Rgb rgb;
    } pixels[] = {
        {"one", 5, 5, BLUE},        {"one", 0, 0, WHITE},     {"one", 639, 479, WHITE},
        {"one", 103, 200, YELLOW},  {"one", 103, 201, YELLOW}, // the left mark, beside the arrow
        {"one", 100, 200, BLACK},   {"one", 101, 202, WHITE}, // the arrow's tip and inside
        {"one", 33, 40, BLUE},      // no right click yet
        {"two", 33, 40, LIGHT_RED}, {"two", 103, 200, YELLOW}, {"two", 102, 202, YELLOW},  // the arrow moved on
        {"two", 320, 240, BLACK},   {"two", 321, 242, WHITE},
        {"two", 10, 463, BLUE},     {"three", 10, 463, {0, 170, 0}},  // the key's square
    };
    for (const auto& p : pixels) {
        SCOPED_TRACE(testing::Message() << p.file << " " << p.x << "," << p.y);
        PngPicture png = read_png(host(std::string("shots/") + p.file + ".png"));
        ASSERT_EQ(png.error, "");
        ASSERT_EQ(png.width, 640u);
        ASSERT_EQ(png.height, 480u);
        EXPECT_EQ(png.at(static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y)), p.rgb);
    }
    for (const char* f : {"one", "two", "three"})
        EXPECT_NE(unwrapped(r.out).find("q7pc: screen written to " + host(std::string("shots/") + f + ".png")), std::string::npos)
            << r.out;
}

// A line with a bad escape is reported and skipped whole; the program goes
// on with the next one.  A snapshot that cannot be written says why.
TEST_F(Q7pcScreensTest, BadPipedLinesAreReportedAndSkipped) {
    Q7pcRun r = run("", "INPUTS\na{CLICK 10}\nb{SHOT ../up}\n{MOVE a b}c\nd\n{ESC}\n");
    EXPECT_EQ(r.status, 0) << r.out;
    for (const char* says : {"{CLICK x y} wants two numbers 0..32767, not {CLICK 10} in the keys \"a{CLICK 10}\"",
                             "{SHOT name} wants a file name", "{MOVE x y} wants two numbers"})
        EXPECT_NE(unwrapped(r.out).find(says), std::string::npos) << says << "\n" << r.out;
    EXPECT_NE(r.out.find("INPUTS:\nkey 2064\nkey 011B\n"), std::string::npos) << r.out;
    Q7pcRun no_mouse = run("--mouse off", "INPUTS\n{CLICK 1 2}{MOVE 3 4}a{ESC}\n");
    EXPECT_EQ(no_mouse.status, 0) << no_mouse.out;
    EXPECT_NE(unwrapped(no_mouse.out).find("q7pc: the PC has no mouse driver (--mouse off)"), std::string::npos) << no_mouse.out;
    EXPECT_NE(no_mouse.out.find("INPUTS:\nkey 1E61\nkey 011B\n"), std::string::npos) << no_mouse.out;
    put("taken", "a file");
    Q7pcRun bad = run_q7pc("--code host --window off --drive C=" + dir() + " --shots " + host("taken/shots"),
                           "INPUTS\n{SHOT x}{ESC}\n", "q7pc-test");
    EXPECT_EQ(bad.status, 0) << bad.out;
    EXPECT_NE(unwrapped(bad.out).find("q7pc: {SHOT x}: cannot make the screen directory " + host("taken/shots")),
              std::string::npos)
        << bad.out;
    EXPECT_EQ(get("taken"), "a file");
}

// At the prompt a line of {SHOT name} writes the text screen; a text-mode
// snapshot is the 720x400 picture of the 80x25 cells.
TEST_F(Q7pcScreensTest, SnapshotsOfTheTextScreenAtThePrompt) {
    Q7pcRun r = run("", "ECHO hello\n{SHOT prompt}\n{shot again} {SHOT twice}\n{SHOT bad/name}\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("{SHOT name} wants a file name"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Bad command"), std::string::npos) << r.out;
    for (const char* f : {"prompt", "again", "twice"}) {
        SCOPED_TRACE(f);
        PngPicture png = read_png(host(std::string("shots/") + f + ".png"));
        ASSERT_EQ(png.error, "");
        EXPECT_EQ(png.width, 720u);
        EXPECT_EQ(png.height, 400u);
        // The first rows hold the command line and "hello": light grey
        // dots in their first cells.
        int dots = 0;
        for (uint32_t y = 0; y < 48; ++y)
            for (uint32_t x = 0; x < 45; ++x) dots += png.at(x, y) == Rgb{170, 170, 170};
        EXPECT_GT(dots, 20);
    }
}

// Without a window, a graphics screen that waits with the input used up
// is written as a file and its path shown, before the run ends for lack
// of input.
TEST_F(Q7pcScreensTest, AScreenWaitingAtTheEndOfTheInputIsWritten) {
    Q7pcRun r = run("", "INPUTS\n{CLICK 50 60}\n");
    EXPECT_NE(unwrapped(r.out).find("waits for console input"), std::string::npos) << r.out;
    std::string path = host("shots/screen-001.png");
    EXPECT_NE(unwrapped(r.out).find("q7pc: the screen waiting for input is " + path), std::string::npos) << r.out;
    PngPicture png = read_png(path);
    ASSERT_EQ(png.error, "");
    EXPECT_EQ(png.at(53, 60), YELLOW);
    EXPECT_FALSE(fs::exists(host("shots/screen-002.png")));
}

// A display that cannot be opened: q7pc says so once and writes the
// screens as files, as without a display.
TEST_F(Q7pcScreensTest, ADisplayThatCannotBeOpenedGivesFiles) {
    std::string script = host("script.txt");
    put("script.txt", "INPUTS\n{CLICK 50 60}\n");
    Q7pcRun r = run_host_command("env -u WAYLAND_DISPLAY DISPLAY=:32767 " + std::string(Q7_OUT_DIR) +
                                 "/q7pc-test --code host --drive C=" + dir() + " --shots " + host("shots") + " < " + script +
                                 " 2>&1");
    std::string says = "q7pc: no window for the graphics screen (";
    std::string out = unwrapped(r.out);
    size_t at = out.find(says);
    EXPECT_NE(at, std::string::npos) << r.out;
    EXPECT_EQ(out.find(says, at + 1), std::string::npos) << r.out;
    EXPECT_NE(out.find("screens that wait for input go to " + host("shots")), std::string::npos) << r.out;
    EXPECT_NE(unwrapped(r.out).find("q7pc: the screen waiting for input is " + host("shots/screen-001.png")), std::string::npos)
        << r.out;
    EXPECT_TRUE(fs::exists(host("shots/screen-001.png")));
}

// --trace-text: one line a text the graphics layer draws, its bytes
// outside 20h..7Eh and '\' escaped.
TEST_F(Q7pcScreensTest, TraceTextListsEveryText) {
    Q7pcRun r = run("--trace-text " + host("trace.txt"), "INPUTS\n{ESC}\nINPUTS\n{ESC}\n");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(get("trace.txt"), "16 16 15 16 8 INPUTS\n16 40 14 12 6 a\\x09b\\x5Cc\n"
                                     "16 16 15 16 8 INPUTS\n16 40 14 12 6 a\\x09b\\x5Cc\n");
    Q7pcRun bad = run("--trace-text " + host("no/such/dir/trace.txt"), "");
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(unwrapped(bad.out).find("q7pc: --trace-text: cannot write " + host("no/such/dir/trace.txt")), std::string::npos)
        << bad.out;
}

TEST_F(Q7pcScreensTest, TheScreenOptions) {
    struct {
        const char* args;
        const char* says;
    } bad[] = {
        {"--window maybe", "--window wants on or off"},
        {"--shots=", "--shots wants a directory"},
        {"--trace-text=", "--trace-text wants a file"},
    };
    for (const auto& c : bad) {
        Q7pcRun r = run_q7pc("--drive C=" + dir() + " " + c.args, "");
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
    }
    Q7pcRun help = run_q7pc("--help", "");
    for (const char* word : {"--window on|off", "--shots DIR", "--trace-text FILE", "{CLICK x y}", "{RCLICK x y}",
                             "{MOVE x y}", "{SHOT name}", "build/run/screens"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

}  // namespace
