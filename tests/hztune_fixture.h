// HZTUNE's graphic menus on the simulated PC: a Q7 board, the program in
// C:\UTIL with its font file, and the user as a list of steps.
//
// A step is what the user does when the program next waits for input with
// nothing left to read: keys typed, mouse steps, or something done to the
// machine first (a file removed).  Before each step the screen is taken as
// a shot: the picture, the video mode and the texts drawn since the shot
// before (the graphics layer's text trace).  So shot i is what the user saw
// when step i came.
//
// The mouse cursor is watched throughout: the machine's record of display
// memory written while the cursor shows, and a hook on int 33h in front of
// the driver that takes the screen when the cursor appears and compares it
// when it goes, and counts a show that left the cursor hidden (hidden twice
// before).  Every test ends with none of them and the cursor hidden.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "gfx/fonts.h"
#include "hztune/app/widgets.h"
#include "sim/hardware/mouse.h"
#include "sim/hardware/q7.h"
#include "tests/q7_fixture.h"

// Everything here in its own namespace: other fixtures of the same test
// program have types of the same names (INSTALL's Shot).
namespace hzt {

// A text the graphics layer drew: its top left, colour, the cell height of
// the font it was drawn in (the strikes HZTUNE selects are 12, 15 and 26
// high; the BIOS font's cells are 16) and the text.
struct TracedText {
    int x, y, colour, height;
    std::string text;
    bool operator==(const TracedText& o) const {
        return x == o.x && y == o.y && colour == o.colour && height == o.height && text == o.text;
    }
};

inline std::ostream& operator<<(std::ostream& os, const TracedText& t) {
    return os << "\"" << t.text << "\" at (" << t.x << ", " << t.y << ") colour " << t.colour << " font h"
              << t.height;
}

struct MenuStep {
    std::string keys;
    std::vector<sim::MouseStep> mouse;
    std::function<void()> before;  // done to the machine before the input
};

// A click: the left button pressed at (x, y) and released.
inline std::vector<sim::MouseStep> click(int x, int y, uint8_t button = sim::MOUSE_LEFT) {
    return {sim::move_to((int16_t)x, (int16_t)y, button), sim::release};
}

// Extended keys as the console gives them.
inline const std::string UP = std::string("\0\x48", 2), DOWN = std::string("\0\x50", 2),
                         LEFT = std::string("\0\x4B", 2), RIGHT = std::string("\0\x4D", 2);
inline const std::string ENTER = "\r", ESC = "\x1b";

struct Shot {
    bool graphics = false;  // a mode with pixels
    int vbe_mode = -1;      // the VBE mode when one was set through 4F02h
    int width = 0;
    std::vector<uint8_t> picture;
    std::vector<TracedText> texts;  // drawn since the shot before
    bool cursor_shown = false;
    int pixel(int x, int y) const { return picture.at((size_t)y * width + x); }
    bool drew(const TracedText& t) const {
        for (const auto& d : texts)
            if (d == t) return true;
        return false;
    }
    // The texts drawn with this text, wherever.
    std::vector<TracedText> find(const std::string& text) const {
        std::vector<TracedText> out;
        for (const auto& d : texts)
            if (d.text == text) out.push_back(d);
        return out;
    }
};

class HztuneScreenTest : public Q7Test {
protected:
    void SetUp() override {
        Q7Test::SetUp();
        prepare();
    }
    // Whatever the test did: nothing was drawn under the cursor, no show
    // failed to show it, and it is hidden at the end.
    void TearDown() override {
        EXPECT_EQ(drawn_under_cursor_, 0) << "drawings while the mouse cursor showed";
        if (machine().mouse()) {
            EXPECT_EQ(machine().mouse()->drawn_while_shown().writes, 0u)
                << "display memory written while the mouse cursor showed, first at "
                << machine().mouse()->drawn_while_shown().first;
        }
        EXPECT_EQ(shows_left_hidden_, 0) << "cursor shows that left it hidden";
        EXPECT_FALSE(cursor_shown_now()) << "the mouse cursor is still shown";
        Q7Test::TearDown();
    }

    // A fresh machine: a board (1 or 2 MB), with or without a mouse driver.
    void board(bool one_mb, bool mouse = true) {
        new_machine();
        sim::Q7Config c;
        c.memory_kb = one_mb ? 1024 : 2048;
        machine().attach_q7(c);
        if (mouse) machine().attach_mouse();
        prepare();
    }

    void profile(const std::string& text) { put("UTIL/HZTUNE.CFG", text); }
    std::string saved_profile() { return get("UTIL/HZTUNE.CFG"); }

    // HZTUNE with the command tail, the user doing `steps`; its exit code.
    int run_menus(std::vector<MenuStep> steps, const std::string& tail = "/C") {
        steps_ = std::move(steps);
        next_ = 0;
        shots.clear();
        texts_.clear();
        machine().clear_events();  // this run's events only
        return run("C:\\UTIL\\HZTUNE.EXE", tail);
    }

    // Program code in a fresh process, with the same watch and steps.
    void native_steps(std::vector<MenuStep> steps, std::function<void()> body) {
        steps_ = std::move(steps);
        next_ = 0;
        shots.clear();
        texts_.clear();
        native(body);
    }

    // Shot i, or a failure when the run did not get that far.
    const Shot& shot(size_t i) {
        static Shot none;
        if (i >= shots.size()) {
            ADD_FAILURE() << "no shot " << i << ": " << shots.size() << " taken";
            return none;
        }
        return shots[i];
    }
    size_t steps_taken() const { return next_; }
    // Texts drawn since the last shot.
    const std::vector<TracedText>& texts_since_last_shot() const { return texts_; }

    // The cursor watch's findings.
    int drawn_under_cursor() const { return drawn_under_cursor_; }
    int shows_left_hidden() const { return shows_left_hidden_; }
    int cursor_shows() const { return cursor_shows_; }
    int mouse_calls() const { return mouse_calls_; }
    bool cursor_shown_now() { return machine().mouse() && machine().mouse()->cursor_shown(); }
    void forget_cursor_findings() {
        drawn_under_cursor_ = shows_left_hidden_ = cursor_shows_ = mouse_calls_ = 0;
        if (machine().mouse()) machine().mouse()->clear_drawn_while_shown();
    }

    std::vector<Shot> shots;

    // Program side, for code run directly: the fonts of C:\UTIL\HZTUNE.INI
    // registered as HZTUNE registers them, the menus' font selected.
    static void load_fonts() {
        gfx::reset_fonts();
        ASSERT_GT(gfx::register_font_file("C:\\UTIL\\HZTUNE.INI"), 0);
        ASSERT_EQ(gfx::select_font(hztune::FONT_TEXT), 1);
    }

private:
    void prepare() {
        mkdir_host("UTIL");
        put("UTIL/HZTUNE.INI", font_file());
        machine().set_text_trace([this](const sim::Machine::TextTrace& t) {
            texts_.push_back(TracedText{t.x, t.y, t.colour, t.height, t.text});
        });
        machine().set_input_wanted([this](bool wait) { next_step(wait); });
        forget_cursor_findings();
        watch_cursor();
    }

    // The font file the build makes for the disk.
    static std::string font_file() { return read_host(std::string(Q7_OUT_DIR) + "/HZTUNE.INI"); }

    bool graphics() { return q7().mode().model != sim::MemoryModel::TEXT; }

    void take_shot() {
        Shot s;
        s.graphics = graphics();
        s.vbe_mode = q7().mode_set_by_vbe() ? q7().mode().number : -1;
        if (s.graphics) {
            s.width = q7().mode().width;
            s.picture = q7().picture();
        }
        s.texts = std::move(texts_);
        texts_.clear();
        s.cursor_shown = cursor_shown_now();
        if (s.cursor_shown && s.graphics && s.picture != under_cursor_) ++drawn_under_cursor_;
        shots.push_back(std::move(s));
    }

    // The program wants input and has none: the next step, unless the
    // mouse is still going through the last one.
    void next_step(bool wait) {
        if (machine().depth() == 0) return;  // a test looking, not the program
        if (machine().mouse() && machine().mouse()->steps_left() > 0) return;
        if (next_ >= steps_.size()) return;
        take_shot();
        MenuStep& s = steps_[next_++];
        if (s.before) s.before();
        // The mouse, too, moves once the program looks: first a moment with
        // no button down, so that a program that waits for the buttons to
        // be let go before it looks for a click (a test picture, the DDC
        // page) sees the click as a fresh one.
        if (!s.mouse.empty()) {
            machine().mouse()->script({sim::release});
            machine().mouse()->script(s.mouse);
        }
        // Typed once the program asks: a program that first throws away
        // the keys waiting (a test picture) still gets them.  A read that
        // waits takes them at once.
        if (!s.keys.empty()) {
            if (wait) machine().feed_input(s.keys);
            else machine().feed_input_later(s.keys, 1);
        }
    }

    void watch_cursor() {
        pc::Far old = machine().vector(0x33);
        pc::Far at{0x0000, 0x04F8};
        machine().set_callback(at, [this, old](pc::Regs& r) {
            ++mouse_calls_;
            uint16_t fn = r.ax;
            bool was = cursor_shown_now();
            machine().call_far(old, r);
            bool now = cursor_shown_now();
            if (fn == 0x0001) {
                ++cursor_shows_;
                if (!now) ++shows_left_hidden_;
            }
            // The screen as the cursor appears, and whether it is the same
            // as the cursor goes (or is reset away).
            if (!was && now && graphics()) under_cursor_ = q7().picture();
            if (was && !now && graphics() && q7().picture() != under_cursor_) ++drawn_under_cursor_;
        });
        machine().set_vector(0x33, at);
    }

    std::vector<MenuStep> steps_;
    size_t next_ = 0;
    std::vector<TracedText> texts_;
    std::vector<uint8_t> under_cursor_;
    int drawn_under_cursor_ = 0, shows_left_hidden_ = 0, cursor_shows_ = 0, mouse_calls_ = 0;
};

}  // namespace hzt
