// q7pc's session: the DOS prompt on standard input and output, and the one
// place that decides where console input comes from and where console
// output goes.  The command loop is tools/q7pc/session.cpp; the input it
// puts in place is tools/q7pc/input.h, the presentation
// tools/q7pc/terminal_view.h and tools/q7pc/graphics_view.h.
#pragma once

#include <string>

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
    // own screen (it has set a video mode since the prompt, text or
    // graphics) takes each line as keys, with {NAME} for a key by name and
    // no key for the line end, and the mouse and snapshot escapes of
    // tools/q7pc/piped.h among them; any other program each line as typed,
    // ended by Enter.  The items of a line reach the program in order: each
    // waits until the program has taken the ones before it (the keys read
    // from the BIOS buffer, a click's press seen by a poll of the mouse).
    PipedKeys,
};

InputPolicy input_policy(bool input_is_terminal, bool output_is_terminal);

// Graphics screens, whatever the policy.  A program that has set a
// graphics mode since the prompt is shown in a window (tools/q7pc/window.h)
// when there is a display and `window` is on: live, whenever the program
// polls its input, and the window's keys and mouse are the PC's (keys
// pressed and released through int 09h as in the window, the mouse
// position in the screen's pixels, the buttons as held).  Closing the
// window or Ctrl-\ in it ends q7pc as Ctrl-\ at the terminal does.  The
// window is hidden while the PC shows text and when the program ends.
// Without a window each graphics screen that waits for input (the program
// polls and none is waiting: nothing typed, piped input used up) is
// written as a PNG file into `shots_dir` (tools/q7pc/shots.h) and its path
// shown on standard error, once for each screen that differs from the one
// written before.  Piped input's {SHOT name} writes the screen (text or
// graphics) as name.png there, and at the prompt a line of {SHOT name}
// alone does the same.
struct ScreenOptions {
    bool window = true;
    std::string shots_dir;  // "" for default_screens_dir()
};

// Runs command lines at the prompt of `m` until EXIT or the end of the
// input, the simulated PC's own commands (tools/q7pc/commands.h) among
// them.  A fault of the simulated PC is reported on standard error and the
// command's errorlevel is 255.  Returns the exit code of the last program
// run.
int run_session(sim::Machine& m, InputPolicy policy, const ScreenOptions& screens = ScreenOptions());

}  // namespace q7pc
