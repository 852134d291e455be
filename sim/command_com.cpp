// COMMAND.COM as a program of the simulated PC: what a program's DOS shell
// starts through int 21h/4Bh.  It reads command lines from the console with
// echo and a prompt and runs them in a Shell of its own until EXIT or the
// end of the input, in a copy of its caller's environment.
#include "sim/shell.h"

#include <vector>

namespace sim {

namespace {
// A line of console input with echo and Backspace, as DOS's buffered input
// gives it; false at the end of the input.
bool read_console_line(Machine& m, std::string& line) {
    line.clear();
    uint8_t c;
    for (;;) {
        if (!m.dos().console_read(c)) return !line.empty();
        if (c == '\r' || c == '\n') {
            m.console_write("\r\n");
            return true;
        }
        if (c == 0) {  // an extended key: no character
            m.dos().console_read(c);
            continue;
        }
        if (c == 8) {
            if (!line.empty()) {
                line.pop_back();
                m.console_write("\b \b");
            }
            continue;
        }
        if (c < 0x20 && c != '\t') continue;
        if (line.size() < 127) {
            line += static_cast<char>(c);
            m.console_write(std::string(1, static_cast<char>(c)));
        }
    }
}
}  // namespace

void command_com_main() {
    Machine& m = Machine::current();
    // The child's environment is a copy: what SET does here is gone at EXIT.
    std::vector<std::pair<std::string, std::string>> saved = m.dos().env_vars();
    Shell shell(m);
    std::string line;
    for (;;) {
        m.console_write("\r\n" + shell.prompt());
        if (!read_console_line(m, line)) break;
        if (!shell.run_line(line)) break;
    }
    m.dos().set_env_vars(saved);
    // Ends through DOS, as every program does.
    pc::Regs r = {};
    r.ax = static_cast<uint16_t>(0x4C00 | (shell.errorlevel() & 0xFF));
    m.intcall(0x21, r);
}

void register_command_com(Machine& m) { m.register_program("COMMAND.COM", command_com_main); }

}  // namespace sim
