// q7pc's presentation on standard output: owns the text written there
// (console output as UTF-8, the bells), the PC's text screen drawn on a
// terminal, the record of the command running (the screen before it and
// what it wrote to the console) and of the prompt (its screen, and whether
// a resident program has drawn over it).  Messages go to standard error,
// after the text written so far.  Defined in tools/q7pc/terminal_view.cpp.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "sim/machine.h"
#include "tools/q7pc/terminal.h"

namespace q7pc {

class TerminalView {
public:
    // `draws_screens`: standard input and output are a terminal, where the
    // PC's screen is drawn (InputPolicy::RawTerminal).
    TerminalView(sim::Machine& m, bool draws_screens);

    // --- Text ------------------------------------------------------------------
    // Console output of the PC (code page 437, CR LF line ends) as UTF-8
    // text; while `program_screen_shown` (a program that shows its own text
    // screen has the terminal's keys) that screen is drawn instead.
    void console(const char* p, size_t n, bool program_screen_shown);
    // q7pc's own text, converted as console output is.
    void write(const std::string& s);
    // Bytes written as they are (a prompt, escape sequences).
    void say(const std::string& s);
    // A CR held back (it may start a CR LF) written out.
    void finish();
    // A line on standard error.
    void note(const std::string& message);
    // The PC's bells rung since the last call rung on the terminal.
    void ring_bells();

    // --- The PC's screen -------------------------------------------------------
    // Drawn on the terminal (text modes only); `now` draws it even when it
    // was drawn a moment ago.
    void show_screen(bool now);
    // The terminal was used for something else: drawn whole next time.
    void invalidate() { renderer_.invalidate(); }

    // --- Commands and the prompt -----------------------------------------------
    // At the start: a terminal smaller than the PC's screen is told so.
    void greet();
    // A command starts: the screen as it is, nothing written yet.
    void command_begins();
    // `s` on the PC's screen as the command's console output (the command
    // line as COMMAND.COM echoes it).
    void echo(const std::string& s);
    // After a command: the terminal left as the PC's screen is.
    void end_command();
    // The line editor is about to show the prompt, and has ended.
    void prompt_begins();
    void prompt_ends() { renderer_.invalidate(); }
    // After keys typed at the prompt: a resident program that draws on the
    // screen (SLEEPON's panel) has the PC's screen drawn on the terminal
    // until it has put back what was there.  True when it has just done so
    // and the editor is to draw its line again.
    bool after_prompt_keys();

private:
    void text(const char* p, size_t n);
    void view_size();

    sim::Machine& m_;
    const bool draws_screens_;
    const bool bells_;  // standard output a terminal: the PC's bells ring there
    bool pending_cr_ = false;
    unsigned bells_rung_;
    Renderer renderer_;
    int view_rows_ = 0;

    // The command running: the screen before it and everything written to
    // the console since, and whether its screen was drawn.
    Screen before_;
    std::string written_;
    bool drawn_ = false;
    std::chrono::steady_clock::time_point last_draw_{};

    // The prompt: the screen when it was shown, and whether a resident
    // program has drawn over it.
    Screen at_prompt_;
    bool drawn_over_ = false;
};

}  // namespace q7pc
