// q7pc's input from the terminal: owns the terminal's raw mode (the keys of
// a running program, read as they are pressed), the bytes waiting for the
// line editor at the prompt, and whether the terminal is gone.  Ctrl-\ (FS)
// ends q7pc, since Ctrl-C is a key of the PC.  Defined in
// tools/q7pc/terminal_keys.cpp.
#pragma once

#include <string>
#include <vector>

#include "sim/hardware/keyboard.h"
#include "sim/machine.h"
#include "tools/q7pc/terminal.h"
#include "tools/q7pc/terminal_view.h"

namespace q7pc {

// Ends q7pc at once: the terminal back in its mode (the exit handlers of
// tools/q7pc/terminal.h), exit code 130 as for an interrupted program.
[[noreturn]] void quit_from_terminal(const char* why = "Ctrl-\\");

class TerminalKeys {
public:
    // The keys typed at the prompt go to `m`'s keyboard; what they leave on
    // the screen is shown through `term`.
    TerminalKeys(sim::Machine& m, TerminalView& term) : m_(m), term_(term) {}

    // --- A program's keys ------------------------------------------------------
    // The terminal in raw mode for the program (the text written so far
    // finished first); back in line mode at leave().
    void enter_raw();
    void leave() { raw_.leave(); }
    bool raw() const { return raw_.active(); }
    // True while nothing typed waits to be read.
    bool none_typed() const;
    // The PC keys typed within `timeout_ms` (-1: until something is typed
    // or the terminal is gone) added to `keys`.
    void read(int timeout_ms, std::vector<sim::KeyStroke>& keys);
    bool gone() const { return gone_; }

    // --- The prompt ------------------------------------------------------------
    // The keys typed ahead are the next command line's first, as DOS keeps
    // them for it: those typed while the last line ran stay the editor's,
    // and those a program left in the PC's keyboard when it ended are
    // taken for it here (at the end of each command, and as a line begins).
    void keep_typed_ahead();
    void prompt_begins() { keep_typed_ahead(); }
    // A byte for the line editor; false when the terminal is gone.  Each
    // key typed at the prompt is typed on the PC's keyboard first; only a
    // key that reaches the BIOS buffer (no resident handler took it)
    // reaches the editor, which takes it out again as COMMAND.COM would.
    bool prompt_byte(char& c);

private:
    sim::Machine& m_;
    TerminalView& term_;
    RawTerminal raw_{0};
    bool gone_ = false;
    std::string edit_bytes_;
};

}  // namespace q7pc
