// The simulated PC's own commands at q7pc's prompt (WAIT, DPMS, KEY,
// SCREEN): the hardware's doing as a resident program sees it, answered on
// standard output and not on the simulated screen; and Q7DDC, HZTUNE's DDC
// calls run as a program of their own (tools/q7pc/q7ddc.h).  Defined in
// tools/q7pc/commands.cpp.  (Q7REGS is a builtin of the simulated command
// interpreter, sim/shell/shell_builtins.cpp, so batch files and COMMAND.COM have it.)
#pragma once

#include <string>

#include "sim/machine.h"

namespace q7pc {

// True when `line` is one of the simulated PC's own commands (done then).
bool machine_command(sim::Machine& m, const std::string& line);

}  // namespace q7pc
