// The simulated PC's command interpreter, in the manner of DOS's
// COMMAND.COM: one command line at a time, with redirection, the internal
// commands, batch files and programs started from their files.
//
// A Shell works in whatever process is running when a line is given to it
// (the command interpreter's own process at the top, COMMAND.COM's when it
// runs as a program), and does all its work through int 21h in that
// process's transfer buffer, as COMMAND.COM would, each function through
// its named helper (sim/shell/dos_calls.h): its output goes to standard
// output (handle 1), its environment is the process's own block (PSP:2Ch),
// programs start through 4Bh.
//
// Command lines:
//   - "> FILE", ">> FILE" and "< FILE" anywhere on the line send standard
//     output to FILE (created, or appended to after a final Ctrl+Z) or take
//     standard input from it, for the command; the handles are saved with
//     45h and put back with 46h afterwards.
//   - "X:" makes X the current drive.
//   - The internal commands (shell_builtins.cpp, shell_files.cpp): CD/CHDIR,
//     MD/MKDIR, RD/RMDIR, DIR (/W, /P), COPY, DEL/ERASE, REN/RENAME, TYPE,
//     ECHO, SET, PATH, PROMPT, VER, VOL, CLS, PAUSE, EXIT, REM, and in batch
//     files GOTO, IF, SHIFT and CALL.  Messages are DOS's own ("Bad command
//     or file name", "File not found", "Invalid directory", ...).
//   - Machine commands: the simulated PC's own commands, apart from DOS's
//     and ahead of programs, that a front end registers
//     (set_machine_commands; q7pc's are tools/q7pc/commands.h).  They work
//     wherever a line runs: at the prompt, in a child COMMAND.COM, in batch
//     files.
//   - Anything else names a program: a name with a path is looked for
//     there only, a bare name in the current directory and then along PATH;
//     without an extension .COM, .EXE and .BAT are tried in that order.  A
//     program runs only when its file is there; the file's base name picks
//     the registered host program.  Otherwise "Bad command or file name".
//
// Batch files (batch.cpp) run line by line: %0..%9 (SHIFT moves them),
// %NAME% for an environment variable, %% for a percent sign, ECHO OFF and
// @, :labels and GOTO, IF [NOT] ERRORLEVEL n | EXIST file | a==b, CALL of
// another batch file (which returns), a batch file named without CALL
// taking the place of the running one, as in DOS.
//
// Where each part is defined (in sim/shell/):
//   shell.cpp           the command line: redirection, dispatch, the program
//                       search and start, line input, the helpers the
//                       others share
//   dos_calls.cpp       the DOS functions the shell calls, one helper each
//   shell_builtins.cpp  the internal commands but the file commands, the
//                       table of internal commands, the machine commands'
//                       hook, the prompt
//   shell_files.cpp     DIR, DEL, REN, TYPE, MD, RD, and the names and
//                       arguments of the file commands
//   shell_copy.cpp      COPY
//   batch.cpp           the batch interpreter, GOTO, SHIFT, CALL
//   command_com.cpp     COMMAND.COM as a program of the simulated PC and its
//                       file on the boot drive
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "sim/machine.h"
#include "sim/shell/dos_calls.h"

namespace sim {

class Shell {
public:
    // A front end's own commands: true when `line` is one of them (done then).
    using MachineCommands = std::function<bool(Machine&, const std::string& line)>;

    explicit Shell(Machine& machine) : m_(machine), dos_(machine) {}

    // Run one command line.  Returns false after EXIT.
    bool run_line(const std::string& line);
    // C:\AUTOEXEC.BAT (of the boot drive: C:, else the current drive), when
    // it is there, as DOS runs it at start.  False after an EXIT in it.
    bool run_autoexec();

    bool exited() const { return exited_; }
    int errorlevel() const { return errorlevel_; }
    void set_errorlevel(int level) { errorlevel_ = level; }
    void set_machine_commands(MachineCommands commands) { machine_commands_ = std::move(commands); }

    // The prompt as PROMPT sets it ($P$G when it is not set: "C:\SUB>");
    // "" while ECHO is off at the prompt, as DOS shows none then.
    std::string prompt();

    // A command line from standard input: from the keyboard with echo and
    // DOS's editing keys (Backspace, Esc, F1 and F3 from the previous
    // line, F6 or Ctrl+Z for ^Z) when it is the console, else read up to
    // the next line end.  False at the end of redirected input.
    bool read_line(std::string& line);

    // Text to standard output (handle 1), as the shell's own output goes.
    void write(const std::string& text) { say(text); }

    // The variable in this process's environment, "" when not set.
    std::string getenv(const std::string& name);
    // False ("Out of environment space") when it does not fit.
    bool setenv(const std::string& name, const std::string& value);

private:
    // --- shell.cpp: text helpers and what the commands share -------------------
    static std::string upper(std::string s);
    static std::string trim(const std::string& s);
    // Output to handle 1.
    void say(const std::string& text);
    bool is_file(const std::string& dos_path);
    bool is_dir(const std::string& dos_path);
    uint16_t env_seg();
    // A line from the keyboard, as DOS's buffered input edits it.
    bool read_console_line(std::string& line);
    std::string read_whole_file(const std::string& path, bool* ok);

    // --- shell.cpp: the command line -------------------------------------------
    struct Redirection {
        std::string in, out;
        bool append = false;
    };
    // Takes the redirections out of `line`; false (and a message) when one
    // names no file.
    bool take_redirections(std::string& line, Redirection& redir);
    bool run_command(const std::string& line);
    void run_program(const std::string& word, const std::string& tail, bool call);
    // Path of the program file `word` names, "" when there is none: the one
    // search along PATH.
    std::string find_program(const std::string& word);

    // --- shell_builtins.cpp --------------------------------------------------
    // True when `name` (in capitals) is an internal command; it has run
    // then with the rest of the line, and `go_on` is false after EXIT.
    bool run_builtin(const std::string& name, const std::string& rest, bool& go_on);
    bool run_machine_command(const std::string& line);
    // Each gets the rest of the line after its name, untrimmed, and
    // returns false to end the interpreter.
    bool cmd_cd(const std::string& rest);
    bool cmd_echo(const std::string& rest);
    bool cmd_rem(const std::string& rest);
    bool cmd_cls(const std::string& rest);
    bool cmd_set(const std::string& rest);
    bool cmd_path(const std::string& rest);
    bool cmd_prompt(const std::string& rest);
    bool cmd_ver(const std::string& rest);
    bool cmd_vol(const std::string& rest);
    bool cmd_pause(const std::string& rest);
    bool cmd_if(const std::string& rest);
    bool cmd_exit(const std::string& rest);

    // --- shell_files.cpp ------------------------------------------------------
    bool cmd_dir(const std::string& rest);
    bool cmd_type(const std::string& rest);
    bool cmd_md(const std::string& rest);
    bool cmd_rd(const std::string& rest);
    bool cmd_del(const std::string& rest);
    bool cmd_ren(const std::string& rest);
    using Found = DosCalls::Found;
    // Names and arguments, for the file commands and COPY.
    static bool wild(const std::string& s);  // holds "*" or "?"
    // The directory part of a path, with its final "\" or ":" ("" for
    // none), and the name after it.
    static std::string dir_part(const std::string& path);
    static std::string name_part(const std::string& path);
    // A name made from `name` after a pattern, as COPY and REN make it.
    static std::string apply_pattern(const std::string& name, const std::string& pattern);
    // Words of a command's arguments and its switches.
    static void split_args(const std::string& rest, std::vector<std::string>& words,
                           std::vector<std::string>& switches);

    // --- shell_copy.cpp -------------------------------------------------------
    bool cmd_copy(const std::string& rest);
    bool copy_one(const std::string& from, const std::string& to, bool ascii_from);

    // --- batch.cpp -----------------------------------------------------------
    struct BatchFrame {
        std::vector<std::string> lines;
        std::vector<std::string> args;  // %0 the name as given, then the arguments
        size_t shift = 0;
        size_t next = 0;  // the line to run next
    };
    bool cmd_goto(const std::string& rest);
    bool cmd_shift(const std::string& rest);
    bool cmd_call(const std::string& rest);
    void run_batch(const std::string& path, const std::string& word, const std::string& tail, bool call);
    // A batch line with %0..%9, %NAME% and %% put in.
    std::string expand(const std::string& line, const BatchFrame& frame);

    Machine& m_;
    DosCalls dos_;  // every int 21h call the shell makes
    MachineCommands machine_commands_;
    bool exited_ = false;
    bool echo_ = true;
    int errorlevel_ = 0;
    std::vector<BatchFrame> batch_;
    std::string template_;  // the last line read, for F1 and F3
    uint64_t batch_lines_ = 0;
};

// COMMAND.COM as a program of the simulated PC (sim/shell/command_com.cpp).
// Its command line as DOS's takes it:
//   COMMAND [dir] [/E:bytes] [/P] [/C command | /K command]
// /C runs the command (a batch file too) and ends with its exit code; /K
// runs it and goes on reading commands; without either it reads command
// lines from standard input, with a prompt, until EXIT (or the end of a
// redirected input).  It works in an environment of its own, a copy of the
// one it was given with room to grow (/E, 1024 bytes by default), so SET
// there reaches the programs it starts and is gone after EXIT.
// `commands` are the front end's machine commands, for its lines.
void command_com_main(const Shell::MachineCommands& commands);
// Registers it as "COMMAND.COM".
void register_command_com(Machine& m, Shell::MachineCommands commands = nullptr);
// Puts COMMAND.COM on `drive`'s root as DOS's boot disk holds it (a small
// file; its base name is what makes it run the interpreter) unless a file
// of that name is there, and names it in COMSPEC.  False, with `error`
// set, when the file cannot be written.
bool install_command_com_file(Machine& m, char drive, std::string* error);

}  // namespace sim
