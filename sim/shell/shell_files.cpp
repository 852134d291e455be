// The command interpreter's commands on files and directories: DIR, TYPE,
// MD, RD, DEL, REN and COPY, all through int 21h as COMMAND.COM does them
// (find-first/next for wildcards, handles for the data).
//
// COPY never leaves a shortened file where a good one stood: a file that is
// copied over an existing one is written under a temporary name beside it
// first and takes the old one's place only when all of it was written.
#include <cstdio>

#include "sim/shell/shell.h"

namespace sim {

namespace {

bool wild(const std::string& s) { return s.find_first_of("*?") != std::string::npos; }

// The directory part of a path, with its final "\" or ":" ("" for none).
std::string dir_part(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? "" : path.substr(0, cut + 1);
}

std::string name_part(const std::string& path) {
    size_t cut = path.find_last_of("\\/:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A name made from `name` after a pattern as DOS's COPY and REN make it:
// "?" takes the name's character at that place, "*" the rest of the name
// (or extension), any other character stands.
std::string apply_pattern(const std::string& name, const std::string& pattern) {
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

bool device_name(const std::string& s) {
    std::string u;
    for (char c : s) u += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (!u.empty() && u.back() == ':') u.pop_back();
    for (const char* d : {"CON", "NUL", "PRN", "AUX", "LPT1", "LPT2", "COM1", "COM2"})
        if (u == d) return true;
    return false;
}

// Words of a command's arguments (blanks and commas part them) and its
// switches.
void split_args(const std::string& rest, std::vector<std::string>& words, std::vector<std::string>& switches) {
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

}  // namespace

std::vector<Shell::Found> Shell::find_all(const std::string& pattern, uint16_t attrs) {
    std::vector<Found> out;
    pc::Regs r = regs();
    r.ah = 0x2F;
    dos(r);
    pc::Far old_dta{r.bx, r.es};
    r = regs();
    r.ah = 0x1A;
    r.dx = xoff(X_DTA);
    dos(r);
    put_string(pattern);
    r = regs();
    r.ah = 0x4E;
    r.cx = attrs;
    r.dx = xoff(X_PATH);
    bool found = dos(r);
    while (found && out.size() < 4096) {
        const uint8_t* d = m_.host_pointer(m_.dos().xfer().seg, xoff(X_DTA), 43);
        Found f;
        f.attr = d[0x15];
        f.time = static_cast<uint16_t>(d[0x16] | d[0x17] << 8);
        f.date = static_cast<uint16_t>(d[0x18] | d[0x19] << 8);
        f.size = d[0x1A] | d[0x1B] << 8 | d[0x1C] << 16 | static_cast<uint32_t>(d[0x1D]) << 24;
        f.name = std::string(reinterpret_cast<const char*>(d + 0x1E));
        out.push_back(f);
        r = regs();
        r.ah = 0x4F;
        found = dos(r);
    }
    r = regs();
    r.ah = 0x1A;
    r.ds = old_dta.seg;
    r.dx = old_dta.off;
    dos(r);
    return out;
}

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
    std::string full = truename(pattern);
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
            read_key();
            say("\r\n\r\n(continuing " + dir + ")\r\n");
            lines = 2;
        }
    };
    say("\r\n");
    line(" Volume in drive " + std::string(1, drive) + " has no label");
    line(" Directory of " + dir);
    line("");

    std::vector<Found> found = find_all(pattern, 0x10);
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
    pc::Regs r = regs();
    r.ah = 0x36;
    r.dl = static_cast<uint8_t>(drive - 'A' + 1);
    dos(r);
    uint64_t free_bytes = r.ax == 0xFFFF ? 0 : static_cast<uint64_t>(r.ax) * r.bx * r.cx;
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
    int h = wild(name) ? -1 : open_file(name, 0, &error);
    if (h < 0) {
        say((error == 5 ? "Access denied - " : "File not found - ") + upper(name) + "\r\n");
        return true;
    }
    std::string chunk;
    while (read_file(h, chunk) > 0) {
        size_t eof = chunk.find('\x1A');
        if (eof != std::string::npos) {
            say(chunk.substr(0, eof));
            break;
        }
        say(chunk);
    }
    close_file(h);
    return true;
}

bool Shell::cmd_md(const std::string& rest) {
    std::string a = trim(rest);
    if (a.empty()) {
        say("Required parameter missing\r\n");
        return true;
    }
    put_string(a.substr(0, a.find_first_of(" \t")));
    pc::Regs r = regs();
    r.ah = 0x39;
    r.dx = xoff(X_PATH);
    if (!dos(r)) say("Unable to create directory\r\n");
    return true;
}

bool Shell::cmd_rd(const std::string& rest) {
    std::string a = trim(rest);
    if (a.empty()) {
        say("Required parameter missing\r\n");
        return true;
    }
    a = a.substr(0, a.find_first_of(" \t"));
    put_string(a);
    pc::Regs r = regs();
    r.ah = 0x3A;
    r.dx = xoff(X_PATH);
    if (dos(r)) return true;
    if (r.ax == 0x10)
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
    std::vector<Found> found = find_all(pattern, 0);
    if (found.empty()) {
        say("File not found\r\n");
        return true;
    }
    std::string dir = dir_part(pattern);
    for (const Found& f : found) {
        put_string(dir + f.name);
        pc::Regs r = regs();
        r.ah = 0x41;
        r.dx = xoff(X_PATH);
        if (!dos(r)) say("Access denied\r\n");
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
    std::vector<Found> found = find_all(words[0], 0);
    if (found.empty()) {
        say("Duplicate file name or file not found\r\n");
        return true;
    }
    std::string dir = dir_part(words[0]);
    bool failed = false;
    for (const Found& f : found) {
        put_string(dir + f.name, X_PATH);
        put_string(dir + apply_pattern(f.name, upper(words[1])), X_PATH2);
        pc::Regs r = regs();
        r.ah = 0x56;
        r.dx = xoff(X_PATH);
        r.di = xoff(X_PATH2);
        if (!dos(r)) failed = true;
    }
    if (failed) say("Duplicate file name or file not found\r\n");
    return true;
}

// One file (or the console, `from` "CON") to `to`.  A copy from the console
// or of a text (ascii_from) ends at the first Ctrl+Z; one from the console
// ends in a Ctrl+Z, as DOS writes text copied from a device.  False, after
// its message, when nothing was copied.
bool Shell::copy_one(const std::string& from, const std::string& to, bool ascii_from) {
    bool from_con = device_name(from);
    bool to_device = device_name(to);
    if (!from_con && !to_device && truename(from) == truename(to)) {
        say("File cannot be copied onto itself\r\n");
        return false;
    }
    int src = -1;
    uint16_t date = 0, time = 0;
    if (!from_con) {
        src = open_file(from, 0);
        if (src < 0) {
            say("File not found - " + from + "\r\n");
            return false;
        }
        pc::Regs r = regs();
        r.ax = 0x5700;
        r.bx = static_cast<uint16_t>(src);
        if (dos(r)) {
            date = r.dx;
            time = r.cx;
        }
    }
    // Where the data goes: the device, a new file, or a temporary file
    // beside an existing one.
    std::string temp;
    int dst = -1;
    uint16_t error = 0;
    if (to_device) {
        dst = open_file(to, 1, &error);
    } else if (is_file(to)) {
        pc::Regs r = regs();
        put_string(to);
        r.ax = 0x4300;
        r.dx = xoff(X_PATH);
        if (dos(r) && (r.cx & 0x01)) {
            close_file(src);
            say("Access denied\r\n");
            return false;
        }
        for (char n = '0'; n <= '9' && dst < 0; ++n) {
            temp = dir_part(to) + "~COPY" + n + "~.$$$";
            put_string(temp);
            r = regs();
            r.ah = 0x5B;
            r.cx = 0;
            r.dx = xoff(X_PATH);
            if (dos(r)) dst = r.ax;
            else error = r.ax;
        }
    } else {
        dst = create_file(to, &error);
    }
    if (dst < 0) {
        close_file(src);
        say(error == 3 ? "Path not found\r\n" : "File creation error\r\n");
        return false;
    }
    auto abandon = [&](const char* message) {
        close_file(src);
        close_file(dst);
        if (!to_device) {
            put_string(temp.empty() ? to : temp);
            pc::Regs r = regs();
            r.ah = 0x41;
            r.dx = xoff(X_PATH);
            dos(r);
        }
        say(message);
        return false;
    };
    // A fault of the machine on the way (the console input run dry) leaves
    // no half-written file either.
    try {
        if (from_con) {
            // Lines typed at the keyboard up to the one holding ^Z.
            std::string text, line;
            for (;;) {
                if (!read_console_line(line)) break;
                size_t z = line.find('\x1A');
                if (z != std::string::npos) {
                    text += line.substr(0, z);
                    break;
                }
                text += line + "\r\n";
            }
            if (!write_file(dst, text + "\x1A")) return abandon("Insufficient disk space\r\n");
        } else {
            std::string chunk;
            for (;;) {
                int n = read_file(src, chunk);
                if (n < 0) return abandon("Read fault error reading file\r\n");
                if (n == 0) break;
                if (ascii_from) {
                    size_t z = chunk.find('\x1A');
                    if (z != std::string::npos) {
                        if (!write_file(dst, chunk.substr(0, z))) return abandon("Insufficient disk space\r\n");
                        break;
                    }
                }
                if (!write_file(dst, chunk)) return abandon("Insufficient disk space\r\n");
            }
            if (!to_device && !ascii_from && date) {
                pc::Regs r = regs();
                r.ax = 0x5701;
                r.bx = static_cast<uint16_t>(dst);
                r.cx = time;
                r.dx = date;
                dos(r);
            }
        }
    } catch (...) {
        abandon("");
        throw;
    }
    close_file(src);
    close_file(dst);
    if (!temp.empty()) {
        put_string(to);
        pc::Regs r = regs();
        r.ah = 0x41;
        r.dx = xoff(X_PATH);
        if (!dos(r)) {
            dst = -1;
            src = -1;
            return abandon("Access denied\r\n");
        }
        put_string(temp, X_PATH);
        put_string(to, X_PATH2);
        r = regs();
        r.ah = 0x56;
        r.dx = xoff(X_PATH);
        r.di = xoff(X_PATH2);
        dos(r);
    }
    return true;
}

// COPY source [destination]: a file, the files a wildcard names (each to
// its name in the destination directory or after the destination's
// wildcards), CON (lines typed up to ^Z), or sources joined with "+" (or
// a wildcard into one file) as text into one.  /A, /B, /V and /Y are taken
// and change nothing.
bool Shell::cmd_copy(const std::string& rest) {
    std::vector<std::string> words, switches;
    std::string spaced;
    // "A+B" and "A + B" both join.
    for (char c : rest) spaced += c == '+' ? std::string(" + ") : std::string(1, c);
    split_args(spaced, words, switches);
    for (const std::string& s : switches) {
        std::string u = upper(s);
        if (u != "/A" && u != "/B" && u != "/V" && u != "/Y" && u != "/-Y") {
            say("Invalid switch - " + s + "\r\n");
            return true;
        }
    }
    std::vector<std::string> sources;
    std::string dest;
    bool joined = false;
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "+") {
            joined = true;
            continue;
        }
        if (sources.empty() || (i > 0 && words[i - 1] == "+")) {
            sources.push_back(words[i]);
        } else if (dest.empty()) {
            dest = words[i];
        } else {
            say("Too many parameters - " + words[i] + "\r\n");
            return true;
        }
    }
    if (sources.empty()) {
        say("Required parameter missing\r\n");
        return true;
    }
    char count[48];
    auto report = [&](unsigned n) {
        std::snprintf(count, sizeof count, "%9u file(s) copied\r\n", n);
        say(count);
    };
    bool dest_dir = dest.empty() || (!wild(dest) && !device_name(dest) &&
                                     (dest.back() == '\\' || dest.back() == ':' || is_dir(dest)));
    auto in_dir = [&](const std::string& name) {
        if (dest.empty()) return name;
        char last = dest.back();
        return dest + (last == '\\' || last == ':' ? "" : "\\") + name;
    };

    // COPY CON file.
    if (sources.size() == 1 && device_name(sources[0])) {
        if (dest.empty()) {
            say("Required parameter missing\r\n");
            return true;
        }
        report(copy_one(sources[0], dest_dir ? in_dir(upper(sources[0])) : dest, true) ? 1 : 0);
        return true;
    }

    // The files each source names (a directory stands for all its files).
    std::vector<std::vector<std::string>> files(sources.size());
    for (size_t i = 0; i < sources.size(); ++i) {
        std::string s = sources[i];
        if (!wild(s) && is_dir(s)) {
            char last = s.back();
            s += (last == '\\' || last == ':' ? "" : "\\") + std::string("*.*");
            sources[i] = s;
        }
        for (const Found& f : find_all(s, 0)) files[i].push_back(dir_part(s) + f.name);
    }
    if (!joined && !wild(sources[0]) && files[0].empty() && !is_dir(sources[0])) {
        say("File not found - " + sources[0] + "\r\n");
        report(0);
        return true;
    }
    bool many = wild(sources[0]);
    if (joined || (many && !dest.empty() && !dest_dir && !wild(dest))) {
        // Joined as text into one file: the destination, or the first source.
        std::string target = dest.empty() ? (files[0].empty() ? "" : files[0][0]) : dest;
        std::string text, chunk;
        unsigned n = 0;
        for (const auto& list : files)
            for (const std::string& f : list) {
                if (!dest.empty() && truename(f) == truename(target) && n > 0) {
                    say("Content of destination lost before copy\r\n");
                    continue;
                }
                int h = open_file(f, 0);
                if (h < 0) continue;
                std::string data;
                while (read_file(h, chunk) > 0) data += chunk;
                close_file(h);
                size_t z = data.find('\x1A');
                text += z == std::string::npos ? data : data.substr(0, z);
                if (many || joined) say(upper(f) + "\r\n");
                ++n;
            }
        if (n == 0 || target.empty()) {
            say("File not found - " + sources[0] + "\r\n");
            report(0);
            return true;
        }
        // Written through a temporary file as any copy over a file is.
        std::string tmp_name;
        for (char c = '0'; c <= '9' && tmp_name.empty(); ++c) {
            std::string t = dir_part(target) + "~JOIN" + c + "~.$$$";
            if (!is_file(t)) tmp_name = t;
        }
        int h = tmp_name.empty() ? -1 : create_file(tmp_name);
        if (h < 0) {
            say("File creation error\r\n");
            report(0);
            return true;
        }
        bool written = write_file(h, text + "\x1A");
        close_file(h);
        if (!written) {
            put_string(tmp_name);
            pc::Regs r = regs();
            r.ah = 0x41;
            r.dx = xoff(X_PATH);
            dos(r);
            say("Insufficient disk space\r\n");
            report(0);
            return true;
        }
        bool moved = copy_one(tmp_name, target, false);
        put_string(tmp_name);
        pc::Regs r = regs();
        r.ah = 0x41;
        r.dx = xoff(X_PATH);
        dos(r);
        report(moved ? 1 : 0);
        return true;
    }

    if (files[0].empty()) {
        say("File not found - " + sources[0] + "\r\n");
        report(0);
        return true;
    }
    unsigned n = 0;
    for (const std::string& f : files[0]) {
        std::string name = name_part(f);
        std::string to = dest_dir ? in_dir(name)
                                  : wild(dest) ? dir_part(dest) + apply_pattern(name, upper(name_part(dest))) : dest;
        if (many) say(upper(f) + "\r\n");
        if (copy_one(f, to, false)) ++n;
    }
    report(n);
    return true;
}

}  // namespace sim
