// The int 33h mouse driver as programs call it: the show counter, press
// information per button, the two resets, the driver absent, the live input
// source of a front end, and the record of display memory written while the
// cursor is shown.
#include <functional>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "sim/hardware/mouse.h"
#include "sim/hardware/q7.h"
#include "tests/q7_fixture.h"
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;

// 0003h called once for each entry: the buttons held (BX) and the
// position (CX, DX) it gives each time.
struct Status {
    uint16_t bx, cx, dx;
};
void expect_statuses(const std::vector<Status>& want) {
    for (size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        pc::Regs r = mouse(0x0003);
        EXPECT_EQ(r.bx, want[i].bx);
        EXPECT_EQ(r.cx, want[i].cx);
        EXPECT_EQ(r.dx, want[i].dx);
    }
}

class MouseDriverTest : public BareQ7Test {};

// 0001h and 0002h move the driver's counter; the cursor shows only at 0.
TEST_F(MouseDriverTest, TheShowCounter) {
    sim::Mouse& ms = machine().attach_mouse();
    struct {
        uint16_t ax;
        int counter;
        bool shown;
    } steps[] = {
        {0x0021, -1, false},  // a reset hides it
        {0x0001, 0, true},
        {0x0001, 0, true},    // never above 0
        {0x0002, -1, false},
        {0x0002, -2, false},
        {0x0001, -1, false},  // one show undoes one hide only
        {0x0001, 0, true},
        {0x0000, -1, false},  // the other reset hides it too
        {0x0002, -2, false},
        {0x0021, -1, false},  // and starts the counter again at -1
        {0x0001, 0, true},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(&s - steps);
        mouse(s.ax);
        EXPECT_EQ(ms.cursor_count(), s.counter);
        EXPECT_EQ(ms.cursor_shown(), s.shown);
    }
}

// 0005h with BX = button: AX the buttons held now, BX the presses of that
// button since its last 0005h, CX/DX where it was last pressed.  Each
// button keeps its own count and position.
TEST_F(MouseDriverTest, PressInformationPerButton) {
    sim::Mouse& ms = machine().attach_mouse(3);
    video(0x0012);
    mouse(0x0021);
    // The script: left pressed at 10,20 and again at 50,60; right pressed at
    // 70,80 while the left is up; middle with right at 90,100.
    ms.script({sim::move_to(10, 20, sim::MOUSE_LEFT), sim::release, sim::move_to(50, 60, sim::MOUSE_LEFT),
               sim::move_to(70, 80, 0), sim::move_to(70, 80, sim::MOUSE_RIGHT),
               sim::move_to(90, 100, sim::MOUSE_RIGHT | sim::MOUSE_MIDDLE), sim::release});
    for (int i = 0; i < 6; ++i) mouse(0x0003);  // six steps taken, nothing asked yet
    struct {
        uint16_t bx;
        uint16_t held, count, x, y;
    } reads[] = {
        {0, 0, 2, 50, 60},   // the release is the seventh step, taken by this call
        {0, 0, 0, 50, 60},   // asked again: no new press, the position stays
        {1, 0, 1, 70, 80},
        {2, 0, 1, 90, 100},
        {2, 0, 0, 90, 100},
        {3, 0, 0, 0, 0},     // no such button
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(&r - reads);
        pc::Regs out = mouse(0x0005, r.bx);
        EXPECT_EQ(out.ax, r.held);
        EXPECT_EQ(out.bx, r.count);
        EXPECT_EQ(out.cx, r.x);
        EXPECT_EQ(out.dx, r.y);
    }
    // 0003h: the buttons held and the position, step by step.
    ms.script({sim::move_to(5, 6, sim::MOUSE_LEFT | sim::MOUSE_RIGHT), sim::move_to(7, 8, sim::MOUSE_MIDDLE)});
    expect_statuses({{3, 5, 6}, {4, 7, 8}, {0, 7, 8}});
}

// 0000h and 0021h answer alike (AX = FFFFh, BX = the buttons) and put the
// driver back to its start: cursor hidden, position at the centre of the
// screen of the current mode, range the whole screen, press counts
// cleared.  A two-button mouse never reports a middle button.
TEST_F(MouseDriverTest, BothResetsAndTheButtonCount) {
    struct {
        uint16_t ax;
        int buttons;
    } cases[] = {{0x0000, 2}, {0x0021, 2}, {0x0000, 3}, {0x0021, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.ax << " with " << c.buttons << " buttons");
        sim::Q7Config config = sim::Q7Config::q7_2mb();
        attach_q7(config);
        sim::Mouse& ms = machine().attach_mouse(c.buttons);
        video(0x0012);
        // Some state to undo: the cursor shown, a small range, presses.
        mouse(0x0001);
        mouse(0x0007, 0, 100, 200);
        mouse(0x0008, 0, 10, 20);
        ms.script({sim::move_to(150, 15, sim::MOUSE_LEFT | sim::MOUSE_MIDDLE)});
        pc::Regs before = mouse(0x0003);
        EXPECT_EQ(before.bx, c.buttons == 3 ? 5 : 1);
        pc::Regs r = mouse(c.ax, 0x1111, 0x2222, 0x3333);
        EXPECT_EQ(r.ax, 0xFFFF);
        EXPECT_EQ(r.bx, c.buttons);
        EXPECT_FALSE(ms.cursor_shown());
        EXPECT_EQ(mouse(0x0005, 0).bx, 0);  // the press before the reset is forgotten
        pc::Regs at = mouse(0x0003);
        EXPECT_EQ(at.cx, 320);
        EXPECT_EQ(at.dx, 240);
        EXPECT_EQ(ms.x_max(), 639);
        EXPECT_EQ(ms.y_max(), 479);
        mouse(0x0004, 0, 5000, 5000);
        at = mouse(0x0003);
        EXPECT_EQ(at.cx, 639);
        EXPECT_EQ(at.dx, 479);
    }
}

// Without a driver int 33h leads to an IRET, as DOS leaves it: the byte at
// the vector is CFh and every register comes back as it went in, so both
// resets report AX = 0000h/0021h, "no driver".  A loaded driver's entry is
// code.
TEST_F(MouseDriverTest, NoDriverAnswersNoReset) {
    auto entry_byte = [&] {
        pc::Far v = machine().vector(0x33);
        return pc::peek8(v.seg, v.off);
    };
    EXPECT_EQ(entry_byte(), 0xCF);
    for (uint16_t ax : {0x0000, 0x0021}) {
        pc::Regs r = mouse(ax, 0x1234);
        EXPECT_EQ(r.ax, ax);
        EXPECT_EQ(r.bx, 0x1234);
    }
    machine().attach_mouse();
    EXPECT_NE(entry_byte(), 0xCF);
    EXPECT_EQ(mouse(0x0021).ax, 0xFFFF);
}

// A front end's input source: it moves the mouse and holds the buttons
// while a user is there; presses are counted where the mouse is.  A source
// that has no user leaves the script's rules: buttons let go, empty polls
// counted.
TEST_F(MouseDriverTest, TheLiveInputSource) {
    sim::Mouse& ms = machine().attach_mouse();
    video(0x0012);
    mouse(0x0021);
    struct Move {
        int16_t x, y;
        uint8_t buttons;
    };
    std::vector<Move> moves = {{100, 50, 0}, {100, 50, sim::MOUSE_LEFT}, {700, -5, sim::MOUSE_LEFT},
                               {200, 300, 0}, {200, 300, sim::MOUSE_RIGHT}};
    size_t next = 0;
    bool user = true;
    int asked = 0;
    ms.set_input_source([&] {
        ++asked;
        if (next < moves.size()) {
            ms.move(moves[next].x, moves[next].y);
            ms.set_buttons(moves[next].buttons);
            ++next;
        }
        return user;
    });
    expect_statuses({{0, 100, 50}, {1, 100, 50}, {1, 639, 0}, {0, 200, 300}, {2, 200, 300}, {2, 200, 300}});
    EXPECT_EQ(asked, 6);
    pc::Regs left = mouse(0x0005, 0);
    EXPECT_EQ(left.bx, 1);
    EXPECT_EQ(left.cx, 100);
    EXPECT_EQ(left.dx, 50);
    pc::Regs right = mouse(0x0005, 1);
    EXPECT_EQ(right.ax, 2);  // still held: the user holds it
    EXPECT_EQ(right.bx, 1);
    EXPECT_EQ(right.cx, 200);
    // A user who holds the button: polls go on past the limit of an
    // empty script.
    for (uint32_t i = 0; i < sim::Machine::POLL_LIMIT + 10; ++i) ASSERT_EQ(mouse(0x0003).bx, 2);
    // No user: the script's rules, the button let go and the run ended
    // after the limit.
    user = false;
    EXPECT_EQ(mouse(0x0003).bx, 0);
    EXPECT_THROW(
        for (uint32_t i = 0; i < sim::Machine::POLL_LIMIT + 10; ++i) mouse(0x0003), sim::Fault);
}

// What a program draws while the cursor is shown: every display memory
// byte written (A0000h..BFFFFh), and where the first one went.
TEST_F(MouseDriverTest, DrawingWhileTheCursorIsShownIsRecorded) {
    struct Case {
        const char* what;
        uint8_t mode;
        bool shown;
        std::function<void()> draw;
        uint32_t writes, first;
    };
    uint8_t bytes[100] = {};
    std::vector<Case> cases = {
        {"a poke into the window, cursor hidden", 0x12, false, [] { pc::poke8(0xA000, 0x10, 0xFF); }, 0, 0},
        {"a poke into the window", 0x12, true, [] { pc::poke8(0xA000, 0x10, 0xFF); }, 1, 0xA0010},
        {"a word poke", 0x12, true, [] { pc::poke16(0xA000, 0x20, 0xFFFF); }, 2, 0xA0020},
        {"a block copy", 0x12, true, [&] { pc::copy_to_far(0xA000, 0x200, bytes, sizeof bytes); }, 100, 0xA0200},
        {"a fill", 0x12, true, [] { pc::fill_far(0xA000, 0x300, 7, 50); }, 50, 0xA0300},
        {"the text buffer", 0x03, true, [] { pc::poke8(0xB800, 0x00A0, 'x'); }, 1, 0xB80A0},
        {"a copy into the text buffer", 0x03, true, [&] { pc::copy_to_far(0xB800, 0, bytes, 10); }, 10, 0xB8000},
        {"ordinary memory", 0x12, true, [] { pc::poke8(0x9000, 0x10, 1); }, 0, 0},
        {"reads only", 0x12, true, [] { (void)pc::peek8(0xA000, 0x10); }, 0, 0},
        {"a byte view of a 256-colour window", 0, true,
         [] {
             pc::Regs r = regs();
             r.ax = 0x4F02;
             r.bx = 0x101;
             pc::intcall(0x10, &r, &r);
             pc::FarBytes view(0xA000, 0x400);
             view.set(5, 9);
         },
         0x400, 0xA0000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Q7Config config = sim::Q7Config::q7_2mb();
        attach_q7(config);
        sim::Mouse& ms = machine().attach_mouse();
        if (c.mode) video(c.mode);
        native([&] {
            mouse(0x0021);
            if (c.shown) mouse(0x0001);
            c.draw();
            mouse(0x0002);
            pc::poke8(0xA000, 0x8000, 1);  // hidden again: not counted
        });
        EXPECT_EQ(ms.drawn_while_shown().writes, c.writes);
        EXPECT_EQ(ms.drawn_while_shown().first, c.first);
    }
    sim::Mouse& ms = *machine().mouse();
    ms.clear_drawn_while_shown();
    EXPECT_EQ(ms.drawn_while_shown().writes, 0u);
}

}  // namespace
