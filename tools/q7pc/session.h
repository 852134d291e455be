// q7pc's session: the DOS prompt on standard input and output, and the one
// place that decides where console input comes from and where console
// output goes.  Defined in tools/q7pc/session.cpp.
#pragma once

#include "sim/machine.h"

namespace q7pc {

// Where the session's input comes from, chosen once at the start from what
// standard input and output are.  Command lines are always read line by
// line from standard input; so is a program's console input while it does
// not show its own screen (it has set no mode since the prompt, or it left
// the text modes).  A program that shows its own screen reads:
enum class InputPolicy {
    // Standard input and output a terminal (a prompt is shown): its screen
    // is drawn on the terminal in raw mode, and it reads the terminal's
    // keys as they are pressed; line mode again at the prompt.
    RawTerminal,
    // Standard input a terminal, output elsewhere (a prompt is shown): lines
    // as typed.
    TypedLines,
    // Standard input not a terminal (no prompt): each line as keys, with
    // {NAME} for a key by name and no key for the line end.
    PipedKeys,
};

InputPolicy input_policy(bool input_is_terminal, bool output_is_terminal);

// Runs command lines at the prompt of `m` until EXIT or the end of the
// input, the simulated PC's own commands (tools/q7pc/commands.h) among
// them.  A fault of the simulated PC is reported on standard error and the
// command's errorlevel is 255.  Returns the exit code of the last program
// run.
int run_session(sim::Machine& m, InputPolicy policy);

}  // namespace q7pc
