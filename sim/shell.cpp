#include "sim/shell.h"

#include <cstdio>
#include <vector>

#include "sim/q7.h"

namespace sim {

namespace {

// Layout of the transfer buffer while a builtin runs.
constexpr uint16_t X_PATH = 0;      // 256 bytes
constexpr uint16_t X_PATH2 = 256;   // 256 bytes
constexpr uint16_t X_DTA = 512;     // 43 bytes
constexpr uint16_t X_DATA = 1024;   // 1024 bytes
constexpr uint16_t X_DATA_SIZE = 1024;

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c -= 32;
    return s;
}

std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

bool is_builtin(const std::string& w) {
    return w == "CD" || w == "CHDIR" || w == "DIR" || w == "TYPE" || w == "ECHO" || w == "EXIT" || w == "REM" ||
           w == "Q7REGS" || w == "CLS" || w == "SET" || w == "GOTO" || w == "IF";
}

}  // namespace

void Shell::say(const std::string& text) { m_.console_write(text); }

pc::Regs Shell::regs() {
    pc::Regs r = {};
    r.ds = r.es = m_.xfer().seg;
    return r;
}

bool Shell::dos(pc::Regs& r) {
    m_.intcall(0x21, r);
    return !(r.flags & pc::FLAG_CF);
}

// Puts `s` in the transfer buffer at `at`; returns it for convenience.
std::string Shell::xfer_string(const std::string& s, uint16_t at) {
    pc::Far x = m_.xfer();
    m_.write_asciz(x.seg, static_cast<uint16_t>(x.off + at), s.substr(0, 250));
    return s;
}

std::string Shell::prompt() {
    char d = m_.current_drive();
    return std::string(1, d) + ":" + m_.current_dir(d) + ">";
}

bool Shell::is_file(const std::string& dos_path) {
    xfer_string(dos_path);
    pc::Regs r = regs();
    r.ax = 0x4300;
    r.dx = static_cast<uint16_t>(m_.xfer().off + X_PATH);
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
    r.dx = static_cast<uint16_t>(m_.xfer().off + X_PATH);
    return dos(r) && (r.cx & 0x10);
}

std::string Shell::truename(const std::string& dos_path) {
    xfer_string(dos_path);
    pc::Regs r = regs();
    r.ah = 0x60;
    r.si = static_cast<uint16_t>(m_.xfer().off + X_PATH);
    r.di = static_cast<uint16_t>(m_.xfer().off + X_PATH2);
    if (!dos(r)) return "";
    return m_.read_asciz(m_.xfer().seg, static_cast<uint16_t>(m_.xfer().off + X_PATH2), 128);
}

bool Shell::run_line(const std::string& raw) {
    if (exited_) return false;
    std::string line = trim(raw);
    if (!line.empty() && line[0] == '@') line = trim(line.substr(1));
    if (line.empty()) return true;

    // Drive change: "C:".
    if (line.size() == 2 && line[1] == ':' && std::isalpha(static_cast<unsigned char>(line[0]))) {
        char d = static_cast<char>(std::toupper(static_cast<unsigned char>(line[0])));
        if (!m_.mounted(d)) {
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

    if (is_builtin(w)) {
        std::string arg = trim(rest);
        if (w == "CD" || w == "CHDIR") cmd_cd(arg);
        if (w == "DIR") cmd_dir(arg);
        if (w == "TYPE") cmd_type(arg);
        if (w == "ECHO") cmd_echo(rest);
        if (w == "Q7REGS") cmd_q7regs();
        if (w == "CLS") cmd_cls();
        if (w == "SET") cmd_set(arg);
        if (w == "GOTO") {
            if (batch_) goto_ = upper(trim(arg.size() && arg[0] == ':' ? arg.substr(1) : arg));
        }
        if (w == "IF") return cmd_if(arg);
        if (w == "EXIT") {
            exited_ = true;
            return false;
        }
        return true;
    }
    run_program(word, rest);
    return true;
}

void Shell::cmd_cd(const std::string& arg) {
    std::string a = arg;
    if (a.empty() || (a.size() == 2 && a[1] == ':')) {
        char d = a.empty() ? m_.current_drive() : static_cast<char>(std::toupper(static_cast<unsigned char>(a[0])));
        if (!m_.mounted(d)) {
            say("Invalid drive\r\n");
            return;
        }
        say(std::string(1, d) + ":" + m_.current_dir(d) + "\r\n");
        return;
    }
    xfer_string(a);
    pc::Regs r = regs();
    r.ah = 0x3B;
    r.dx = static_cast<uint16_t>(m_.xfer().off + X_PATH);
    if (!dos(r)) say("Invalid directory\r\n");
}

// The screen blank on attribute 07h and the cursor home, through the video
// BIOS as COMMAND.COM does it.
void Shell::cmd_cls() {
    pc::Regs r = regs();
    r.ah = 0x0F;
    m_.intcall(0x10, r);
    uint8_t page = r.bh;
    r = regs();
    r.ax = 0x0600;
    r.bh = 0x07;
    r.dh = static_cast<uint8_t>(m_.screen_rows() - 1);
    r.dl = static_cast<uint8_t>(m_.screen_cols() - 1);
    m_.intcall(0x10, r);
    r = regs();
    r.ah = 0x02;
    r.bh = page;
    m_.intcall(0x10, r);
}

// The BIOS flag registers as the adapter holds them, and the refresh rate
// each resolution gets at its next mode set.
void Shell::cmd_q7regs() {
    Q7* q7 = m_.q7();
    if (!q7) {
        say("No Q7 display adapter in this PC\r\n");
        return;
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "CR52 = %02Xh  CR5B = %02Xh\r\n", q7->crtc(pc::CR52_BIOS_FLAGS_LOW),
                  q7->crtc(pc::CR5B_BIOS_FLAGS_HIGH));
    say(buf);
    static const char* const names[4] = {"640x480", "800x600", "1024x768", "1280x1024"};
    for (int r = 0; r < 4; ++r) {
        std::snprintf(buf, sizeof buf, "  %-10s %s\r\n", names[r], q7->bios_refresh_rate(r).label().c_str());
        say(buf);
    }
}

void Shell::cmd_echo(const std::string& rest) {
    // "ECHO." and "ECHO " followed by text print the text; ECHO alone tells
    // the state.
    std::string text = rest;
    if (!text.empty() && (text[0] == '.' || text[0] == ' ' || text[0] == '\t')) text = text.substr(1);
    std::string u = upper(trim(text));
    if (trim(rest).empty()) {
        say(echo_ ? "ECHO is on\r\n" : "ECHO is off\r\n");
    } else if (u == "ON" && rest[0] != '.') {
        echo_ = true;
    } else if (u == "OFF" && rest[0] != '.') {
        echo_ = false;
    } else {
        say(text + "\r\n");
    }
}

void Shell::cmd_type(const std::string& arg) {
    if (arg.empty()) {
        say("Required parameter missing\r\n");
        return;
    }
    std::string name = arg.substr(0, arg.find_first_of(" \t"));
    pc::Far x = m_.xfer();
    xfer_string(name);
    pc::Regs r = regs();
    r.ax = 0x3D00;
    r.dx = static_cast<uint16_t>(x.off + X_PATH);
    if (!dos(r)) {
        say("File not found - " + upper(name) + "\r\n");
        return;
    }
    uint16_t h = r.ax;
    for (bool done = false; !done;) {
        r = regs();
        r.ah = 0x3F;
        r.bx = h;
        r.cx = X_DATA_SIZE;
        r.dx = static_cast<uint16_t>(x.off + X_DATA);
        if (!dos(r) || r.ax == 0) break;
        std::string chunk(reinterpret_cast<const char*>(m_.host_pointer(x.seg, static_cast<uint16_t>(x.off + X_DATA), r.ax)),
                          r.ax);
        size_t eof = chunk.find('\x1A');
        if (eof != std::string::npos) {
            chunk.resize(eof);
            done = true;
        }
        say(chunk);
    }
    r = regs();
    r.ah = 0x3E;
    r.bx = h;
    dos(r);
}

void Shell::cmd_dir(const std::string& arg) {
    // The first word that is not a switch names what to list.
    std::string spec;
    size_t i = 0;
    while (i < arg.size()) {
        size_t j = arg.find_first_of(" \t", i);
        std::string t = arg.substr(i, j == std::string::npos ? std::string::npos : j - i);
        if (!t.empty() && t[0] != '/' && spec.empty()) spec = t;
        if (j == std::string::npos) break;
        i = j + 1;
    }
    std::string pattern;
    if (spec.empty()) {
        pattern = "*.*";
    } else if (spec.size() == 2 && spec[1] == ':') {
        pattern = spec + "*.*";
    } else if (is_dir(spec)) {
        char last = spec.back();
        pattern = spec + (last == '\\' || last == '/' || last == ':' ? "" : "\\") + "*.*";
    } else {
        pattern = spec;
        size_t base = pattern.find_last_of("\\/:");
        std::string name = base == std::string::npos ? pattern : pattern.substr(base + 1);
        if (name.find('.') == std::string::npos) pattern += ".*";
    }
    std::string full = truename(pattern);
    if (full.empty()) {
        say("File not found\r\n");
        return;
    }
    std::string dir = full.substr(0, full.find_last_of('\\'));
    if (dir.size() == 2) dir += "\\";
    char drive = full[0];

    say("\r\n Volume in drive " + std::string(1, drive) + " has no label\r\n");
    say(" Directory of " + dir + "\r\n\r\n");

    pc::Far x = m_.xfer();
    pc::Regs r = regs();
    r.ah = 0x2F;
    dos(r);
    pc::Far old_dta{r.bx, r.es};
    r = regs();
    r.ah = 0x1A;
    r.dx = static_cast<uint16_t>(x.off + X_DTA);
    dos(r);

    xfer_string(pattern);
    r = regs();
    r.ah = 0x4E;
    r.cx = 0x10;
    r.dx = static_cast<uint16_t>(x.off + X_PATH);
    bool found = dos(r);
    unsigned files = 0;
    uint64_t bytes = 0;
    while (found) {
        const uint8_t* d = m_.host_pointer(x.seg, static_cast<uint16_t>(x.off + X_DTA), 43);
        uint8_t attr = d[0x15];
        uint16_t time = static_cast<uint16_t>(d[0x16] | d[0x17] << 8);
        uint16_t date = static_cast<uint16_t>(d[0x18] | d[0x19] << 8);
        uint32_t size = d[0x1A] | d[0x1B] << 8 | d[0x1C] << 16 | static_cast<uint32_t>(d[0x1D]) << 24;
        std::string name(reinterpret_cast<const char*>(d + 0x1E));
        std::string base = name, ext;
        size_t dot = name.find('.');
        if (dot != std::string::npos && name != "." && name != "..") {
            base = name.substr(0, dot);
            ext = name.substr(dot + 1);
        }
        int hour = time >> 11, minute = (time >> 5) & 63;
        char ampm = hour >= 12 ? 'p' : 'a';
        int h12 = hour % 12 == 0 ? 12 : hour % 12;
        char sizefield[16];
        if (attr & 0x10)
            std::snprintf(sizefield, sizeof sizefield, "%-10s", "<DIR>");
        else
            std::snprintf(sizefield, sizeof sizefield, "%10u", size);
        char buf[96];
        std::snprintf(buf, sizeof buf, "%-8s %-3s %s %02d-%02d-%02d  %2d:%02d%c\r\n", base.c_str(), ext.c_str(),
                      sizefield, (date >> 5) & 15, date & 31, (80 + (date >> 9)) % 100, h12, minute, ampm);
        say(buf);
        ++files;
        if (!(attr & 0x10)) bytes += size;
        r = regs();
        r.ah = 0x4F;
        found = dos(r);
    }
    r = regs();
    r.ah = 0x1A;
    r.ds = old_dta.seg;
    r.dx = old_dta.off;
    dos(r);
    if (files == 0) {
        say("File not found\r\n");
        return;
    }
    r = regs();
    r.ah = 0x36;
    r.dl = static_cast<uint8_t>(drive - 'A' + 1);
    dos(r);
    uint64_t free_bytes = r.ax == 0xFFFF ? 0 : static_cast<uint64_t>(r.ax) * r.bx * r.cx;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%9u file(s) %14llu bytes\r\n", files, static_cast<unsigned long long>(bytes));
    say(buf);
    std::snprintf(buf, sizeof buf, "%24s%llu bytes free\r\n", "", static_cast<unsigned long long>(free_bytes));
    say(buf);
}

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
        std::string path = m_.env("PATH");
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
        if (!m_.is_registered(word) || (ext != "" && ext != ".COM" && ext != ".EXE")) {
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
    if (!m_.is_registered(path)) {
        say("Cannot run " + path + ": not a program of this simulated PC\r\n");
        return;
    }
    errorlevel_ = m_.exec(path, t);
}

// SET: the environment (NAME=value lines), or one variable set ("SET
// NAME=value") or removed ("SET NAME=").  Names are kept in capitals.
void Shell::cmd_set(const std::string& arg) {
    if (arg.empty()) {
        for (auto& v : m_.env_vars()) say(v.first + "=" + v.second + "\r\n");
        return;
    }
    size_t eq = arg.find('=');
    if (eq == std::string::npos || trim(arg.substr(0, eq)).empty()) {
        std::string v = m_.env(upper(trim(arg)));
        if (v.empty()) say("Environment variable " + upper(trim(arg)) + " not defined\r\n");
        else say(upper(trim(arg)) + "=" + v + "\r\n");
        return;
    }
    m_.set_env(upper(trim(arg.substr(0, eq))), arg.substr(eq + 1));
}

// IF [NOT] ERRORLEVEL n command, IF [NOT] a==b command, IF [NOT] EXIST file
// command.
bool Shell::cmd_if(const std::string& arg) {
    std::string a = trim(arg);
    auto word = [&a]() {
        size_t e = a.find_first_of(" \t");
        std::string w = a.substr(0, e);
        a = e == std::string::npos ? "" : trim(a.substr(e));
        return w;
    };
    bool negate = false;
    std::string w = word();
    if (upper(w) == "NOT") {
        negate = true;
        w = word();
    }
    bool cond;
    if (upper(w) == "ERRORLEVEL") {
        std::string n = word();
        if (n.empty() || n.find_first_not_of("0123456789") != std::string::npos) {
            say("Syntax error\r\n");
            return true;
        }
        cond = errorlevel_ >= std::stoi(n.substr(0, 5));
    } else if (upper(w) == "EXIST") {
        cond = is_file(word());
    } else {
        size_t eq = w.find("==");
        if (eq == std::string::npos) {
            say("Syntax error\r\n");
            return true;
        }
        cond = w.substr(0, eq) == w.substr(eq + 2);
    }
    if (cond != negate && !a.empty()) return run_line(a);
    return true;
}

// A batch file read through DOS; false (and a message) when it cannot be.
bool Shell::read_dos_file(const std::string& path, std::string& out) {
    xfer_string(path);
    pc::Regs r = regs();
    r.ax = 0x3D00;
    r.dx = static_cast<uint16_t>(m_.xfer().off + X_PATH);
    if (!dos(r)) return false;
    uint16_t handle = r.ax;
    for (;;) {
        r = regs();
        r.ah = 0x3F;
        r.bx = handle;
        r.cx = X_DATA_SIZE;
        r.dx = static_cast<uint16_t>(m_.xfer().off + X_DATA);
        if (!dos(r) || r.ax == 0) break;
        const uint8_t* p = m_.host_pointer(m_.xfer().seg, static_cast<uint16_t>(m_.xfer().off + X_DATA), r.ax);
        out.append(reinterpret_cast<const char*>(p), r.ax);
        if (out.size() > 0x100000) break;
    }
    r = regs();
    r.ah = 0x3E;
    r.bx = handle;
    dos(r);
    return true;
}

// A batch file line by line: %0 the batch file's name, %1..%9 its
// arguments, %% a percent sign; ECHO OFF and @ keep lines from being shown,
// GOTO jumps to a ":label" line, a Ctrl+Z ends the file.  EXIT inside ends
// the interpreter as at the prompt.
void Shell::run_batch(const std::string& path, const std::string& tail) {
    std::string text;
    if (!read_dos_file(path, text)) {
        say("Batch file missing\r\n");
        return;
    }
    size_t z = text.find('\x1A');
    if (z != std::string::npos) text.resize(z);
    std::vector<std::string> lines;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find('\n', i);
        std::string l = text.substr(i, j == std::string::npos ? std::string::npos : j - i);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        lines.push_back(l);
        if (j == std::string::npos) break;
        i = j + 1;
    }
    std::vector<std::string> args = {path.substr(path.find_last_of('\\') + 1)};
    {
        std::string t = trim(tail);
        size_t k = 0;
        while (k < t.size()) {
            size_t e = t.find_first_of(" \t,;", k);
            std::string a = t.substr(k, e == std::string::npos ? std::string::npos : e - k);
            if (!a.empty()) args.push_back(a);
            if (e == std::string::npos) break;
            k = e + 1;
        }
    }
    bool was_batch = batch_;
    batch_ = true;
    bool saved_echo = echo_;
    // A runaway GOTO loop ends after this many lines.
    size_t budget = 100000;
    for (size_t n = 0; n < lines.size() && !exited_ && budget-- > 0; ++n) {
        std::string l = trim(lines[n]);
        if (l.empty() || l[0] == ':') continue;
        std::string x;
        for (size_t k = 0; k < l.size(); ++k) {
            if (l[k] == '%' && k + 1 < l.size()) {
                char d = l[k + 1];
                if (d == '%') {
                    x += '%';
                    ++k;
                    continue;
                }
                if (d >= '0' && d <= '9') {
                    size_t a = static_cast<size_t>(d - '0');
                    if (a < args.size()) x += args[a];
                    ++k;
                    continue;
                }
            }
            x += l[k];
        }
        if (echo_ && x[0] != '@') say(prompt() + x + "\r\n");
        run_line(x);
        if (!goto_.empty()) {
            std::string label = goto_;
            goto_.clear();
            size_t to = lines.size();
            for (size_t k = 0; k < lines.size(); ++k) {
                std::string t = trim(lines[k]);
                if (t.size() > 1 && t[0] == ':' && upper(trim(t.substr(1, t.find_first_of(" \t") - 1))) == label) {
                    to = k;
                    break;
                }
            }
            if (to == lines.size()) {
                say("Label not found\r\n");
                break;
            }
            n = to;
        }
    }
    batch_ = was_batch;
    if (!batch_) echo_ = saved_echo;
}

// --- COMMAND.COM as a program ----------------------------------------------------

namespace {
// A line of console input with echo and Backspace, as DOS's buffered input
// gives it; false at the end of the input.
bool read_console_line(Machine& m, std::string& line) {
    line.clear();
    uint8_t c;
    for (;;) {
        if (!m.console_read(c)) return !line.empty();
        if (c == '\r' || c == '\n') {
            m.console_write("\r\n");
            return true;
        }
        if (c == 0) {  // an extended key: no character
            m.console_read(c);
            continue;
        }
        if (c == 8) {
            if (!line.empty()) {
                line.pop_back();
                m.console_write("\b \b");
            }
            continue;
        }
        if (c < 0x20 && c != '\t') continue;
        if (line.size() < 127) {
            line += static_cast<char>(c);
            m.console_write(std::string(1, static_cast<char>(c)));
        }
    }
}
}  // namespace

void command_com_main() {
    Machine& m = Machine::current();
    // The child's environment is a copy: what SET does here is gone at EXIT.
    std::vector<std::pair<std::string, std::string>> saved = m.env_vars();
    Shell shell(m);
    std::string line;
    for (;;) {
        m.console_write("\r\n" + shell.prompt());
        if (!read_console_line(m, line)) break;
        if (!shell.run_line(line)) break;
    }
    m.set_env_vars(saved);
    // Ends through DOS, as every program does.
    pc::Regs r = {};
    r.ax = static_cast<uint16_t>(0x4C00 | (shell.errorlevel() & 0xFF));
    m.intcall(0x21, r);
}

void register_command_com(Machine& m) { m.register_program("COMMAND.COM", command_com_main); }

}  // namespace sim
