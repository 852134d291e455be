// q7pc's command line: the table of its options and the table of
// --adapter's words (tools/q7pc/vocabulary.h), the help text made from
// them, and the options parsed into the settings of the PC they describe
// (the drives, the display adapter as a sim::Q7Config, the mouse, drives
// without a disk) and what to do at the end.  Defined in
// tools/q7pc/options.cpp.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "sim/hardware/hardware.h"
#include "sim/hardware/monitor.h"
#include "sim/hardware/q7.h"
#include "tools/q7pc/vocabulary.h"

namespace q7pc {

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
    bool help = false;      // --help: the help printed, and no PC
    // --clock: where the PC's date and time start (none: the host's local
    // time in an interactive run, 1996-03-15 10:00 in a piped one).
    std::optional<sim::DateTime> clock;
    unsigned clock_rate = 1;  // --clock-rate: the interactive clock this many times real time
    bool x86 = true;        // --code x86: the files' own code on the CPU; false: --code host
    uint64_t max_instructions = 0;  // per program run of x86 code; 0 for no limit
    std::string stats_file; // one line per program run; "" for none
};

// "YYYY-MM-DDTHH:MM" (the year 1980..2099, as DOS keeps dates) as a
// date and time; false for anything else.
bool parse_clock(const std::string& text, sim::DateTime& out);

// An option: "--name", "--name VALUE" or "--name=VALUE".
struct Option {
    const char* name;  // "--drive"
    const char* also;  // another name for it ("-h"), or nullptr
    // Its value as --help shows it: "LETTER=DIR" (given as the next
    // argument or after '='), "[=FILE]" (only after '=', and may be left
    // out), "" (none).
    const char* syntax;
    bool repeats;  // each time given it adds (a drive), rather than sets
    const char* help;
    // Takes the value into `out`; false with `error` set (the message
    // after "q7pc: ") when it is no good.
    bool (*take)(const std::string& value, Options& out, std::string& error);
    // More lines of --help under the row (the words of its value), or nullptr.
    void (*more)(std::string& out);
};

extern const Table<Option> OPTIONS;

// A word of --adapter: a preset (the first item only, without a value) or
// a setting (KEY=VALUE).
struct AdapterWord {
    enum Kind { PRESET, SETTING } kind;
    const char* name;    // "q7-1mb", "chip"
    const char* syntax;  // as --help shows it: "chip=XX"
    const char* help;
    // Applies the word (the value after '=', "" for a preset) to the
    // adapter being described, which a preset may reset to none; false
    // with `error` set when the value is no good.
    bool (*apply)(const std::string& value, std::optional<sim::Q7Config>& adapter, std::string& error);
};

extern const Table<AdapterWord> ADAPTER_WORDS;

// What --help prints, made from the tables.
std::string usage();

// --adapter's value: a preset (ADAPTER_WORDS: "q7-2mb", "q7-1mb", "none"),
// or comma-separated settings after (or instead of) one; the default
// preset is q7-2mb.  False with `error` set on a bad value.
bool parse_adapter(const std::string& text, std::optional<sim::Q7Config>& out, std::string& error);

// The command line into `out` (OPTIONS); with options but no --drive,
// `drives` is empty and q7pc gives the PC a scratch C: of its own.
// Returns -1 when q7pc is to run; otherwise the exit code after the help
// was printed (0) or a message on standard error (2).
int parse_options(int argc, char** argv, Options& out);

}  // namespace q7pc
