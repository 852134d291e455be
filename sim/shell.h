// A small command interpreter on the simulated PC, in the manner of
// COMMAND.COM: built-in commands (CD/CHDIR, drive change, DIR, TYPE, ECHO,
// REM, CLS, SET, IF, GOTO, EXIT, and Q7REGS, which shows the Q7 adapter's BIOS flag
// registers and the refresh rate each resolution gets at its next mode set)
// and programs run by name.
//
// The builtins do their work through int 21h in the running process's
// transfer buffer, as COMMAND.COM would, so what they show is what programs
// see.  Programs are found as COMMAND.COM finds them: a name with a path only
// there, else in the current directory and then along PATH, trying .COM, .EXE
// and .BAT when no extension is given.  A registered program runs from the
// file that names it; a registered name with no such file on the simulated
// disk runs as if it were in the current directory.  Batch files run line
// by line (%0..%9, ECHO OFF, @, GOTO, IF).
//
// Where each part is defined:
//   sim/shell.cpp           the command line (run_line), the program search
//                           along PATH and the DOS calls the others share
//   sim/shell_builtins.cpp  the builtins and their table
//   sim/batch.cpp           the batch interpreter (and GOTO)
//   sim/command_com.cpp     COMMAND.COM as a program of the simulated PC
#pragma once

#include <string>

#include "sim/dos.h"

namespace sim {

class Shell {
public:
    explicit Shell(Machine& machine) : m_(machine) {}

    // Run one command line.  Returns false after EXIT.
    bool run_line(const std::string& line);

    bool exited() const { return exited_; }
    int errorlevel() const { return errorlevel_; }
    void set_errorlevel(int level) { errorlevel_ = level; }
    // The prompt $P$G: "C:\>" or "C:\SUB>".
    std::string prompt();

private:
    // --- shell.cpp: text helpers and DOS through the transfer buffer --------
    // Layout of the transfer buffer while a builtin runs.
    static constexpr uint16_t X_PATH = 0;      // 256 bytes
    static constexpr uint16_t X_PATH2 = 256;   // 256 bytes
    static constexpr uint16_t X_DTA = 512;     // 43 bytes
    static constexpr uint16_t X_DATA = 1024;   // 1024 bytes
    static constexpr uint16_t X_DATA_SIZE = 1024;
    static std::string upper(std::string s);
    static std::string trim(const std::string& s);
    void say(const std::string& text);
    bool dos(pc::Regs& r);  // int 21h; true when CF is clear
    pc::Regs regs();
    std::string xfer_string(const std::string& s, uint16_t at = 0);
    bool is_file(const std::string& dos_path);
    bool is_dir(const std::string& dos_path);
    std::string truename(const std::string& dos_path);

    // --- shell.cpp: programs -------------------------------------------------
    void run_program(const std::string& word, const std::string& tail);
    // Path of the program file `word` names, "" when there is none: the one
    // search along PATH.
    std::string find_program(const std::string& word);

    // --- shell_builtins.cpp -------------------------------------------------
    // True when `name` (in capitals) is a builtin; it has run then with the
    // rest of the line, and `go_on` is false after EXIT.
    bool run_builtin(const std::string& name, const std::string& rest, bool& go_on);
    // Each builtin gets the rest of the line after its name, untrimmed, and
    // returns false to end the interpreter.
    bool cmd_cd(const std::string& rest);
    bool cmd_dir(const std::string& rest);
    bool cmd_type(const std::string& rest);
    bool cmd_echo(const std::string& rest);
    bool cmd_rem(const std::string& rest);
    bool cmd_q7regs(const std::string& rest);
    bool cmd_cls(const std::string& rest);
    bool cmd_set(const std::string& rest);
    bool cmd_if(const std::string& rest);
    bool cmd_exit(const std::string& rest);

    // --- batch.cpp -----------------------------------------------------------
    bool cmd_goto(const std::string& rest);
    bool read_dos_file(const std::string& path, std::string& out);
    void run_batch(const std::string& path, const std::string& tail);

    Machine& m_;
    bool exited_ = false;
    bool echo_ = true;
    int errorlevel_ = 0;
    bool batch_ = false;
    std::string goto_;  // label of a GOTO the batch loop has still to take
};

// COMMAND.COM as a program of the simulated PC (started by int 21h/4Bh, as
// a program's DOS shell does): a Shell reading command lines from the
// console, echoed, with a prompt, until EXIT or the end of the input.  SET
// there changes the environment its programs get; the caller's comes back
// at EXIT.  Both in sim/command_com.cpp.
void command_com_main();
// Registers it as "COMMAND.COM".
void register_command_com(Machine& m);

}  // namespace sim
