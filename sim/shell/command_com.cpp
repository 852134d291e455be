// COMMAND.COM as a program of the simulated PC, and its file on the boot
// drive.
//
// Started through int 21h/4Bh (a program's DOS shell, INSTALL's batch files
// through COMSPEC /c, or typed at a prompt), it first moves into an
// environment block of its own with room to grow, as DOS's COMMAND.COM does
// (the one DOS gave it holds just the strings it was given): SET there
// reaches the programs it starts and goes with it at its end.  Then it runs
// /C's command, or reads command lines until EXIT, and ends through DOS
// with the errorlevel of its last command.  Ctrl-C goes to a handler of
// its own, as DOS's COMMAND.COM keeps one.
#include <algorithm>
#include <cctype>

#include "sim/dos/environment.h"
#include "sim/shell/shell.h"

namespace sim {

namespace {

constexpr uint16_t DEFAULT_ENV_BYTES = 1024;

struct Options {
    uint16_t env_bytes = DEFAULT_ENV_BYTES;
    bool run = false;   // /C or /K given
    bool stay = true;   // false for /C
    std::string command;
};

// COMMAND [dir] [/E:bytes] [/P] [/C command | /K command]: what stands
// after /C or /K is the command, as typed.
Options parse(const std::string& tail) {
    Options o;
    size_t i = 0;
    while (i < tail.size()) {
        while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
        if (i >= tail.size()) break;
        if (tail[i] == '/' && i + 1 < tail.size()) {
            char s = static_cast<char>(std::toupper(static_cast<unsigned char>(tail[i + 1])));
            if (s == 'C' || s == 'K') {
                o.run = true;
                o.stay = s == 'K';
                o.command = tail.substr(i + 2);
                return o;
            }
            size_t end = tail.find_first_of(" \t/", i + 1);
            std::string sw = tail.substr(i, end == std::string::npos ? std::string::npos : end - i);
            if (s == 'E' && sw.size() > 3 && sw[2] == ':') {
                unsigned n = 0;
                for (size_t k = 3; k < sw.size() && n < 100000; ++k)
                    if (std::isdigit(static_cast<unsigned char>(sw[k]))) n = n * 10 + static_cast<unsigned>(sw[k] - '0');
                o.env_bytes = static_cast<uint16_t>(std::min(32768u, std::max(160u, n)));
            }
            i = end == std::string::npos ? tail.size() : end;
            continue;
        }
        // The directory COMMAND.COM was loaded from: nothing to do here.
        size_t end = tail.find_first_of(" \t/", i);
        i = end == std::string::npos ? tail.size() : end;
    }
    return o;
}

// The process's environment copied into a block of `bytes` (or as much as
// its strings need), which PSP:2Ch then names; the old block is freed.
// When DOS has no memory for it the old one stays.
void own_environment(Machine& m, uint16_t bytes) {
    uint16_t psp = m.dos().current_psp();
    uint16_t old = m.read16(psp, 0x2C);
    std::vector<std::string> vars = old ? env_block_strings(m, old) : std::vector<std::string>{};
    uint32_t need = 2;
    for (const std::string& v : vars) need += static_cast<uint32_t>(v.size() + 1);
    uint32_t size = std::max<uint32_t>(bytes, need + 160);
    const uint16_t paras = static_cast<uint16_t>((size + 15) / 16);
    DosCalls dos(m);
    uint16_t seg = 0;
    if (!dos.allocate_memory(paras, &seg)) return;
    uint8_t* p = m.host_pointer(seg, 0, paras * 16u);
    std::fill(p, p + paras * 16u, 0);
    env_block_write(m, seg, vars);
    m.write16(psp, 0x2C, seg);
    if (old) dos.free_memory(old);
}

}  // namespace

void command_com_main(const Shell::MachineCommands& commands) {
    Machine& m = Machine::current();
    uint16_t psp = m.dos().current_psp();
    std::string tail;
    uint8_t len = m.read8(psp, 0x80);
    for (uint8_t i = 0; i < len && i < 127; ++i) tail += static_cast<char>(m.read8(psp, static_cast<uint16_t>(0x81 + i)));
    Options o = parse(tail);
    own_environment(m, o.env_bytes);
    DosCalls dos(m);

    Shell shell(m);
    shell.set_machine_commands(commands);
    // Ctrl-C (int 23h) comes to the interpreter's own handler from the
    // start (Shell::own_break_handler); DOS puts the caller's vector back
    // from PSP:0Eh at the end.
    shell.own_break_handler();
    bool go_on = true;
    if (o.run) go_on = shell.run_line(o.command);
    if (o.stay) {
        std::string line;
        while (go_on) {
            // A blank line, then the prompt, before each command.
            shell.write("\r\n" + shell.prompt());
            if (!shell.read_line(line)) break;
            go_on = shell.run_line(line);
        }
    }
    dos.end_program(static_cast<uint8_t>(shell.errorlevel() & 0xFF));
}

void register_command_com(Machine& m, Shell::MachineCommands commands) {
    m.register_program("COMMAND.COM", [commands] { command_com_main(commands); }, true);
}

// A file DOS's boot disk would hold: a .COM program that, run on a real
// PC, says what it is and ends (MOV DX,108h; MOV AH,9; INT 21h; RET).  On
// the simulated PC its name alone makes it the command interpreter.
bool install_command_com_file(Machine& m, char drive, std::string* error) {
    static const char image[] =
        "\xBA\x08\x01\xB4\x09\xCD\x21\xC3"
        "The command interpreter of the Q7 simulated PC; it runs there only.\r\n$";
    std::string path = std::string(1, drive) + ":\\COMMAND.COM";
    DosCalls dos(m);
    uint16_t attrs = 0;
    if (!dos.attributes(path, &attrs)) {
        uint16_t code = 0;
        int h = dos.create_new(path, &code);
        if (h < 0) {
            if (error) *error = "cannot put COMMAND.COM on " + std::string(1, drive) + ": (DOS error " + std::to_string(code) + ")";
            return false;
        }
        bool written = dos.write(h, std::string(image, sizeof image - 1));
        dos.close(h);
        if (!written) {
            dos.delete_file(path);
            if (error) *error = "cannot write COMMAND.COM on " + std::string(1, drive) + ":";
            return false;
        }
    }
    m.dos().set_env("COMSPEC", path);
    return true;
}

}  // namespace sim
