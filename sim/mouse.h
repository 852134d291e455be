// The mouse driver of the simulated PC (int 33h), present after
// Machine::attach_mouse().  Without it int 33h leads to an IRET: every
// register comes back as it went in, so a reset (AX = 0000h) returns
// AX = 0000h, "no driver", as on DOS with no mouse driver loaded.
//
// Functions: 0000h reset and 0021h software reset (AX = FFFFh, BX = number
// of buttons; cursor hidden, position at the centre, counters cleared),
// 0001h/0002h show/hide the cursor (an internal count, shown at 0 and
// above, starting at -1), 0003h position and buttons, 0004h set position,
// 0005h press information and 0006h release information (AX = button
// state, BX = presses or releases of button BX since the last such call,
// CX/DX = position at the last one), 0007h/0008h horizontal/vertical range.
// Others leave the registers alone.
//
// The user's hand is a script of steps.  Each call of 0003h or 0005h first
// takes the next step, if any: the buttons it holds (bits 0 left, 1 right,
// 2 middle) and, where it gives one, a new position; a press or release is
// counted where the state changes.  A step with `polls` > 1 stays for that
// many calls.  With the script used up the buttons are released, so a
// program polling "while a button is held" always ends; a program that keeps
// polling an empty script with no console input either ends its run with a
// fault, like one waiting for console input that never comes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <vector>

#include "pc/types.h"

namespace sim {

class Machine;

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
    Mouse(Machine& m, int buttons);
    Mouse(const Mouse&) = delete;
    Mouse& operator=(const Mouse&) = delete;

    // Steps are appended to what is left of the script.
    void script(std::initializer_list<MouseStep> steps);
    void script(const std::vector<MouseStep>& steps);
    void clear_script() { steps_.clear(); }
    size_t steps_left() const { return steps_.size(); }

    uint8_t buttons() const { return state_; }
    int16_t x() const { return x_; }
    int16_t y() const { return y_; }
    int cursor_count() const { return cursor_; }
    bool cursor_shown() const { return cursor_ >= 0; }
    int resets() const { return resets_; }
    int button_count() const { return nbuttons_; }

    void service(pc::Regs& r);

private:
    void reset();
    void step();
    void set_buttons(uint8_t b);
    void clamp();
    int button_index(uint16_t bx) const;

    Machine& m_;
    int nbuttons_;
    std::deque<MouseStep> steps_;
    uint8_t state_ = 0;
    int16_t x_ = 0, y_ = 0;
    int16_t xmin_ = 0, xmax_ = 639, ymin_ = 0, ymax_ = 199;
    int cursor_ = -1;
    int resets_ = 0;
    uint16_t presses_[3] = {}, releases_[3] = {};
    int16_t press_x_[3] = {}, press_y_[3] = {}, release_x_[3] = {}, release_y_[3] = {};
};

}  // namespace sim
