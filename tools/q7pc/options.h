// q7pc's command line: the help text, and the options parsed into the
// settings of the PC they describe (the drives, the display adapter as a
// sim::Q7Config, the mouse, drives without a disk) and what to do at the
// end.  Defined in tools/q7pc/options.cpp.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/hardware/monitor.h"
#include "sim/hardware/q7.h"

namespace q7pc {

// What --help prints.
extern const char USAGE[];

struct Options {
    std::vector<std::pair<char, std::string>> drives;  // letter (capital), host directory; in order given
    std::optional<sim::Q7Config> adapter = sim::Q7Config::q7_2mb();  // none: no display adapter
    // The monitor on the adapter's DDC wires; none: nothing on them.
    std::optional<sim::MonitorConfig> monitor = sim::MonitorConfig{};
    bool mouse = true;
    std::vector<char> no_disk;  // drive letters (capitals) with no disk in them
    bool dump_screen = false;
    std::string dump_file;  // where the screen goes at the end; "" for standard output
    bool window = true;     // graphics screens in a window when there is a display
    std::string shots_dir;  // where PNG files of the screen go; "" for build/run/screens
    std::string trace_text; // where the graphics layer's texts are listed; "" for nowhere
    bool x86 = true;        // --code x86: the files' own code on the CPU; false: --code host
    uint64_t max_instructions = 0;  // per program run of x86 code; 0 for no limit
    std::string stats_file; // one line per program run; "" for none
};

// --adapter's value: "q7-2mb", "q7-1mb", "none", or comma-separated settings
// after (or instead of) a preset.  False with `error` set on a bad value.
bool parse_adapter(const std::string& text, std::optional<sim::Q7Config>& out, std::string& error);

// The command line into `out`; with options but no --drive, `drives` is
// empty and q7pc gives the PC a scratch C: of its own.  Returns -1 when q7pc is to run; otherwise
// the exit code after the help was printed (0) or a message on standard
// error (2).
int parse_options(int argc, char** argv, Options& out);

}  // namespace q7pc
