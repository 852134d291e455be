/*
 * Turns the file names a DOS program gives into names on the host's disk, and host names and times
 * back into DOS form. Names are upper-cased and cut to 8.3 first, then looked up in a sorted,
 * duplicate-free listing of each host directory, so the host's own case never matters to the
 * caller. Dos::canonical works on text and the drive table alone, while Dos::resolve walks the
 * host directories and may raise int 24h. The template helpers use the blank-padded 11-character
 * form for wildcard matching. Nothing is cached: a lookup reads its directory again.
 */
#include "sim/dosfs.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>

#include "sim/dos.h"

namespace sim {

namespace {

// Lower-case letters are refused, so callers pass the character through upper() first.
bool dos_char(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    // strchr also finds the terminating zero, so a zero byte needs its own test.
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

// ASCII only, whatever the locale; bytes above 7Fh pass unchanged and dos_char then refuses them.
unsigned char upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

}  // namespace

// Long parts are cut, not refused: "longfilename.text" gives "LONGFILE.TEX". A lone trailing dot
// is dropped, a second dot fails, and so does an empty base. On failure out is left as it was.
bool dos_component(const std::string& in, std::string& out, bool wildcards) {
    std::string base, ext;
    bool dot = false;
    for (unsigned char c : in) {
        c = upper(c);
        if (c == '.') {
            if (dot) return false;
            dot = true;
            continue;
        }
        bool ok = dos_char(c) || (wildcards && (c == '?' || c == '*'));
        if (!ok) return false;
        std::string& part = dot ? ext : base;
        if (part.size() < (dot ? 3u : 8u)) part += static_cast<char>(c);
    }
    if (base.empty()) return false;
    out = ext.empty() ? base : base + "." + ext;
    return true;
}

// Stricter than dos_component: a host name that would need cutting gives "", which hides the file
// from DOS. Cutting here could make two host files share one DOS name. "notes.txt" gives
// "NOTES.TXT"; "notes.html" and "notes." give "".
std::string dos_name_of_host(const std::string& host_name) {
    if (host_name == "." || host_name == "..") return "";
    std::string base, ext;
    bool dot = false;
    for (unsigned char c : host_name) {
        c = upper(c);
        if (c == '.') {
            if (dot) return "";
            dot = true;
            continue;
        }
        if (!dos_char(c)) return "";
        std::string& part = dot ? ext : base;
        part += static_cast<char>(c);
    }
    if (base.empty() || base.size() > 8 || ext.size() > 3 || (dot && ext.empty())) return "";
    return ext.empty() ? base : base + "." + ext;
}

// Pairs of DOS name and host name. A directory that cannot be opened gives an empty list, the same
// as an empty one.
std::vector<std::pair<std::string, std::string>> list_dos_dir(const std::string& host_dir) {
    std::vector<std::pair<std::string, std::string>> all;
    DIR* d = opendir(host_dir.c_str());
    if (!d) return all;
    while (struct dirent* e = readdir(d)) {
        std::string dn = dos_name_of_host(e->d_name);
        if (!dn.empty()) all.emplace_back(dn, e->d_name);
    }
    closedir(d);
    // Byte order of host names first, so that of two names differing in case
    // the first one wins; then DOS order.
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first < b.first : a.second < b.second;
    });
    // Equal DOS names are neighbours after the sort, so comparing with the last one kept is
    // enough: of "README" and "readme", the host's "README" stays.
    std::vector<std::pair<std::string, std::string>> out;
    for (auto& e : all)
        if (out.empty() || out.back().first != e.first) out.push_back(e);
    return out;
}

// dos_name must already be in the upper-case form dos_component makes, since the comparison is
// exact. "" means not found.
std::string find_host_entry(const std::string& host_dir, const std::string& dos_name) {
    for (auto& e : list_dos_dir(host_dir))
        if (e.first == dos_name) return e.second;
    return "";
}

std::string make_template(const std::string& pattern) {
    std::string t(11, ' ');
    size_t i = 0;
    auto part = [&](size_t start, size_t width) {
        size_t k = 0;
        while (i < pattern.size() && pattern[i] != '.') {
            unsigned char c = upper(pattern[i++]);
            // The star fills the part, so characters after it up to the dot are read but find no
            // room: "A*B" is the same as "A*".
            if (c == '*') {
                while (k < width) t[start + k++] = '?';
                continue;
            }
            if (k < width) t[start + k++] = static_cast<char>(c);
        }
    };
    part(0, 8);
    if (i < pattern.size() && pattern[i] == '.') {
        ++i;
        part(8, 3);
    }
    return t;
}

// Blank-padded form to set against a template: "README.TXT" gives "README  TXT".
std::string fcb_name(const std::string& dos_name) {
    std::string t(11, ' ');
    size_t dot = dos_name.find('.');
    std::string base = dos_name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : dos_name.substr(dot + 1);
    // Splitting these at their first dot would leave the base empty, so they go into the base
    // whole.
    if (dos_name == "." || dos_name == "..") {
        base = dos_name;
        ext.clear();
    }
    for (size_t k = 0; k < base.size() && k < 8; ++k) t[k] = base[k];
    for (size_t k = 0; k < ext.size() && k < 3; ++k) t[8 + k] = ext[k];
    return t;
}

// A "?" matches the padding too, so "A?" finds "A" as well as "AB". tmpl must hold 11 characters,
// as make_template gives.
bool template_matches(const std::string& tmpl, const std::string& dos_name) {
    std::string n = fcb_name(dos_name);
    for (size_t k = 0; k < 11; ++k)
        if (tmpl[k] != '?' && tmpl[k] != n[k]) return false;
    return true;
}

// The extension is ignored, so "NUL.TXT" is still the NUL device. Expects upper case.
Device device_of(const std::string& dos_name) {
    std::string base = dos_name.substr(0, dos_name.find('.'));
    if (base == "CON") return Device::Con;
    if (base == "NUL") return Device::Nul;
    if (base == "AUX" || base == "COM1") return Device::Aux;
    if (base == "PRN" || base == "LPT1") return Device::Prn;
    return Device::None;
}

// Packs UTC time: the date is year since 1980, month and day in 7, 4 and 5 bits; the time is hour,
// minute and half seconds in 5, 6 and 5. 2024-03-15 13:45:30 gives 586Fh and 6DAFh. Earlier times
// become 1980-01-01 00:00.
void to_dos_time(time_t t, uint16_t& date, uint16_t& time) {
    struct tm tm;
    gmtime_r(&t, &tm);
    if (tm.tm_year < 80) {
        date = (0 << 9) | (1 << 5) | 1;
        time = 0;
        return;
    }
    // Seven bits hold years up to 2107; a later year is clamped while its month, day and time
    // stay.
    if (tm.tm_year > 80 + 127) tm.tm_year = 80 + 127;
    date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

// Inverse of to_dos_time, also in UTC; an odd second comes back one lower. timegm normalises
// out-of-range fields, so a date word of 0 becomes 1979-11-30 rather than an error.
time_t from_dos_time(uint16_t date, uint16_t time) {
    struct tm tm = {};
    tm.tm_year = 80 + (date >> 9);
    tm.tm_mon = ((date >> 5) & 15) - 1;
    tm.tm_mday = date & 31;
    tm.tm_hour = time >> 11;
    tm.tm_min = (time >> 5) & 63;
    tm.tm_sec = (time & 31) * 2;
    return timegm(&tm);
}

uint16_t Dos::canonical(Machine& m, const std::string& dos_path, std::string& out) {
    std::string s = dos_path;
    if (s.empty()) return E_FILE_NOT_FOUND;
    int drive = m.cur_drive_;
    if (s.size() >= 2 && s[1] == ':') {
        unsigned char c = upper(static_cast<unsigned char>(s[0]));
        if (c < 'A' || c > 'Z') return E_PATH_NOT_FOUND;
        drive = c - 'A';
        s = s.substr(2);
        if (s.empty()) return E_FILE_NOT_FOUND;  // a drive letter alone
    }
    // The name is worked out from the drive's current directory in memory:
    // nothing is read from the disk, so a drive with no disk in it answers
    // too.  A floppy drive is there even with nothing mounted.
    const Machine::Drive& d = m.drives_[drive];
    if (d.host.empty() && !(drive < 2 && d.not_ready)) return E_PATH_NOT_FOUND;
    std::vector<std::string> comps, given;
    auto split = [](const std::string& p, std::vector<std::string>& to) {
        std::string cur;
        for (char c : p) {
            if (c == '\\' || c == '/') {
                if (!cur.empty()) to.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.empty()) to.push_back(cur);
    };
    // s cannot be empty here, as both empty cases returned above. A relative path starts from the
    // drive's own current directory.
    if (s[0] != '\\' && s[0] != '/') split(d.cwd, comps);
    split(s, given);
    for (size_t i = 0; i < given.size(); ++i) {
        const std::string& g = given[i];
        bool last = i + 1 == given.size();
        if (g == ".") continue;
        if (g == "..") {
            // Climbing above the root is an error, not a stay at the root.
            if (comps.empty()) return E_PATH_NOT_FOUND;
            comps.pop_back();
            continue;
        }
        std::string n;
        // Wildcards pass in the last component only. The error code tells the two cases apart,
        // whereas resolve answers E_PATH_NOT_FOUND for both.
        if (!dos_component(g, n, last)) return last ? E_PATH_NOT_FOUND : E_FILE_NOT_FOUND;
        // "*" stands for the rest of its part: "AB*.T*" is "AB??????.T??".
        if (n.find('*') != std::string::npos) {
            // For a part of blanks alone find_last_not_of gives npos, and npos + 1 wraps to 0, so
            // the result is empty.
            auto trim = [](const std::string& x) { return x.substr(0, x.find_last_not_of(' ') + 1); };
            std::string t = make_template(n);
            std::string base = trim(t.substr(0, 8)), ext = trim(t.substr(8));
            n = ext.empty() ? base : base + "." + ext;
        }
        comps.push_back(n);
    }
    out = std::string(1, static_cast<char>('A' + drive)) + ":\\";
    for (size_t i = 0; i < comps.size(); ++i) out += (i ? "\\" : "") + comps[i];
    // The length includes the drive and root. By now out has been written, so callers must go by
    // the return value.
    if (out.size() > 127) return E_PATH_NOT_FOUND;
    return 0;
}

// Returns 0 also for a last component that does not exist, with out.exists false; the directories
// before it must exist.
uint16_t Dos::resolve(Machine& m, const std::string& dos_path, Resolved& out, bool wildcards) {
    std::string s = dos_path;
    int drive = m.cur_drive_;
    if (s.size() >= 2 && s[1] == ':') {
        unsigned char c = upper(static_cast<unsigned char>(s[0]));
        if (c < 'A' || c > 'Z') return E_PATH_NOT_FOUND;
        drive = c - 'A';
        s = s.substr(2);
    }
    // A drive with no disk in it: the critical-error handler decides.  A
    // floppy drive is there even with nothing mounted.
    for (int tries = 0; m.drives_[drive].not_ready; ++tries) {
        if (m.drives_[drive].host.empty() && drive > 1) return E_PATH_NOT_FOUND;
        // The handler is asked at most eight times, so one that keeps answering retry cannot loop
        // forever.
        if (tries == 8) return E_FAIL_ON_INT24;
        m.count_critical_error();
        pc::Regs r = {};
        r.ah = 0x38;  // disk read error; fail, retry and ignore allowed
        r.al = static_cast<uint8_t>(drive);
        r.di = 0x0002;  // drive not ready
        m.intcall(0x24, r);
        if (r.al == 0) return E_FILE_NOT_FOUND;  // ignore: nothing was read
        if (r.al == 1) continue;                 // retry
        if (r.al == 2) {                         // abort: the program ends
            pc::Regs x = {};
            x.ax = 0x4C00;
            m.intcall(0x21, x);
        }
        return E_FAIL_ON_INT24;
    }
    // Reached when the drive is ready but has no host directory behind it.
    if (m.drives_[drive].host.empty()) return E_PATH_NOT_FOUND;
    std::vector<std::string> comps;
    bool absolute = !s.empty() && (s[0] == '\\' || s[0] == '/');
    auto split = [](const std::string& p, std::vector<std::string>& to) {
        std::string cur;
        for (char c : p) {
            if (c == '\\' || c == '/') {
                if (!cur.empty()) to.push_back(cur);
                cur.clear();
            } else {
                cur += c;
            }
        }
        if (!cur.empty()) to.push_back(cur);
    };
    if (!absolute) split(m.drives_[drive].cwd, comps);
    std::vector<std::string> given;
    split(s, given);
    // "DIR\" counts as trailing, but "\" alone does not, since it names the root.
    bool trailing = !s.empty() && (s.back() == '\\' || s.back() == '/') && !given.empty();
    for (size_t i = 0; i < given.size(); ++i) {
        const std::string& g = given[i];
        if (g == ".") continue;
        if (g == "..") {
            if (comps.empty()) return E_PATH_NOT_FOUND;
            comps.pop_back();
            continue;
        }
        std::string n;
        bool last = i + 1 == given.size();
        if (!dos_component(g, n, wildcards && last)) return E_PATH_NOT_FOUND;
        comps.push_back(n);
    }
    if (trailing) return E_PATH_NOT_FOUND;

    out = Resolved();
    out.drive = drive;
    std::string host = m.drives_[drive].host;
    std::string dos = std::string(1, static_cast<char>('A' + drive)) + ":";
    // The last component is left out of the walk; the test keeps the unsigned subtraction from
    // wrapping at the root.
    size_t dirs = comps.empty() ? 0 : comps.size() - 1;
    for (size_t i = 0; i < dirs; ++i) {
        std::string h = find_host_entry(host, comps[i]);
        if (h.empty()) return E_PATH_NOT_FOUND;
        std::string next = host + "/" + h;
        // Opening it is the test that the entry is a directory; a plain file in mid-path fails
        // here.
        DIR* d = opendir(next.c_str());
        if (!d) return E_PATH_NOT_FOUND;
        closedir(d);
        // The two paths grow side by side: host with the real spelling on disk, dos with the
        // upper-case names.
        host = next;
        dos += "\\" + comps[i];
    }
    out.dos_dir = dos;
    out.parent_host = host;
    if (comps.empty()) {
        out.name = "";
        out.dos_path = dos + "\\";
        out.host = host;
        out.exists = true;
        out.is_dir = true;
        out.device = Device::None;
        return 0;
    }
    out.name = comps.back();
    out.dos_path = dos + "\\" + out.name;
    out.device = device_of(out.name);
    // A pattern is never looked up: it returns with exists false and the pattern itself in name.
    bool wild = out.name.find_first_of("?*") != std::string::npos;
    std::string h = wild ? "" : find_host_entry(host, out.name);
    if (h.empty()) {
        // With no entry to take the spelling from, the host path ends in the upper-case DOS name.
        out.host = host + "/" + out.name;
        out.exists = false;
    } else {
        out.host = host + "/" + h;
        out.exists = true;
        DIR* d = opendir(out.host.c_str());
        out.is_dir = d != nullptr;
        if (d) closedir(d);
    }
    return 0;
}

}  // namespace sim
