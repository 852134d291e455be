// The mouse driver of the simulated PC (int 33h), present after
// Hardware::attach_mouse().  Without it int 33h leads to an IRET: every
// register comes back as it went in, so a reset (AX = 0000h) returns
// AX = 0000h, "no driver", as on DOS with no mouse driver loaded.
//
// Functions: 0000h reset and 0021h software reset (AX = FFFFh, BX = number
// of buttons; cursor hidden, position at the centre, counters cleared; the
// two differ only in that 0000h would also reset the mouse hardware, which
// this driver does not have), 0001h/0002h show/hide the cursor (the
// driver's show counter: it starts at -1, 0001h raises it but never above
// 0, 0002h lowers it; the cursor shows only while it is 0), 0003h position
// and buttons, 0004h set position,
// 0005h press information and 0006h release information (AX = button
// state, BX = presses or releases of button BX since the last such call,
// CX/DX = position at the last one), 0007h/0008h horizontal/vertical range.
// Others leave the registers alone.
//
// The user's input is a script of steps.  Each call of 0003h or 0005h first
// takes the next step, if any: the buttons it holds (bits 0 left, 1 right,
// 2 middle) and, where it gives one, a new position; a press or release is
// counted where the state changes.  A step with `polls` > 1 stays for that
// many calls.  With the script used up the buttons are released, so a
// program polling "while a button is held" always ends; a program that keeps
// polling an empty script with no console input either ends its run with a
// fault, like one waiting for console input that never comes.
//
// A live input source (set_input_source(): a front end's window) is asked
// first at each call of 0003h and 0005h; it moves the mouse and presses its
// buttons with move() and set_buttons(), and says whether a user holds the
// mouse: then the buttons stay as it set them when the script is empty, and
// the poll counts as the user being there rather than as an empty script.
// A call made while a timer tick is raised (a resident program's 1Ch
// handler, Hardware::in_tick()) asks no input source and lets no button go.
//
// The cursor.  The driver draws nothing into display memory: a front end
// draws the cursor over what it shows while cursor_shown() (sim/bios/screen.h).
// On a PC the driver would draw it into display memory itself, and a
// program that draws while it is shown draws under or over it and spoils
// the picture; so the machine counts every display memory write a program
// makes (A0000h..BFFFFh: pokes, block moves, byte views) while the cursor
// is shown, with the address of the first one (drawn_while_shown()).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <vector>

#include "pc/types.h"

namespace sim {

class Hardware;

enum : uint8_t { MOUSE_LEFT = 1, MOUSE_RIGHT = 2, MOUSE_MIDDLE = 4 };

struct MouseStep {
    uint8_t buttons = 0;
    int16_t x = -1, y = -1;  // -1: the position stays
    uint16_t polls = 1;      // how many calls of 0003h/0005h the step lasts
};

inline constexpr MouseStep press_left{MOUSE_LEFT};
inline constexpr MouseStep press_right{MOUSE_RIGHT};
inline constexpr MouseStep press_middle{MOUSE_MIDDLE};
inline constexpr MouseStep release{0};
inline MouseStep hold(uint8_t buttons, uint16_t polls) { return MouseStep{buttons, -1, -1, polls}; }
inline MouseStep move_to(int16_t x, int16_t y, uint8_t buttons = 0) { return MouseStep{buttons, x, y, 1}; }

class Mouse {
public:
    Mouse(Hardware& m, int buttons);
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    // Steps are appended to what is left of the script.
    void script(std::initializer_list<MouseStep> steps);
    void script(const std::vector<MouseStep>& steps);
    size_t steps_left() const { return steps_.size(); }

    uint8_t buttons() const { return state_; }
    int16_t x() const { return x_; }
    int16_t y() const { return y_; }
    int cursor_count() const { return cursor_; }
    bool cursor_shown() const { return cursor_ == 0; }
    int resets() const { return resets_; }

    // --- The live input source -------------------------------------------------
    // Asked at each call of 0003h and 0005h before the script's step; true
    // while a user holds the mouse (see the top of this file).
    void set_input_source(std::function<bool()> source) { source_ = std::move(source); }
    // The mouse moved to x, y (in the driver's coordinates; kept inside its
    // range) and the buttons now held (MOUSE_LEFT | ...): a press or
    // release is counted where a button changes, at the position then.
    void move(int16_t x, int16_t y);
    void set_buttons(uint8_t b);
    // The range the driver keeps the position in (0007h/0008h, or the
    // screen at the last reset).
    int16_t x_min() const { return xmin_; }
    int16_t x_max() const { return xmax_; }
    int16_t y_min() const { return ymin_; }
    int16_t y_max() const { return ymax_; }

    // --- Drawing while the cursor is shown ------------------------------------
    struct DrawnWhileShown {
        uint32_t writes = 0;  // display memory bytes written while the cursor was shown
        uint32_t first = 0;   // linear address of the first of them
    };
    const DrawnWhileShown& drawn_while_shown() const { return drawn_; }
    void clear_drawn_while_shown() { drawn_ = DrawnWhileShown{}; }
    // The machine reports each display memory write (len bytes at linear).
    void display_written(uint32_t linear, uint32_t len) {
        if (!cursor_shown() || len == 0) return;
        if (drawn_.writes == 0) drawn_.first = linear;
        drawn_.writes += len;
    }

    void service(pc::Regs& r);

private:
    void reset();
    void step();
    void clamp();
    int button_index(uint16_t bx) const;

    Hardware& m_;
    int nbuttons_;
    std::deque<MouseStep> steps_;
    uint8_t state_ = 0;
    int16_t x_ = 0, y_ = 0;
    int16_t xmin_ = 0, xmax_ = 639, ymin_ = 0, ymax_ = 199;
    int cursor_ = -1;
    int resets_ = 0;
    std::function<bool()> source_;
    bool in_source_ = false;
    DrawnWhileShown drawn_;
    uint16_t presses_[3] = {}, releases_[3] = {};
    int16_t press_x_[3] = {}, press_y_[3] = {}, release_x_[3] = {}, release_y_[3] = {};
};

}  // namespace sim
