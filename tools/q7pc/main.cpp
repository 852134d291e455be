// q7pc: a DOS prompt on the simulated PC, with drives on host directories.
// The options (options.h) build the machine with the suite's programs
// (programs.h) and COMMAND.COM on its boot drive, the session (session.h)
// runs AUTOEXEC.BAT and its prompt, and the text screen is written out at
// the end when asked.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/dos.h"
#include "sim/shell.h"
#include "tools/q7pc/commands.h"
#include "tools/q7pc/options.h"
#include "tools/q7pc/programs.h"
#include "tools/q7pc/session.h"

int main(int argc, char** argv) {
    q7pc::Options options;
    int code = q7pc::parse_options(argc, argv, options);
    if (code >= 0) return code;

    // No drive given: a scratch C: for this run only.
    std::string scratch;
    if (options.drives.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string tmpl = std::string(tmp && *tmp ? tmp : "/tmp") + "/q7pc-c-XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (!mkdtemp(buf.data())) {
            std::fprintf(stderr, "q7pc: cannot make a scratch directory for C: in %s\n", tmpl.c_str());
            return 2;
        }
        scratch = buf.data();
        options.drives.emplace_back('C', scratch);
    }
    struct RemoveScratch {
        const std::string& dir;
        ~RemoveScratch() {
            std::error_code ec;
            if (!dir.empty()) std::filesystem::remove_all(dir, ec);
        }
    } remove_scratch{scratch};

    sim::Machine machine;
    char start = options.drives.front().first;
    try {
        for (auto& d : options.drives) {
            machine.mount(d.first, d.second);
            if (d.first == 'C') start = 'C';
        }
        machine.set_current_drive(start);
        for (char d : options.no_disk) machine.dos().set_drive_ready(d, false);
    } catch (const sim::Fault& f) {
        std::fprintf(stderr, "q7pc: %s\n", f.what());
        return 2;
    }
    register_programs(machine);
    // DOS's boot: COMMAND.COM on the boot drive (C:, else the first drive
    // given) and named in COMSPEC; the machine commands reach every
    // COMMAND.COM started.
    sim::register_command_com(machine, q7pc::machine_command);
    std::string error;
    if (!sim::install_command_com_file(machine, machine.dos().mounted('C') ? 'C' : start, &error))
        std::fprintf(stderr, "q7pc: %s\n", error.c_str());
    if (options.adapter) {
        sim::Q7& q7 = machine.attach_q7(*options.adapter);
        if (options.monitor) q7.attach_monitor(*options.monitor);
    }
    if (options.mouse) machine.attach_mouse();

    int last = q7pc::run_session(machine, q7pc::input_policy(isatty(0) != 0, isatty(1) != 0));

    if (options.dump_screen) {
        std::string text = machine.screen_text();
        if (options.dump_file.empty()) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
        } else {
            FILE* f = std::fopen(options.dump_file.c_str(), "wb");
            if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
                std::fprintf(stderr, "q7pc: cannot write the screen to %s\n", options.dump_file.c_str());
                return 2;
            }
        }
    }
    return last;
}
