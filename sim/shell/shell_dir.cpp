// DIR: the entries of a directory through find-first/next, as COMMAND.COM
// lists them.
//
//   DIR [path] [/P] [/W] [/A[[:]attributes]] [/O[[:]order]] [/S] [/B] [/L]
//
//   /P  waits for a key after each screenful
//   /W  five names a line, directories in brackets
//   /A  the entries with the attributes given (D directories, R read-only,
//       H hidden, S system, A archive; "-" in front: without it); /A alone
//       every entry, hidden and system ones too.  Without /A hidden and
//       system entries are left out.
//   /O  sorted: N by name, E by extension, D by date and time, S by size, G
//       directories first, "-" in front reversing that key; /O alone is
//       /OGN.  Without /O the order is the directory's.
//   /S  the directory and every directory under it, each with its count,
//       and the total at the end
//   /B  the names alone (with /S each with its path), no heading or summary
//   /L  names in lower case
// Each switch can be switched off again with "-" after the slash (/-W);
// switches in the DIRCMD variable come before those typed.
#include <algorithm>
#include <cstdio>

#include "sim/shell/shell.h"

namespace sim {

namespace {

struct DirOptions {
    bool wide = false, pause = false, bare = false, subdirs = false, lower = false;
    bool attrs_given = false;
    uint8_t must_have = 0, must_lack = 0;
    std::string order;  // "" for the directory's order
};

uint8_t attr_bit(char c) {
    switch (c) {
    case 'D': return 0x10;
    case 'R': return 0x01;
    case 'H': return 0x02;
    case 'S': return 0x04;
    case 'A': return 0x20;
    default: return 0;
    }
}

// One switch into `o`; false when it is none of DIR's.
bool take_switch(const std::string& sw, DirOptions& o) {
    std::string u;
    for (char c : sw) u += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (u.size() < 2) return false;
    bool off = u[1] == '-';
    size_t at = off ? 2 : 1;
    if (at >= u.size()) return false;
    char letter = u[at];
    std::string arg = u.substr(at + 1);
    if (!arg.empty() && arg[0] == ':') arg = arg.substr(1);
    bool* flag = letter == 'W' ? &o.wide : letter == 'P' ? &o.pause : letter == 'B' ? &o.bare
               : letter == 'S' ? &o.subdirs : letter == 'L' ? &o.lower : nullptr;
    if (flag) {
        if (!arg.empty()) return false;
        *flag = !off;
        return true;
    }
    if (letter == 'A') {
        o.attrs_given = !off;
        o.must_have = o.must_lack = 0;
        if (off) return arg.empty();
        bool neg = false;
        for (char c : arg) {
            if (c == '-' && !neg) {
                neg = true;
                continue;
            }
            uint8_t bit = attr_bit(c);
            if (!bit) return false;
            (neg ? o.must_lack : o.must_have) |= bit;
            neg = false;
        }
        return !neg;
    }
    if (letter == 'O') {
        if (off) {
            o.order.clear();
            return arg.empty();
        }
        for (size_t i = 0; i < arg.size(); ++i)
            if (std::string("NEDSG").find(arg[i]) == std::string::npos &&
                !(arg[i] == '-' && i + 1 < arg.size() && arg[i + 1] != '-'))
                return false;
        o.order = arg.empty() ? "GN" : arg;
        return true;
    }
    return false;
}

void split_name(const std::string& name, std::string& base, std::string& ext) {
    size_t dot = name.find('.');
    if (dot == std::string::npos || name == "." || name == "..") {
        base = name;
        ext.clear();
    } else {
        base = name.substr(0, dot);
        ext = name.substr(dot + 1);
    }
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c += 32;
    return s;
}

}  // namespace

bool Shell::cmd_dir(const std::string& rest) {
    DirOptions o;
    std::vector<std::string> words, switches, preset;
    split_args(getenv("DIRCMD"), preset, switches);
    split_args(rest, words, switches);
    for (const std::string& s : switches)
        if (!take_switch(s, o)) {
            say("Invalid switch - " + s + "\r\n");
            return true;
        }
    if (words.size() > 1) {
        say("Too many parameters - " + words[1] + "\r\n");
        return true;
    }
    std::string arg = words.empty() ? "" : words[0];
    std::string pattern;
    if (arg.empty()) {
        pattern = "*.*";
    } else if (arg.size() == 2 && arg[1] == ':') {
        pattern = arg + "*.*";
    } else if (!wild(arg) && is_dir(arg)) {
        char last = arg.back();
        pattern = arg + (last == '\\' || last == '/' || last == ':' ? "" : "\\") + "*.*";
    } else {
        pattern = arg;
        if (name_part(pattern).find('.') == std::string::npos) pattern += ".*";
    }
    std::string full = dos_.truename(pattern);
    if (full.empty()) {
        say("File not found\r\n");
        return true;
    }
    const std::string names = full.substr(full.find_last_of('\\') + 1);
    std::string top = full.substr(0, full.find_last_of('\\'));
    const char drive = full[0];
    auto shown_dir = [](const std::string& d) { return d.size() == 2 ? d + "\\" : d; };

    int page = m_.screen_rows() - 2, lines = 0;
    std::string continuing = shown_dir(top);
    auto line = [&](const std::string& text) {
        say(text + "\r\n");
        if (o.pause && ++lines >= page) {
            say("Press any key to continue . . .");
            dos_.read_key();
            say("\r\n\r\n(continuing " + continuing + ")\r\n");
            lines = 2;
        }
    };
    // The entries of one directory that the switches take, in their order.
    auto entries = [&](const std::string& dir) {
        std::vector<Found> all = dos_.find_all(dir + "\\" + names, 0x16), out;
        for (const Found& f : all) {
            if (!o.attrs_given ? (f.attr & 0x06) != 0
                               : (f.attr & o.must_have) != o.must_have || (f.attr & o.must_lack) != 0)
                continue;
            if (o.bare && (f.name == "." || f.name == "..")) continue;
            out.push_back(f);
        }
        if (o.order.empty()) return out;
        const std::string order = o.order;
        std::stable_sort(out.begin(), out.end(), [&order](const Found& a, const Found& b) {
            std::string ab, ae, bb, be;
            split_name(a.name, ab, ae);
            split_name(b.name, bb, be);
            for (size_t i = 0; i < order.size(); ++i) {
                bool rev = order[i] == '-';
                if (rev) ++i;
                int c = 0;
                switch (order[i]) {
                case 'N': c = ab.compare(bb); break;
                case 'E': c = ae.compare(be); break;
                case 'S': c = a.size < b.size ? -1 : a.size > b.size ? 1 : 0; break;
                case 'D': {
                    uint32_t ta = static_cast<uint32_t>(a.date) << 16 | a.time, tb = static_cast<uint32_t>(b.date) << 16 | b.time;
                    c = ta < tb ? -1 : ta > tb ? 1 : 0;
                    break;
                }
                case 'G': c = (b.attr & 0x10) - (a.attr & 0x10); break;
                }
                if (c) return rev ? c > 0 : c < 0;
            }
            return false;
        });
        return out;
    };
    auto summary = [](unsigned files, uint64_t bytes) {
        char buf[80];
        std::snprintf(buf, sizeof buf, "%9u file(s) %14llu bytes", files, static_cast<unsigned long long>(bytes));
        return std::string(buf);
    };

    if (!o.bare) {
        say("\r\n");
        line(" Volume in drive " + std::string(1, drive) + " has no label");
    }
    unsigned total_files = 0, dirs_listed = 0;
    uint64_t total_bytes = 0;
    // The directories to list, the first one first and each one's
    // subdirectories after it (with /S).
    std::vector<std::string> todo = {top};
    while (!todo.empty()) {
        std::string dir = todo.front();
        todo.erase(todo.begin());
        if (o.subdirs) {
            std::vector<std::string> subs;
            for (const Found& f : dos_.find_all(dir + "\\*.*", 0x16))
                if ((f.attr & 0x10) && f.name != "." && f.name != "..") subs.push_back(dir + "\\" + f.name);
            todo.insert(todo.begin(), subs.begin(), subs.end());
        }
        // The one directory of a plain DIR has its heading first, whatever
        // it holds; with /S a directory with nothing to show is left out.
        if (!o.bare && !o.subdirs) {
            line(" Directory of " + shown_dir(dir));
            line("");
        }
        std::vector<Found> found = entries(dir);
        if (found.empty()) continue;
        continuing = shown_dir(dir);
        ++dirs_listed;
        unsigned files = 0;
        uint64_t bytes = 0;
        if (!o.bare && o.subdirs) {
            if (dirs_listed > 1) line("");
            line(" Directory of " + shown_dir(dir));
            line("");
        }
        std::string row;
        int in_row = 0;
        for (const Found& f : found) {
            ++files;
            if (!(f.attr & 0x10)) bytes += f.size;
            std::string name = o.lower ? lower(f.name) : f.name;
            if (o.bare) {
                line(o.subdirs ? dir + "\\" + name : name);
                continue;
            }
            char buf[96];
            if (o.wide) {
                std::string shown = f.attr & 0x10 ? "[" + name + "]" : name;
                std::snprintf(buf, sizeof buf, "%-15s", shown.c_str());
                row += (in_row ? " " : "") + std::string(buf);
                if (++in_row == 5) {
                    line(trim(row));
                    row.clear();
                    in_row = 0;
                }
                continue;
            }
            std::string base, ext;
            split_name(name, base, ext);
            int hour = f.time >> 11, minute = (f.time >> 5) & 63;
            char ampm = hour >= 12 ? 'p' : 'a';
            int h12 = hour % 12 == 0 ? 12 : hour % 12;
            char sizefield[16];
            if (f.attr & 0x10)
                std::snprintf(sizefield, sizeof sizefield, "%-10s", "<DIR>");
            else
                std::snprintf(sizefield, sizeof sizefield, "%10u", f.size);
            std::snprintf(buf, sizeof buf, "%-8s %-3s %s %02d-%02d-%02d  %2d:%02d%c", base.c_str(), ext.c_str(),
                          sizefield, (f.date >> 5) & 15, f.date & 31, (80 + (f.date >> 9)) % 100, h12, minute, ampm);
            line(buf);
        }
        if (in_row) line(trim(row));
        total_files += files;
        total_bytes += bytes;
        if (!o.bare && o.subdirs) line(summary(files, bytes));
    }
    if (total_files == 0) {
        say("File not found\r\n");
        return true;
    }
    if (o.bare) return true;
    if (o.subdirs) {
        line("");
        line("Total files listed:");
    }
    uint64_t free_bytes = 0;
    dos_.free_space(static_cast<uint8_t>(drive - 'A' + 1), &free_bytes);
    line(summary(total_files, total_bytes));
    char buf[96];
    std::snprintf(buf, sizeof buf, "%24s%llu bytes free", "", static_cast<unsigned long long>(free_bytes));
    line(buf);
    return true;
}

}  // namespace sim
