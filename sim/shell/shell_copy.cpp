// The command interpreter's COPY: one file, the files a wildcard names,
// text typed at the console, or files joined into one, all through int 21h
// as COMMAND.COM does it.
//
// COPY never leaves a shortened file where a good one stood: a file that is
// copied over an existing one is written under a temporary name beside it
// first and takes the old one's place only when all of it was written.
#include <cstdio>

#include "sim/shell/shell.h"

namespace sim {

namespace {

bool device_name(const std::string& s) {
    std::string u;
    for (char c : s) u += static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    if (!u.empty() && u.back() == ':') u.pop_back();
    for (const char* d : {"CON", "NUL", "PRN", "AUX", "LPT1", "LPT2", "COM1", "COM2"})
        if (u == d) return true;
    return false;
}

}  // namespace

// One file (or the console, `from` "CON") to `to`.  A copy from the console
// or of a text (ascii_from) ends at the first Ctrl+Z; one from the console
// ends in a Ctrl+Z, as DOS writes text copied from a device.  False, after
// its message, when nothing was copied.
bool Shell::copy_one(const std::string& from, const std::string& to, bool ascii_from) {
    bool from_con = device_name(from);
    bool to_device = device_name(to);
    if (!from_con && !to_device && dos_.truename(from) == dos_.truename(to)) {
        say("File cannot be copied onto itself\r\n");
        return false;
    }
    int src = -1;
    uint16_t date = 0, time = 0;
    if (!from_con) {
        src = dos_.open(from, 0);
        if (src < 0) {
            say("File not found - " + from + "\r\n");
            return false;
        }
        dos_.file_time(src, &date, &time);
    }
    // Where the data goes: the device, a new file, or a temporary file
    // beside an existing one.
    std::string temp;
    int dst = -1;
    uint16_t error = 0;
    if (to_device) {
        dst = dos_.open(to, 1, &error);
    } else if (is_file(to)) {
        uint16_t attrs = 0;
        if (dos_.attributes(to, &attrs) && (attrs & 0x01)) {
            dos_.close(src);
            say("Access denied\r\n");
            return false;
        }
        for (char n = '0'; n <= '9' && dst < 0; ++n) {
            temp = dir_part(to) + "~COPY" + n + "~.$$$";
            dst = dos_.create_new(temp, &error);
        }
    } else {
        dst = dos_.create(to, &error);
    }
    if (dst < 0) {
        dos_.close(src);
        say(error == 3 ? "Path not found\r\n" : "File creation error\r\n");
        return false;
    }
    auto abandon = [&](const char* message) {
        dos_.close(src);
        dos_.close(dst);
        if (!to_device) dos_.delete_file(temp.empty() ? to : temp);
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
            if (!dos_.write(dst, text + "\x1A")) return abandon("Insufficient disk space\r\n");
        } else {
            std::string chunk;
            for (;;) {
                int n = dos_.read(src, chunk);
                if (n < 0) return abandon("Read fault error reading file\r\n");
                if (n == 0) break;
                if (ascii_from) {
                    size_t z = chunk.find('\x1A');
                    if (z != std::string::npos) {
                        if (!dos_.write(dst, chunk.substr(0, z))) return abandon("Insufficient disk space\r\n");
                        break;
                    }
                }
                if (!dos_.write(dst, chunk)) return abandon("Insufficient disk space\r\n");
            }
            if (!to_device && !ascii_from && date) dos_.set_file_time(dst, date, time);
        }
    } catch (...) {
        abandon("");
        throw;
    }
    dos_.close(src);
    dos_.close(dst);
    if (!temp.empty()) {
        if (!dos_.delete_file(to)) {
            dst = -1;
            src = -1;
            return abandon("Access denied\r\n");
        }
        dos_.rename(temp, to);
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
        for (const Found& f : dos_.find_all(s, 0)) files[i].push_back(dir_part(s) + f.name);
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
                if (!dest.empty() && dos_.truename(f) == dos_.truename(target) && n > 0) {
                    say("Content of destination lost before copy\r\n");
                    continue;
                }
                int h = dos_.open(f, 0);
                if (h < 0) continue;
                std::string data;
                while (dos_.read(h, chunk) > 0) data += chunk;
                dos_.close(h);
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
        int h = tmp_name.empty() ? -1 : dos_.create(tmp_name);
        if (h < 0) {
            say("File creation error\r\n");
            report(0);
            return true;
        }
        bool written = dos_.write(h, text + "\x1A");
        dos_.close(h);
        if (!written) {
            dos_.delete_file(tmp_name);
            say("Insufficient disk space\r\n");
            report(0);
            return true;
        }
        bool moved = copy_one(tmp_name, target, false);
        dos_.delete_file(tmp_name);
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
