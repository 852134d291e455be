// q7pc: a DOS prompt on the simulated PC, with drives on host directories.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "sim/cp437.h"
#include "sim/machine.h"
#include "sim/mouse.h"
#include "sim/q7.h"
#include "sim/shell.h"
#include "tools/q7pc/programs.h"

namespace {

const char USAGE[] =
    "usage: q7pc --drive LETTER=DIR [--drive LETTER=DIR ...] [--adapter SPEC] [--mouse on|off]\n"
    "\n"
    "Starts a DOS prompt on the simulated PC with each DIR mounted as a drive\n"
    "(C: is the current drive when mounted, else the first one given).\n"
    "Command lines come from the terminal, or line by line from standard input\n"
    "when it is not a terminal (then no prompt is shown).  Programs that read\n"
    "the console read the same input.  At EXIT or the end of input q7pc ends\n"
    "with the exit code of the last program run.  A fault of the simulated PC\n"
    "(a program's bad memory access, a service the machine lacks) is reported\n"
    "on standard error; the command's errorlevel is then 255.\n"
    "\n"
    "--adapter SPEC  the display adapter (default q7-2mb):\n"
    "                  q7-2mb  Q7 board, 2 MB of display memory, board signature\n"
    "                  q7-1mb  the same with 1 MB\n"
    "                  none    no display adapter (and no video BIOS)\n"
    "                or a preset (default q7-2mb) followed by, or replaced by,\n"
    "                comma-separated settings:\n"
    "                  chip=XX  chip ID CR30 (hex)     ext=XX  extended chip ID CR2E\n"
    "                  mem=1|2  MB of display memory   cr36=XX configuration CR36\n"
    "                  sig=ABCD board signature at C000:7FF0, sig=none for none\n"
    "                e.g. --adapter chip=E1,ext=11  or  --adapter q7-1mb,sig=none\n"
    "--mouse on|off  a mouse driver at int 33h (default on)\n"
    "\n"
    "At the prompt, Q7REGS shows the adapter's CR52/CR5B and the refresh rate\n"
    "each resolution gets at its next mode set.\n";

// Console bytes (code page 437, CR LF line ends) as UTF-8 text with LF line
// ends; a CR that is not followed by LF is kept, so "\r" progress lines work.
class TerminalSink {
public:
    void write(const char* p, size_t n) {
        std::string out;
        for (size_t i = 0; i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(p[i]);
            if (pending_cr_) {
                pending_cr_ = false;
                if (c != '\n') out += '\r';
            }
            if (c == '\r') {
                pending_cr_ = true;
                continue;
            }
            sim::append_utf8(out, sim::cp437_to_unicode(c, false));
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }
    void finish() {
        if (pending_cr_) std::fputc('\r', stdout);
        pending_cr_ = false;
        std::fflush(stdout);
    }

private:
    bool pending_cr_ = false;
};

bool parse_hex_byte(const std::string& s, uint8_t& out) {
    if (s.empty() || s.size() > 2) return false;
    for (char c : s)
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
    out = static_cast<uint8_t>(std::stoul(s, nullptr, 16));
    return true;
}

// "q7-2mb", "q7-1mb", "none", or settings after (or instead of) a preset.
// False with `error` set on a bad spec.
bool parse_adapter(const std::string& spec, std::optional<sim::Q7Config>& out, std::string& error) {
    std::vector<std::string> parts;
    size_t i = 0;
    for (;;) {
        size_t j = spec.find(',', i);
        parts.push_back(spec.substr(i, j == std::string::npos ? std::string::npos : j - i));
        if (j == std::string::npos) break;
        i = j + 1;
    }
    sim::Q7Config c = sim::Q7Config::q7_2mb();
    size_t first = 0;
    if (parts[0] == "none") {
        if (parts.size() > 1) {
            error = "'none' takes no settings";
            return false;
        }
        out.reset();
        return true;
    }
    if (parts[0] == "q7-2mb" || parts[0] == "q7-1mb") {
        if (parts[0] == "q7-1mb") c = sim::Q7Config::q7_1mb();
        first = 1;
    }
    for (size_t k = first; k < parts.size(); ++k) {
        const std::string& p = parts[k];
        size_t eq = p.find('=');
        std::string key = eq == std::string::npos ? p : p.substr(0, eq);
        std::string value = eq == std::string::npos ? "" : p.substr(eq + 1);
        uint8_t byte = 0;
        if (eq == std::string::npos) {
            error = "unknown adapter '" + p + "' (q7-2mb, q7-1mb, none, or KEY=VALUE settings)";
            return false;
        } else if (key == "chip" || key == "ext" || key == "cr36") {
            if (!parse_hex_byte(value, byte)) {
                error = key + "= wants a hexadecimal byte, not '" + value + "'";
                return false;
            }
            if (key == "chip") c.chip_id = byte;
            if (key == "ext") c.ext_chip_id = byte;
            if (key == "cr36") c.cr36 = byte;
        } else if (key == "mem") {
            if (value != "1" && value != "2") {
                error = "mem= wants 1 or 2 (MB), not '" + value + "'";
                return false;
            }
            c.memory_kb = value == "1" ? 1024 : 2048;
        } else if (key == "sig") {
            if (value == "none") {
                c.signature.clear();
            } else if (value.size() == 4) {
                c.signature = value;
            } else {
                error = "sig= wants four characters or 'none', not '" + value + "'";
                return false;
            }
        } else {
            error = "unknown adapter setting '" + key + "' (chip, ext, mem, cr36, sig)";
            return false;
        }
    }
    out = c;
    return true;
}

// "--name VALUE" or "--name=VALUE": true and the value when argv[i] is one.
bool option_value(int argc, char** argv, int& i, const std::string& name, std::string& value) {
    std::string a = argv[i];
    if (a == name && i + 1 < argc) {
        value = argv[++i];
        return true;
    }
    if (a.compare(0, name.size() + 1, name + "=") == 0) {
        value = a.substr(name.size() + 1);
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<char, std::string>> drives;
    std::optional<sim::Q7Config> adapter = sim::Q7Config::q7_2mb();
    bool mouse = true;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        std::string spec;
        if (option_value(argc, argv, i, "--adapter", spec)) {
            std::string error;
            if (!parse_adapter(spec, adapter, error)) {
                std::fprintf(stderr, "q7pc: --adapter: %s\n", error.c_str());
                return 2;
            }
            continue;
        }
        if (option_value(argc, argv, i, "--mouse", spec)) {
            if (spec != "on" && spec != "off") {
                std::fprintf(stderr, "q7pc: --mouse wants on or off, not '%s'\n", spec.c_str());
                return 2;
            }
            mouse = spec == "on";
            continue;
        }
        if (!option_value(argc, argv, i, "--drive", spec)) {
            std::fprintf(stderr, "q7pc: unknown argument '%s'\n%s", a.c_str(), USAGE);
            return 2;
        }
        if (spec.size() < 3 || spec[1] != '=' || !std::isalpha(static_cast<unsigned char>(spec[0]))) {
            std::fprintf(stderr, "q7pc: --drive wants LETTER=DIR, not '%s'\n", spec.c_str());
            return 2;
        }
        drives.emplace_back(static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0]))), spec.substr(2));
    }
    if (drives.empty()) {
        std::fputs(USAGE, stderr);
        return 2;
    }

    sim::Machine machine;
    char start = drives.front().first;
    try {
        for (auto& d : drives) {
            machine.mount(d.first, d.second);
            if (d.first == 'C') start = 'C';
        }
        machine.set_current_drive(start);
    } catch (const sim::Fault& f) {
        std::fprintf(stderr, "q7pc: %s\n", f.what());
        return 2;
    }
    register_programs(machine);
    if (adapter) machine.attach_q7(*adapter);
    if (mouse) machine.attach_mouse();

    TerminalSink sink;
    machine.set_output_sink([&sink](const char* p, size_t n) { sink.write(p, n); });
    bool interactive = isatty(0) != 0;
    machine.set_line_source([](std::string& line) {
        if (!std::getline(std::cin, line)) return false;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return true;
    });

    sim::Shell shell(machine);
    int last = 0;
    for (;;) {
        if (interactive) {
            sink.finish();
            std::string p = shell.prompt();
            std::fwrite(p.data(), 1, p.size(), stdout);
            std::fflush(stdout);
        }
        std::string line;
        if (!std::getline(std::cin, line)) break;
        try {
            if (!shell.run_line(line)) break;
            last = shell.errorlevel();
        } catch (const sim::Fault& f) {
            sink.finish();
            std::fprintf(stderr, "q7pc: %s\n", f.what());
            last = 255;
            shell.set_errorlevel(255);
        }
        if (interactive) sink.write("\r\n", 2);
    }
    sink.finish();
    if (interactive) std::fputc('\n', stdout);
    return last;
}
