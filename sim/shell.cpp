// The command line of the simulated PC's command interpreter: a line split
// into its command word and the rest, a drive change, a builtin run from the
// table in shell_builtins.cpp, or a program found along PATH and started
// through DOS; and the DOS calls in the transfer buffer that the builtins
// and the batch interpreter share.
#include "sim/shell.h"

#include <cctype>
#include <vector>

namespace sim {

std::string Shell::upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c -= 32;
    return s;
}

std::string Shell::trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

void Shell::say(const std::string& text) { m_.console_write(text); }

pc::Regs Shell::regs() {
    pc::Regs r = {};
    r.ds = r.es = m_.dos().xfer().seg;
    return r;
}

bool Shell::dos(pc::Regs& r) {
    m_.intcall(0x21, r);
    return !(r.flags & pc::FLAG_CF);
}

// Puts `s` in the transfer buffer at `at`; returns it for convenience.
std::string Shell::xfer_string(const std::string& s, uint16_t at) {
    pc::Far x = m_.dos().xfer();
    m_.write_asciz(x.seg, static_cast<uint16_t>(x.off + at), s.substr(0, 250));
    return s;
}

std::string Shell::prompt() {
    char d = m_.dos().current_drive();
    return std::string(1, d) + ":" + m_.dos().current_dir(d) + ">";
}

bool Shell::is_file(const std::string& dos_path) {
    xfer_string(dos_path);
    pc::Regs r = regs();
    r.ax = 0x4300;
    r.dx = static_cast<uint16_t>(m_.dos().xfer().off + X_PATH);
    return dos(r) && !(r.cx & 0x10);
}

bool Shell::is_dir(const std::string& dos_path) {
    std::string p = dos_path;
    // A drive's root ("C:\", "\", "C:") is a directory 4300h cannot name.
    if (p == "\\" || p == "/" || (p.size() == 2 && p[1] == ':') ||
        (p.size() == 3 && p[1] == ':' && (p[2] == '\\' || p[2] == '/')))
        return !truename(p.size() == 2 ? p + "\\" : p).empty();
    xfer_string(p);
    pc::Regs r = regs();
    r.ax = 0x4300;
    r.dx = static_cast<uint16_t>(m_.dos().xfer().off + X_PATH);
    return dos(r) && (r.cx & 0x10);
}

std::string Shell::truename(const std::string& dos_path) {
    xfer_string(dos_path);
    pc::Regs r = regs();
    r.ah = 0x60;
    r.si = static_cast<uint16_t>(m_.dos().xfer().off + X_PATH);
    r.di = static_cast<uint16_t>(m_.dos().xfer().off + X_PATH2);
    if (!dos(r)) return "";
    return m_.read_asciz(m_.dos().xfer().seg, static_cast<uint16_t>(m_.dos().xfer().off + X_PATH2), 128);
}

bool Shell::run_line(const std::string& raw) {
    if (exited_) return false;
    std::string line = trim(raw);
    if (!line.empty() && line[0] == '@') line = trim(line.substr(1));
    if (line.empty()) return true;

    // Drive change: "C:".
    if (line.size() == 2 && line[1] == ':' && std::isalpha(static_cast<unsigned char>(line[0]))) {
        char d = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
        if (!m_.dos().mounted(d)) {
            say("Invalid drive\r\n");
            return true;
        }
        pc::Regs r = regs();
        r.ah = 0x0E;
        r.dl = static_cast<uint8_t>(d - 'A');
        dos(r);
        return true;
    }

    // The command word ends at a blank or a switch; "CD..", "CD\" and
    // "ECHO." split after the builtin's name.
    size_t end = line.find_first_of(" \t/");
    std::string word = line.substr(0, end);
    std::string rest = end == std::string::npos ? "" : line.substr(end);
    std::string w = upper(word);
    for (const char* b : {"CHDIR", "CD", "ECHO"}) {
        size_t n = std::string(b).size();
        if (w.size() > n && w.compare(0, n, b) == 0 && (w[n] == '.' || w[n] == '\\')) {
            rest = word.substr(n) + rest;
            word = word.substr(0, n);
            w = b;
            break;
        }
    }

    bool go_on = true;
    if (run_builtin(w, rest, go_on)) return go_on;
    run_program(word, rest);
    return true;
}

// The one program search: a name with a path is looked for there only, a
// bare name in the current directory and then in each directory of PATH;
// without an extension .COM, .EXE and .BAT are tried in that order, and no
// other extension names a program.
std::string Shell::find_program(const std::string& word) {
    std::string name = word;
    size_t base = name.find_last_of("\\/:");
    std::string file = base == std::string::npos ? name : name.substr(base + 1);
    bool has_path = base != std::string::npos;
    std::vector<std::string> candidates;
    size_t dot = file.find('.');
    if (dot != std::string::npos) {
        std::string ext = upper(file.substr(dot));
        if (ext != ".COM" && ext != ".EXE" && ext != ".BAT") return "";
        candidates.push_back(name);
    } else {
        for (const char* ext : {".COM", ".EXE", ".BAT"}) candidates.push_back(name + ext);
    }
    std::vector<std::string> dirs = {""};
    if (!has_path) {
        std::string path = m_.dos().env("PATH");
        size_t i = 0;
        while (i <= path.size()) {
            size_t j = path.find(';', i);
            std::string d = trim(path.substr(i, j == std::string::npos ? std::string::npos : j - i));
            if (!d.empty()) dirs.push_back(d.back() == '\\' ? d : d + "\\");
            if (j == std::string::npos) break;
            i = j + 1;
        }
    }
    for (const std::string& d : dirs)
        for (const std::string& c : candidates)
            if (is_file(d + c)) return truename(d + c);
    return "";
}

void Shell::run_program(const std::string& word, const std::string& tail) {
    std::string path = find_program(word);
    std::string t = tail.substr(0, 126);
    if (path.empty()) {
        std::string file = word.substr(word.find_last_of("\\:") == std::string::npos ? 0 : word.find_last_of("\\:") + 1);
        std::string ext = file.find('.') == std::string::npos ? "" : upper(file.substr(file.find('.')));
        if (!m_.dos().is_registered(word) || (ext != "" && ext != ".COM" && ext != ".EXE")) {
            say("Bad command or file name\r\n");
            return;
        }
        // Registered, but not on the disk: as if it lay in the current
        // directory (or the one the command names).
        errorlevel_ = m_.exec(word, t);
        return;
    }
    std::string ext = upper(path.substr(path.find_last_of('.')));
    if (ext == ".BAT") {
        run_batch(path, tail);
        return;
    }
    if (!m_.dos().is_registered(path)) {
        say("Cannot run " + path + ": not a program of this simulated PC\r\n");
        return;
    }
    errorlevel_ = m_.exec(path, t);
}

}  // namespace sim
