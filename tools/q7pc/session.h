// q7pc's session: the DOS prompt on standard input and output, and the one
// place that decides where console input comes from and where console
// output goes.  Defined in tools/q7pc/session.cpp.
#pragma once

#include "sim/machine.h"

namespace q7pc {

// Where the session's input comes from, chosen once at the start from what
// standard input and output are.  Whatever the policy, the keys given to a
// program are typed on the PC's keyboard - make and break codes through
// the keyboard controller and interrupt 09h into the BIOS buffer - so a
// resident keyboard handler sees each of them; a program that polls for a
// key is answered at once (a poll loop idles the host a few milliseconds).
enum class InputPolicy {
    // Standard input and output a terminal: command lines are edited at
    // the prompt (line editing, history, F3; each key typed there passes
    // the PC's keyboard first, and what a resident handler takes never
    // reaches the line).  While a program runs the terminal is in raw mode
    // and its keys are typed as they are pressed.  The terminal shows what
    // the PC's screen shows: console output as it comes, and the PC's
    // whole screen, drawn in colour, while a program that has set a text
    // mode since the prompt runs, when a resident program draws over the
    // prompt, and at the end of a command whose screen is not what its
    // console output alone gives (CLS, a program that cleared its screen).
    // A terminal of fewer than 25 rows shows the rows around the cursor.
    // The PC's bell (BEL written through the BIOS's teletype) rings the
    // terminal's.
    RawTerminal,
    // Standard input a terminal, output elsewhere (a prompt is shown): each
    // line as typed, ended by Enter, for a program that reads.
    TypedLines,
    // Standard input not a terminal (no prompt): a program that shows its
    // own screen (it has set a text mode since the prompt) takes each line
    // as keys, with {NAME} for a key by name and no key for the line end;
    // any other program each line as typed, ended by Enter.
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
