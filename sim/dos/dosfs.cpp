/*
 * Translates between the host's file system and DOS's view of it: 8.3 names, wildcard patterns,
 * device names and packed timestamps. Host names go through dos_name_of_host into list_dos_dir,
 * whose sorted, duplicate-free list find_host_entry searches to get back the real spelling.
 * Patterns and names are both widened to 11 blank-padded characters so that template_matches can
 * compare them position by position. The functions keep no state between calls; each lookup reads
 * the host directory again.
 */
#include "sim/dos/dosfs.h"

#include <dirent.h>

#include <algorithm>
#include <cstring>

#include "sim/dos/dos.h"  // Device

namespace sim {

namespace {

bool dos_char(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return true;
    if (c >= '0' && c <= '9') return true;
    // strchr also finds the terminating NUL, hence the separate test for 0.
    return std::strchr("!#$%&'()-@^_`{}~", c) != nullptr && c != 0;
}

unsigned char upper(unsigned char c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

}  // namespace

// Overlong parts are cut, not refused: "longfilename.text" gives "LONGFILE.TEX". A trailing dot is
// dropped, while a second dot or an empty base fails and leaves out untouched.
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

// Stricter than dos_component: a host name that does not fit 8.3 yields "" instead of being cut,
// so list_dos_dir leaves it out.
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
    std::vector<std::pair<std::string, std::string>> out;
    // Comparing with the last kept entry is enough because the sort put equal DOS names side by
    // side.
    for (auto& e : all)
        if (out.empty() || out.back().first != e.first) out.push_back(e);
    return out;
}

// The comparison is exact, so dos_name must already be in upper case; "" means no entry.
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
            if (c == '*') {
                while (k < width) t[start + k++] = '?';
                // The part is now full, so characters between the star and the dot are consumed
                // but dropped.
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

std::string fcb_name(const std::string& dos_name) {
    std::string t(11, ' ');
    size_t dot = dos_name.find('.');
    std::string base = dos_name.substr(0, dot);
    std::string ext = dot == std::string::npos ? "" : dos_name.substr(dot + 1);
    // Splitting at the dot would leave these two with an empty base.
    if (dos_name == "." || dos_name == "..") {
        base = dos_name;
        ext.clear();
    }
    for (size_t k = 0; k < base.size() && k < 8; ++k) t[k] = base[k];
    for (size_t k = 0; k < ext.size() && k < 3; ++k) t[8 + k] = ext[k];
    return t;
}

// A '?' also matches the blank padding, so "A?" matches "A".
bool template_matches(const std::string& tmpl, const std::string& dos_name) {
    std::string n = fcb_name(dos_name);
    for (size_t k = 0; k < 11; ++k)
        if (tmpl[k] != '?' && tmpl[k] != n[k]) return false;
    return true;
}

// The extension is ignored: "NUL.TXT" is still the device.
Device device_of(const std::string& dos_name) {
    std::string base = dos_name.substr(0, dos_name.find('.'));
    if (base == "CON") return Device::Con;
    if (base == "NUL") return Device::Nul;
    if (base == "AUX" || base == "COM1") return Device::Aux;
    if (base == "PRN" || base == "LPT1") return Device::Prn;
    return Device::None;
}

// Works in UTC and clamps to the years 1980 to 2107. Seconds are stored halved, so 59 becomes 29
// and reads back as 58.
void to_dos_time(time_t t, uint16_t& date, uint16_t& time) {
    struct tm tm;
    gmtime_r(&t, &tm);
    if (tm.tm_year < 80) {
        date = (0 << 9) | (1 << 5) | 1;
        time = 0;
        return;
    }
    if (tm.tm_year > 80 + 127) tm.tm_year = 80 + 127;
    date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
    time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
}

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

}  // namespace sim
