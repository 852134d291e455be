// The simulated PC's own commands, apart from DOS's: the table of them (a
// row per command: name, syntax, help, where it answers, handler) and the
// hook that runs them.  Defined in tools/q7pc/commands.cpp.
//
// They work wherever a command line runs: q7pc gives machine_command to
// its command interpreter and to every COMMAND.COM the PC starts
// (sim::Shell::set_machine_commands, sim::register_command_com), so the
// prompt, batch files and child COMMAND.COMs all have them.  A command
// takes the whole line as typed, with no redirection, ahead of DOS's
// internal commands and programs.
#pragma once

#include <string>

#include "sim/machine.h"
#include "tools/q7pc/vocabulary.h"

namespace q7pc {

// Where a machine command's answer goes, and so who takes its line at
// q7pc's prompt.
enum class Answers {
    // On q7pc's standard output, not on the simulated screen: what a
    // resident program sees as the hardware's doing.  At the prompt q7pc
    // takes the line itself, and the screen does not show it.
    HOST,
    // Through DOS, from a process of its own.  At the prompt q7pc takes
    // the line itself too.
    PROGRAM,
    // Through DOS, on the standard output of the command interpreter that
    // runs the line; at the prompt too the interpreter takes it, and shows
    // it on the screen as it shows DOS's commands.
    INTERPRETER,
};

struct MachineCommand {
    const char* name;    // matched in any case: "WAIT"
    const char* syntax;  // as --help shows it: "WAIT n"
    const char* help;
    Answers answers;
    // Runs the command with the rest of its line, blanks trimmed.
    void (*run)(sim::Machine& m, const std::string& arg);
};

extern const Table<MachineCommand> MACHINE_COMMANDS;

// The row of the command `line` names, nullptr when it names none; `arg`
// the rest of the line, blanks trimmed.
const MachineCommand* find_machine_command(const std::string& line, std::string* arg = nullptr);

// The hook: true when `line` is a machine command (run then).
bool machine_command(sim::Machine& m, const std::string& line);

// The part of --help on them.
void machine_commands_help(std::string& out);

}  // namespace q7pc
