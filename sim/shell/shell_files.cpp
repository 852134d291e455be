// The command interpreter's commands on files and directories: TYPE, MD,
// RD, DEL and REN (DIR is shell_dir.cpp), all through int 21h as
// COMMAND.COM does them (find-first/next for wildcards, handles for the
// data), and the names and arguments they, DIR and COPY share.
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
