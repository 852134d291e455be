// q7pc's --monitor MONITOR: the table of its words (tools/q7pc/vocabulary.h),
// the monitor on the simulated PC's DDC wires as a sim::MonitorConfig, and
// EDID files read for it.  Defined in tools/q7pc/monitor_option.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/hardware/monitor.h"
#include "tools/q7pc/vocabulary.h"

namespace q7pc {

// An EDID file: binary (128 bytes or a multiple of 128, served as they
// are, whatever they hold: a monitor may send any bytes, and HZTUNE shows
// its old-monitor notice for a block without the header or the checksum),
// or text holding the bytes in hexadecimal (see parse_edid_text).  False
// with `error` set (naming the file) when the file cannot be read, when a
// binary one does not count whole blocks, or when a text one holds no
// whole blocks in hexadecimal.
bool read_edid_file(const std::string& path, std::vector<uint8_t>& out, std::string& error);

// The same for the bytes of such a file, `error` without the file's name.
bool read_edid_data(const std::string& data, std::vector<uint8_t>& out, std::string& error);

// Whether the bytes of an EDID file are text: when they start with UTF-8's
// byte-order mark (skipped), or when a line of hexadecimal bytes comes
// before any NUL byte.  Only the hexadecimal lines decide: the lines around
// them may hold any other bytes (a decoder's output in UTF-8, say).  A
// binary EDID never passes for text, as its header starts with a NUL byte.
// Without a line of hexadecimal bytes, a file of printable ASCII, tabs and
// line ends only (an empty one too) is a text that holds no EDID; any
// other is binary.
bool edid_file_is_text(const std::string& data);

// The EDID in a text as Debian's edid-decode prints and reads it: lines
// of hexadecimal bytes, spaced ("00 ff ff ...") or run together
// ("00ffffff..."), taken from the first such line on; blank lines may
// stand between blocks; the first other line after them ends the bytes,
// so a decoder's output may follow (as in the files edid-decode writes
// for a monitor).  Lines before the first hexadecimal one ("edid-decode
// (hex):") are passed over, and so is UTF-8's byte-order mark at the
// start.  The bytes count 128 or a multiple of 128.
// When they do not, and a hexadecimal-looking word beside the dump is to
// blame (a line without which the rest would be whole blocks; the one line
// with a byte more or less than all the others; a line before the dump,
// apart from it), the message names its line (1 the first) instead of
// only counting the bytes.
bool parse_edid_text(const std::string& text, std::vector<uint8_t>& out, std::string& error);

// A word of --monitor: a monitor of its own (none), the EDID file of one,
// or a fault of the monitor (sim/monitor.h's MonitorConfig).
struct MonitorWord {
    enum Kind {
        ALONE,  // the whole of --monitor's text
        FILE,   // an item that is no word: a file's name
        FAULT,  // an item, with others
    } kind;
    const char* name;    // "stuck-low", "stretch"
    const char* syntax;  // as --help shows it: "stretch=N" (a value after '=')
    const char* help;
    // Applies the word (the value after '=', "" for a word without one, the
    // name for a file) to the monitor being described, which `none`
    // resets to nothing on the wires; false with `error` set when the
    // value is no good.
    bool (*apply)(const std::string& value, std::optional<sim::MonitorConfig>& monitor, std::string& error);
};

extern const Table<MonitorWord> MONITOR_WORDS;

// --monitor's text: a word that stands alone ("none": no monitor), or
// comma-separated items, each a fault of the project's default monitor or
// a file holding the EDID it serves (MONITOR_WORDS).  A text that names an
// existing file as a whole is that file; an item that is no word is a file
// when it names one, has no '=' or has a '/'.  False with `error` set on a
// bad text or file.
bool parse_monitor(const std::string& text, std::optional<sim::MonitorConfig>& out, std::string& error);

// The part of --help on the words, under --monitor's row.
void monitor_help(std::string& out);

// The items of a comma-separated text in order, empty ones kept ("a,,b" is
// three items, "" one): --monitor and --adapter read their settings so.
std::vector<std::string> split_items(const std::string& text);

}  // namespace q7pc
