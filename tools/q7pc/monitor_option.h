// q7pc's --monitor MONITOR: the monitor on the simulated PC's DDC wires as a
// sim::MonitorConfig, and EDID files read for it.  Defined in
// tools/q7pc/monitor_option.cpp.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/hardware/monitor.h"

namespace q7pc {

// An EDID file: binary (128 bytes or a multiple of 128), or text holding
// the bytes in hexadecimal (see parse_edid_text).  A file that holds a
// byte outside printable ASCII and the line-end and tab characters is
// binary.  False with `error` set (naming the file) when the file cannot
// be read or holds no EDID.
bool read_edid_file(const std::string& path, std::vector<uint8_t>& out, std::string& error);

// The EDID in a text as Debian's edid-decode prints and reads it: lines
// of hexadecimal bytes, spaced ("00 ff ff ...") or run together
// ("00ffffff..."), taken from the first such line on; blank lines may
// stand between blocks; the first other line after them ends the bytes,
// so a decoder's output may follow (as in the files edid-decode writes
// for a monitor).  Lines before the first hexadecimal one ("edid-decode
// (hex):") are passed over.  The bytes count 128 or a multiple of 128.
bool parse_edid_text(const std::string& text, std::vector<uint8_t>& out, std::string& error);

// --monitor's text: "none" (no monitor), or comma-separated items, each a fault of
// the project's default monitor or a file holding the EDID it serves:
//   stuck-low          the clock line held low for good
//   stuck-high         the clock line never low (the adapter's driver not wired)
//   stretch=N          the clock held for N samples after each of its bits
//   damaged=header     the header wrong (the sum right)
//   damaged=checksum   the checksum off by one
//   nak-after=K        silent after sending K bytes
//   FILE               a binary or text EDID file
// A text that names an existing file as a whole is that file.  False with
// `error` set on a bad text or file.
bool parse_monitor(const std::string& text, std::optional<sim::MonitorConfig>& out, std::string& error);

// The items of a comma-separated text in order, empty ones kept ("a,,b" is
// three items, "" one): --monitor and --adapter read their settings so.
std::vector<std::string> split_items(const std::string& text);

}  // namespace q7pc
