// q7pc's input from standard input when it is not the terminal's keys:
// owns the end of the input and the piped items (tools/q7pc/piped.h) of
// the lines given to a program that shows its own screen, which reach the
// program in order, each once it has taken the ones before it.  Defined in
// tools/q7pc/piped_input.cpp.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "sim/machine.h"
#include "tools/q7pc/graphics_view.h"
#include "tools/q7pc/mouse_input.h"
#include "tools/q7pc/piped.h"
#include "tools/q7pc/terminal_view.h"

namespace q7pc {

// One line of standard input without its line end (LF or CR LF); false at
// the end of the input.
bool read_stdin_line(std::string& line);

// True when a line of standard input can be read without waiting.
bool stdin_line_waiting();

class PipedInput {
public:
    // Keys go to `m`'s keyboard, clicks and moves through `mouse`,
    // snapshots are written by `graphics`, messages go through `term`.
    PipedInput(sim::Machine& m, MouseInput& mouse, TerminalView& term, GraphicsView& graphics)
        : m_(m), mouse_(mouse), term_(term), graphics_(graphics) {}

    // The next line of standard input; false at its end, and from then on.
    bool next_line(std::string& line);
    bool at_end() const { return ended_; }

    // `line` typed as it is and Enter, for a program that reads lines; a
    // character that no key types is reported and the line skipped.
    void type_line(const std::string& line);
    // The items of `line` after those waiting; a line with a bad {NAME} or
    // a character that no key types is reported and skipped.
    void add_items(const std::string& line);
    bool has_items() const { return !items_.empty(); }
    void clear() { items_.clear(); }

    // The program has looked for a key and found none.
    void keyboard_polled() { ++empty_polls_; }
    // The items waiting, in order, each when the ones before are used up
    // (`keyboard_waits`: the program waits for a key); true when one was
    // given.
    bool deliver(bool keyboard_waits);

private:
    sim::Machine& m_;
    MouseInput& mouse_;
    TerminalView& term_;
    GraphicsView& graphics_;
    bool ended_ = false;
    std::deque<InputItem> items_;
    uint32_t empty_polls_ = 0;  // keyboard polls that found no key since the last key given
    bool told_no_mouse_ = false;
};

}  // namespace q7pc
