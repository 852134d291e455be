// The command interpreter's commands on files and directories: DIR, TYPE,
// MD, RD, DEL and REN, all through int 21h as COMMAND.COM does them
// (find-first/next for wildcards, handles for the data), and the names and
// arguments they and COPY (shell_copy.cpp) share.
#include <cstdio>

#include "sim/shell/shell.h"

namespace sim {

// --- Names and arguments ------------------------------------------------------------

bool Shell::wild(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// The directory part of a path, with its final "\" or ":" ("" for none).
std::string Shell::dir_part(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? "" : path.substr(0, cut + 1);
}

std::string Shell::name_part(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A name made from `name` after a pattern as DOS's COPY and REN make it:
// "?" takes the name's character at that place, "*" the rest of the name
// (or extension), any other character stands.
std::string Shell::apply_pattern(const std::string& name, const std::string& pattern) {
    auto split = [](const std::string& s, std::string& base, std::string& ext) {
        size_t dot = s.find('.');
        base = s.substr(0, dot);
        ext = dot == std::string::npos ? "" : s.substr(dot + 1);
    };
    std::string nb, ne, pb, pe;
    split(name, nb, ne);
    split(pattern, pb, pe);
    auto part = [](const std::string& n, const std::string& p, size_t max) {
        std::string out;
        for (size_t i = 0; i < p.size() && out.size() < max; ++i) {
            if (p[i] == '*') {
                if (i < n.size()) out += n.substr(i);
                break;
            }
            if (p[i] == '?') {
                if (i < n.size()) out += n[i];
            } else {
                out += p[i];
            }
        }
        return out.substr(0, max);
    };
    std::string base = part(nb, pb, 8), ext = part(ne, pe, 3);
    return ext.empty() ? base : base + "." + ext;
}

// Words of a command's arguments (blanks and commas part them) and its
// switches.
void Shell::split_args(const std::string& rest, std::vector<std::string>& words, std::vector<std::string>& switches) {
    size_t i = 0;
    while (i < rest.size()) {
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t' || rest[i] == ',' || rest[i] == ';')) ++i;
        if (i >= rest.size()) break;
        size_t j = i + 1;
        while (j < rest.size() && rest[j] != ' ' && rest[j] != '\t' && rest[j] != ',' && rest[j] != ';' &&
               rest[j] != '/')
            ++j;
        std::string w = rest.substr(i, j - i);
        if (w[0] == '/')
            switches.push_back(w);
        else
            words.push_back(w);
        i = j;
    }
}

// --- Commands -------------------------------------------------------------------------

// DIR [path] [/W] [/P]: the volume, the directory, one line per entry (or
// five names a line with /W, directories in brackets), the count and size
// of the files and the bytes free; /P waits for a key after each screenful.
bool Shell::cmd_dir(const std::string& rest) {
    std::vector<std::string> words, switches;
    split_args(rest, words, switches);
    bool wide = false, pause = false;
    for (const std::string& s : switches) {
        std::string u = upper(s);
        if (u == "/W") wide = true;
        else if (u == "/P") pause = true;
        else {
            say("Invalid switch - " + s + "\r\n");
            return true;
        }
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
    std::string dir = full.substr(0, full.find_last_of('\\'));
    if (dir.size() == 2) dir += "\\";
    char drive = full[0];

    int page = m_.screen_rows() - 2, lines = 0;
    auto line = [&](const std::string& text) {
        say(text + "\r\n");
        if (pause && ++lines >= page) {
            say("Press any key to continue . . .");
            dos_.read_key();
            say("\r\n\r\n(continuing " + dir + ")\r\n");
            lines = 2;
        }
    };
    say("\r\n");
    line(" Volume in drive " + std::string(1, drive) + " has no label");
    line(" Directory of " + dir);
    line("");

    std::vector<Found> found = dos_.find_all(pattern, 0x10);
    unsigned files = 0;
    uint64_t bytes = 0;
    std::string row;
    int in_row = 0;
    for (const Found& f : found) {
        std::string base = f.name, ext;
        size_t dot = f.name.find('.');
        if (dot != std::string::npos && f.name != "." && f.name != "..") {
            base = f.name.substr(0, dot);
            ext = f.name.substr(dot + 1);
        }
        ++files;
        if (!(f.attr & 0x10)) bytes += f.size;
        char buf[96];
        if (wide) {
            std::string shown = f.attr & 0x10 ? "[" + f.name + "]" : f.name;
            std::snprintf(buf, sizeof buf, "%-15s", shown.c_str());
            row += (in_row ? " " : "") + std::string(buf);
            if (++in_row == 5) {
                line(trim(row));
                row.clear();
                in_row = 0;
            }
            continue;
        }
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
    if (files == 0) {
        say("File not found\r\n");
        return true;
    }
    uint64_t free_bytes = 0;
    dos_.free_space(static_cast<uint8_t>(drive - 'A' + 1), &free_bytes);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%9u file(s) %14llu bytes", files, static_cast<unsigned long long>(bytes));
    line(buf);
    std::snprintf(buf, sizeof buf, "%24s%llu bytes free", "", static_cast<unsigned long long>(free_bytes));
    line(buf);
    return true;
}

// TYPE file: the text up to a Ctrl+Z, on standard output.
bool Shell::cmd_type(const std::string& rest) {
    std::vector<std::string> words, switches;
    split_args(rest, words, switches);
    if (words.empty()) {
        say("Required parameter missing\r\n");
        return true;
    }
    const std::string& name = words[0];
    uint16_t error = 0;
    int h = wild(name) ? -1 : dos_.open(name, 0, &error);
    if (h < 0) {
        say((error == 5 ? "Access denied - " : "File not found - ") + upper(name) + "\r\n");
        return true;
    }
    std::string chunk;
    while (dos_.read(h, chunk) > 0) {
        size_t eof = chunk.find('\x1A');
        if (eof != std::string::npos) {
            say(chunk.substr(0, eof));
            break;
        }
        say(chunk);
    }
    dos_.close(h);
    return true;
}

bool Shell::cmd_md(const std::string& rest) {
    std::string a = trim(rest);
    if (a.empty()) {
        say("Required parameter missing\r\n");
        return true;
    }
    if (!dos_.mkdir(a.substr(0, a.find_first_of(" \t")))) say("Unable to create directory\r\n");
    return true;
}

bool Shell::cmd_rd(const std::string& rest) {
    std::string a = trim(rest);
    if (a.empty()) {
        say("Required parameter missing\r\n");
        return true;
    }
    a = a.substr(0, a.find_first_of(" \t"));
    uint16_t error = dos_.rmdir(a);
    if (!error) return true;
    if (error == 0x10)
        say("Attempt to remove current directory - " + a + "\r\n");
    else
        say("Invalid path, not directory,\r\nor directory not empty\r\n");
    return true;
}

// DEL (ERASE) file: wildcards allowed; a directory or *.* deletes every
// file in it after "Are you sure (Y/N)?".
bool Shell::cmd_del(const std::string& rest) {
    std::vector<std::string> words, switches;
    split_args(rest, words, switches);
    if (words.empty()) {
        say("Required parameter missing\r\n");
        return true;
    }
    std::string pattern = words[0];
    if (!wild(pattern) && is_dir(pattern)) {
        char last = pattern.back();
        pattern += (last == '\\' || last == ':' ? "" : "\\") + std::string("*.*");
    }
    std::string name = name_part(pattern);
    if (name == "*.*" || name == "*" || name == "????????.???") {
        for (;;) {
            say("All files in directory will be deleted!\r\nAre you sure (Y/N)?");
            std::string answer;
            if (!read_line(answer)) return true;
            std::string u = upper(trim(answer));
            if (u == "N") return true;
            if (u == "Y") break;
        }
    }
    std::vector<Found> found = dos_.find_all(pattern, 0);
    if (found.empty()) {
        say("File not found\r\n");
        return true;
    }
    std::string dir = dir_part(pattern);
    for (const Found& f : found) {
        if (!dos_.delete_file(dir + f.name)) say("Access denied\r\n");
    }
    return true;
}

// REN (RENAME) old new: `new` is a name (wildcards take the old name's
// characters) in the old file's directory.
bool Shell::cmd_ren(const std::string& rest) {
    std::vector<std::string> words, switches;
    split_args(rest, words, switches);
    if (words.size() < 2) {
        say("Required parameter missing\r\n");
        return true;
    }
    if (words.size() > 2 || words[1].find_first_of("\\/:") != std::string::npos) {
        say("Invalid parameter\r\n");
        return true;
    }
    std::vector<Found> found = dos_.find_all(words[0], 0);
    if (found.empty()) {
        say("Duplicate file name or file not found\r\n");
        return true;
    }
    std::string dir = dir_part(words[0]);
    bool failed = false;
    for (const Found& f : found) {
        if (!dos_.rename(dir + f.name, dir + apply_pattern(f.name, upper(words[1])))) failed = true;
    }
    if (failed) say("Duplicate file name or file not found\r\n");
    return true;
}

}  // namespace sim
