// q7pc: a DOS prompt on the simulated PC, with drives on host directories.
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "sim/cp437.h"
#include "sim/machine.h"
#include "sim/shell.h"
#include "tools/q7pc/programs.h"

namespace {

const char USAGE[] =
    "usage: q7pc --drive LETTER=DIR [--drive LETTER=DIR ...]\n"
    "\n"
    "Starts a DOS prompt on the simulated PC with each DIR mounted as a drive\n"
    "(C: is the current drive when mounted, else the first one given).\n"
    "Command lines come from the terminal, or line by line from standard input\n"
    "when it is not a terminal (then no prompt is shown).  Programs that read\n"
    "the console read the same input.  At EXIT or the end of input q7pc ends\n"
    "with the exit code of the last program run.  A fault of the simulated PC\n"
    "(a program's bad memory access, a service the machine lacks) is reported\n"
    "on standard error; the command's errorlevel is then 255.\n";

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

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<char, std::string>> drives;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(USAGE, stdout);
            return 0;
        }
        std::string spec;
        if (a == "--drive" && i + 1 < argc) {
            spec = argv[++i];
        } else if (a.compare(0, 8, "--drive=") == 0) {
            spec = a.substr(8);
        } else {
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
