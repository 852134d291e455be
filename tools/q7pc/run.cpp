// q7pc as a whole (see tools/q7pc/run.h): the options (options.h) build
// the machine with the suite's programs (programs.h) and COMMAND.COM on its
// boot drive, the session (session.h) runs AUTOEXEC.BAT and its prompt,
// the graphics layer's texts are listed when asked, and the text screen is
// written out at the end when asked.
#include "tools/q7pc/run.h"

#include <vector>
#include <filesystem>
#include <cstdlib>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

#include "sim/hardware/cpu.h"
#include "sim/machine.h"
#include "sim/shell/shell.h"
#include "tools/q7pc/commands.h"
#include "tools/q7pc/options.h"
#include "tools/q7pc/programs.h"
#include "tools/q7pc/session.h"
#include "tools/q7pc/vocabulary.h"
#include "tools/q7pc/stats.h"

namespace q7pc {

namespace {

// One line a text: x, y, colour, font height and width, then the text,
// its bytes outside 20h..7Eh and the backslash as \xHH.
std::string trace_line(const sim::Machine::TextTrace& t) {
    char head[80];
    std::snprintf(head, sizeof head, "%d %d %d %d %d ", t.x, t.y, t.colour, t.height, t.width);
    std::string line = head;
    for (unsigned char c : t.text) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            line += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            line += hex;
        }
    }
    return line + "\n";
}

// The host's local date and time now.
sim::DateTime host_local_time() {
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    struct tm tm;
    localtime_r(&ts.tv_sec, &tm);
    return sim::DateTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min,
                         tm.tm_sec < 60 ? tm.tm_sec : 59, static_cast<int>(ts.tv_nsec / 10000000)};
}

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};

}  // namespace

int run(int argc, char** argv, const std::function<void(sim::Machine&)>& more_programs) {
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
            std::fputs(fit_columns("q7pc: cannot make a scratch directory for C: in " + tmpl).c_str(), stderr);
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
        std::fputs(fit_columns(std::string("q7pc: ") + f.what()).c_str(), stderr);
        return 2;
    }
    // A user at a terminal sees the host's real free space in DIR; piped
    // runs keep DOS's fixed figure, the same every time.
    if (isatty(0)) machine.dos().set_host_free_space(true);
    register_programs(machine);
    if (more_programs) more_programs(machine);
    // DOS's boot: COMMAND.COM, MORE, FIND and SORT on the boot drive (C:,
    // else the first drive given), COMSPEC naming COMMAND.COM; the machine
    // commands reach every COMMAND.COM started.
    sim::register_command_com(machine, q7pc::machine_command);
    sim::register_filters(machine);
    std::string error;
    char boot = machine.dos().mounted('C') ? 'C' : start;
    if (!sim::install_command_com_file(machine, boot, &error) || !sim::install_filter_files(machine, boot, &error))
        std::fputs(fit_columns("q7pc: " + error).c_str(), stderr);
    if (options.adapter) {
        sim::Q7& q7 = machine.attach_q7(*options.adapter);
        if (options.monitor) q7.attach_monitor(*options.monitor);
    }
    if (options.mouse) machine.attach_mouse();
    // Which code runs the programs; a session at a terminal starts with a
    // line that says so (piped runs print only what the PC shows).
    machine.dos().set_x86_code(options.x86);
    if (options.x86) machine.cpu().set_max_instructions(options.max_instructions);
    if (isatty(0))
        std::fprintf(stderr, options.x86 ? "q7pc: x86 code: the programs' own .EXE and .COM files run on the PC's CPU\n"
                                         : "q7pc: host code: the host build of the suite's programs runs\n");
    std::unique_ptr<FILE, FileCloser> trace;
    if (!options.trace_text.empty()) {
        trace.reset(std::fopen(options.trace_text.c_str(), "w"));
        if (!trace) {
            std::fputs(fit_columns("q7pc: --trace-text: cannot write " + options.trace_text).c_str(), stderr);
            return 2;
        }
        FILE* f = trace.get();
        machine.set_text_trace([f](const sim::Machine::TextTrace& t) {
            std::string line = trace_line(t);
            std::fwrite(line.data(), 1, line.size(), f);
            std::fflush(f);
        });
    }

    // The clock: at a terminal the host's, from its local time (a user's
    // PC); with piped input the timer moves only with WAIT, so a run gives
    // the same screens and files every time.
    bool interactive = isatty(0) != 0;
    if (interactive) {
        machine.set_timer_clock(std::make_unique<sim::HostTimerClock>(options.clock_rate));
        machine.dos().set_host_times_local(true);
    }
    if (options.clock)
        machine.set_clock(*options.clock);
    else if (interactive)
        machine.set_clock(host_local_time());

    q7pc::ScreenOptions screens;
    screens.window = options.window;
    screens.shots_dir = options.shots_dir;
    int last = q7pc::run_session(machine, q7pc::input_policy(isatty(0) != 0, isatty(1) != 0), screens);
    machine.set_text_trace(nullptr);
    if (!options.stats_file.empty()) {
        std::string why;
        if (!q7pc::write_stats(machine, options.stats_file, why)) {
            std::fprintf(stderr, "q7pc: --stats: %s\n", why.c_str());
            if (last == 0) last = 2;
        }
    }

    if (options.dump_screen) {
        std::string text = machine.screen_text();
        if (options.dump_file.empty()) {
            std::fwrite(text.data(), 1, text.size(), stdout);
            std::fflush(stdout);
        } else {
            FILE* f = std::fopen(options.dump_file.c_str(), "wb");
            if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
                std::fputs(fit_columns("q7pc: cannot write the screen to " + options.dump_file).c_str(), stderr);
                return 2;
            }
        }
    }
    return last;
}

}  // namespace q7pc
