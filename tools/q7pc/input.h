// q7pc's input: owns the sources of the PC's keys and mouse - the
// terminal's keys (tools/q7pc/terminal_keys.h), standard input's lines and
// piped items (tools/q7pc/piped_input.h), the window's events - and the
// input on the mouse (tools/q7pc/mouse_input.h).  It answers the PC's
// keyboard and mouse driver when a program looks for input, as the input
// policy (tools/q7pc/session.h) says, keeps the graphics screen up to date
// meanwhile, and knows whether input came since the program last waited
// for some.  Defined in tools/q7pc/input.cpp.
#pragma once

#include <chrono>

#include "sim/machine.h"
#include "tools/q7pc/graphics_view.h"
#include "tools/q7pc/mouse_input.h"
#include "tools/q7pc/piped_input.h"
#include "tools/q7pc/program_screen.h"
#include "tools/q7pc/session.h"
#include "tools/q7pc/terminal_keys.h"
#include "tools/q7pc/terminal_view.h"

namespace q7pc {

class Input {
public:
    Input(sim::Machine& m, InputPolicy policy, const ProgramScreen& screen, TerminalView& term,
          GraphicsView& graphics);

    // The keyboard looks for keys (sim/keyboard.h, its input callback):
    // the keys typed since the last call queued on the PC's keyboard; with
    // `wait`, until there is one.
    void keyboard_wants(bool wait);
    // The mouse driver is polled (sim/mouse.h, its input callback): true
    // while a user holds the mouse.
    bool mouse_polled();

    // A command starts, and has ended: input given to it and not taken is
    // dropped, the mouse's buttons let go, the terminal back in line mode.
    void command_begins() { gave_input_ = true; }
    void end_command();
    // The terminal's keys are the running program's (raw mode).
    bool terminal_raw() const { return terminal_.raw(); }

    // The line editor's bytes at the prompt (tools/q7pc/terminal_keys.h).
    void prompt_begins() { terminal_.prompt_begins(); }
    // At a terminal: the keys a program left unread kept for the next line.
    void keep_typed_ahead() { terminal_.keep_typed_ahead(); }
    bool prompt_byte(char& c) { return terminal_.prompt_byte(c); }

private:
    // One source for each policy.
    void keys_from_terminal(bool wait);
    void keys_from_lines(bool wait);
    void keys_from_pipe(bool wait);
    // The window's keys and mouse given to the PC; true when a key was
    // pressed or a button.
    bool window_input(int timeout_ms);
    // Piped items given (tools/q7pc/piped_input.h); true when one was.
    bool deliver(bool keyboard_waits);
    // True when standard input has a line (or its end) to read now; with
    // `wait`, waits for one, or for a key or a click in the window (false
    // then).
    bool stdin_ready(bool wait);
    // Input given but not yet taken: piped items, a click's release, keys
    // queued.
    bool input_left();
    // Input was asked for and none came: the graphics screen as a file,
    // once a wait.
    void waiting();
    int poll_timeout();
    void timer_ticks();

    sim::Machine& m_;
    const InputPolicy policy_;
    const ProgramScreen& screen_;
    TerminalView& term_;
    GraphicsView& graphics_;
    MouseInput mouse_;
    TerminalKeys terminal_;
    PipedInput piped_;
    bool gave_input_ = true;  // input given since the last wait without any

    // Polls in quick succession idle the host.
    std::chrono::steady_clock::time_point last_poll_{};
    int quick_polls_ = 0;
};

}  // namespace q7pc
