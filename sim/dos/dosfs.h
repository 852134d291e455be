// DOS names on host directories: 8.3 names in upper case, matched against the
// host's entries without regard to case.
//
// A host entry is visible to DOS when its name, upper-cased, is a valid 8.3
// name (one to eight name characters, an optional dot and up to three
// extension characters, none of them outside DOS's set); other host entries
// (long names, several dots, non-ASCII bytes) do not exist for DOS.  When two
// host entries differ only in case, the first in byte order is the one DOS
// sees.  Names given by programs that are longer than 8.3 are cut to 8.3 as
// DOS does ("LONGFILENAME.TEXT" is "LONGFILE.TEX"); a name with two dots or a
// character DOS refuses is an invalid path.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace sim {

enum class Device;

// Upper-cases and cuts one path component to 8.3; false when it is not a DOS
// name (wildcards '?' and '*' allowed only when `wildcards`).
bool dos_component(const std::string& in, std::string& out, bool wildcards);

// The DOS name of a host entry, or "" when DOS cannot see it.
std::string dos_name_of_host(const std::string& host_name);

// Entries of a host directory visible to DOS, sorted by DOS name:
// (DOS name, host name).
std::vector<std::pair<std::string, std::string>> list_dos_dir(const std::string& host_dir);

// Host name of the entry called `dos_name` in `host_dir`, or "".
std::string find_host_entry(const std::string& host_dir, const std::string& dos_name);

// The 11-byte search template of a find pattern ("*.TXT" is "????????TXT").
std::string make_template(const std::string& pattern);
// The 11-byte blank-padded form of a DOS name ("A.B" is "A       B  ").
std::string fcb_name(const std::string& dos_name);
bool template_matches(const std::string& tmpl, const std::string& dos_name);

// A DOS device name (CON, NUL, AUX, PRN, with any extension), else Device::None.
Device device_of(const std::string& dos_name);

// DOS packed date and time.  Host times are taken as UTC, so the same file
// shows the same stamp whatever the host's time zone.
void to_dos_time(time_t t, uint16_t& date, uint16_t& time);
time_t from_dos_time(uint16_t date, uint16_t time);

// Path resolution result (see Dos::resolve).
struct Resolved {
    int drive = 0;              // 0 for A:
    std::string name;           // last component, "" for the root directory
    std::string dos_path;       // "C:\DIR\NAME.EXT"
    std::string dos_dir;        // "C:\DIR" (the parent, "C:" for the root)
    std::string parent_host;    // host directory that holds the entry
    std::string host;           // host path of the entry (whether or not it exists)
    bool exists = false;
    bool is_dir = false;
    Device device;
};

}  // namespace sim
