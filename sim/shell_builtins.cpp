// The command interpreter's builtins, each a member run with the rest of its
// line, and the table that names them: CD/CHDIR, DIR, TYPE, ECHO, REM, CLS,
// SET, IF, GOTO (in batch.cpp), EXIT and Q7REGS.
#include "sim/shell.h"

#include <cctype>
#include <cstdio>

#include "sim/q7.h"

namespace sim {

// Runs the builtin whose table entry equals the name and returns whether there was one. The match
// is exact, so the name has to arrive in capitals. The handler's own result goes out through
// go_on, where false ends the run of commands, as EXIT does.
bool Shell::run_builtin(const std::string& name, const std::string& rest, bool& go_on) {
    static const struct {
        const char* name;
        bool (Shell::*run)(const std::string& rest);
    } builtins[] = {
        {"CD", &Shell::cmd_cd},
        {"CHDIR", &Shell::cmd_cd},
        {"DIR", &Shell::cmd_dir},
        {"TYPE", &Shell::cmd_type},
        {"ECHO", &Shell::cmd_echo},
        {"EXIT", &Shell::cmd_exit},
        {"REM", &Shell::cmd_rem},
        {"Q7REGS", &Shell::cmd_q7regs},
        {"CLS", &Shell::cmd_cls},
        {"SET", &Shell::cmd_set},
        {"GOTO", &Shell::cmd_goto},
        {"IF", &Shell::cmd_if},
    };
    for (const auto& b : builtins) {
        if (name != b.name) continue;
        go_on = (this->*b.run)(rest);
        return true;
    }
    // go_on keeps the caller's value here, since no handler ran.
    return false;
}

// Both effects matter: the flag records that the shell was left, and the false result reaches the
// caller of run_builtin as go_on.
bool Shell::cmd_exit(const std::string&) {
    exited_ = true;
    return false;
}

bool Shell::cmd_rem(const std::string&) { return true; }

bool Shell::cmd_cd(const std::string& rest) {
    std::string a = trim(rest);
    // No argument or a bare drive such as "D:" only reports that drive's directory; neither
    // changes the current drive.
    if (a.empty() || (a.size() == 2 && a[1] == ':')) {
        char d = a.empty() ? m_.dos().current_drive() : static_cast<char>(std::toupper(static_cast<unsigned char>(a[0])));
        if (!m_.dos().mounted(d)) {
            say("Invalid drive\r\n");
            return true;
        }
        say(std::string(1, d) + ":" + m_.dos().current_dir(d) + "\r\n");
        return true;
    }
    // The path has to sit in the transfer buffer before the call, because DOS function 3Bh reads
    // it from DS:DX.
    xfer_string(a);
    pc::Regs r = regs();
    r.ah = 0x3B;
    r.dx = static_cast<uint16_t>(m_.dos().xfer().off + X_PATH);
    if (!dos(r)) say("Invalid directory\r\n");
    return true;
}

// The screen blank on attribute 07h and the cursor home, through the video
// BIOS as COMMAND.COM does it.
bool Shell::cmd_cls(const std::string&) {
    // Function 0Fh returns the active page in BH. It is saved because the next regs() replaces the
    // whole register set, and the cursor call needs it.
    pc::Regs r = regs();
    r.ah = 0x0F;
    m_.intcall(0x10, r);
    uint8_t page = r.bh;
    r = regs();
    // Function 06h with AL = 0 blanks the whole window instead of scrolling it. DH and DL are the
    // last row and column, counted from 0: an 80 by 25 screen gives 79 and 24.
    r.ax = 0x0600;
    r.bh = 0x07;
    r.dh = static_cast<uint8_t>(m_.screen_rows() - 1);
    r.dl = static_cast<uint8_t>(m_.screen_cols() - 1);
    m_.intcall(0x10, r);
    r = regs();
    r.ah = 0x02;
    r.bh = page;
    m_.intcall(0x10, r);
    return true;
}

// The BIOS flag registers as the adapter holds them, and the refresh rate
// each resolution gets at its next mode set.
bool Shell::cmd_q7regs(const std::string&) {
    Q7* q7 = m_.q7();
    if (!q7) {
        say("No Q7 display adapter in this PC\r\n");
        return true;
    }
    char buf[96];
    std::snprintf(buf, sizeof buf, "CR52 = %02Xh  CR5B = %02Xh\r\n", q7->crtc(pc::CR52_BIOS_FLAGS_LOW),
                  q7->crtc(pc::CR5B_BIOS_FLAGS_HIGH));
    say(buf);
    // The index doubles as the resolution number that bios_refresh_rate takes and the mode table
    // in sim/vga_bios.cpp uses, so the order must stay 0 for 640x480 up to 3 for 1280x1024.
    static const char* const names[4] = {"640x480", "800x600", "1024x768", "1280x1024"};
    for (int r = 0; r < 4; ++r) {
        std::snprintf(buf, sizeof buf, "  %-10s %s\r\n", names[r], q7->bios_refresh_rate(r).label().c_str());
        say(buf);
    }
    return true;
}

bool Shell::cmd_echo(const std::string& rest) {
    // "ECHO." and "ECHO " followed by text print the text; ECHO alone tells
    // the state.
    std::string text = rest;
    // Just one separator is dropped, so further blanks are printed as typed.
    if (!text.empty() && (text[0] == '.' || text[0] == ' ' || text[0] == '\t')) text = text.substr(1);
    std::string u = upper(trim(text));
    // The test is on rest, not text: "ECHO." is not empty here and prints a blank line. The dot
    // also turns off the keywords, so "ECHO.ON" prints ON and leaves the state alone.
    if (trim(rest).empty()) {
        say(echo_ ? "ECHO is on\r\n" : "ECHO is off\r\n");
    } else if (u == "ON" && rest[0] != '.') {
        echo_ = true;
    } else if (u == "OFF" && rest[0] != '.') {
        echo_ = false;
    } else {
        say(text + "\r\n");
    }
    return true;
}

bool Shell::cmd_type(const std::string& rest) {
    std::string arg = trim(rest);
    if (arg.empty()) {
        say("Required parameter missing\r\n");
        return true;
    }
    // Only the first word counts as the file name; anything after it is ignored.
    std::string name = arg.substr(0, arg.find_first_of(" \t"));
    pc::Far x = m_.dos().xfer();
    xfer_string(name);
    pc::Regs r = regs();
    r.ax = 0x3D00;
    r.dx = static_cast<uint16_t>(x.off + X_PATH);
    if (!dos(r)) {
        say("File not found - " + upper(name) + "\r\n");
        return true;
    }
    // The handle comes back in AX and must be kept, since r is rebuilt for each call that follows.
    uint16_t h = r.ax;
    for (bool done = false; !done;) {
        r = regs();
        r.ah = 0x3F;
        r.bx = h;
        r.cx = X_DATA_SIZE;
        r.dx = static_cast<uint16_t>(x.off + X_DATA);
        // A failed read ends the loop like the end of the file does, so the close below is reached
        // either way.
        if (!dos(r) || r.ax == 0) break;
        std::string chunk(reinterpret_cast<const char*>(m_.host_pointer(x.seg, static_cast<uint16_t>(x.off + X_DATA), r.ax)),
                          r.ax);
        // Ctrl-Z (1Ah) ends a text file: what precedes it in this chunk is still shown, and
        // nothing more is read.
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
    return true;
}

bool Shell::cmd_dir(const std::string& rest) {
    std::string arg = trim(rest);
    // The first word that is not a switch names what to list.
    std::string spec;
    size_t i = 0;
    while (i < arg.size()) {
        size_t j = arg.find_first_of(" \t", i);
        std::string t = arg.substr(i, j == std::string::npos ? std::string::npos : j - i);
        // Switches are skipped without effect and doubled blanks give empty words. "DIR /W C:\DOS"
        // therefore leaves spec as "C:\DOS".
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
        // "C:\DOS" becomes "C:\DOS\*.*", while "C:\" already ends in a separator and gets no
        // second one.
        pattern = spec + (last == '\\' || last == '/' || last == ':' ? "" : "\\") + "*.*";
    } else {
        pattern = spec;
        size_t base = pattern.find_last_of("\\/:");
        std::string name = base == std::string::npos ? pattern : pattern.substr(base + 1);
        // A name without a dot matches every extension: "README" becomes "README.*". Only the part
        // after the last separator is examined, so a dot in a directory name does not count.
        if (name.find('.') == std::string::npos) pattern += ".*";
    }
    // The full name serves the heading and the drive letter; the search itself uses pattern.
    std::string full = truename(pattern);
    if (full.empty()) {
        say("File not found\r\n");
        return true;
    }
    std::string dir = full.substr(0, full.find_last_of('\\'));
    // Cutting "C:\*.*" at its last backslash leaves "C:", so the root gets its backslash back.
    if (dir.size() == 2) dir += "\\";
    char drive = full[0];

    say("\r\n Volume in drive " + std::string(1, drive) + " has no label\r\n");
    say(" Directory of " + dir + "\r\n\r\n");

    pc::Far x = m_.dos().xfer();
    pc::Regs r = regs();
    r.ah = 0x2F;
    dos(r);
    // The caller's disk transfer area, returned in ES:BX, is remembered because the search
    // redirects it to the transfer buffer.
    pc::Far old_dta{r.bx, r.es};
    r = regs();
    r.ah = 0x1A;
    r.dx = static_cast<uint16_t>(x.off + X_DTA);
    dos(r);

    xfer_string(pattern);
    r = regs();
    r.ah = 0x4E;
    // Attribute 10h adds directories to the ordinary files found.
    r.cx = 0x10;
    r.dx = static_cast<uint16_t>(x.off + X_PATH);
    bool found = dos(r);
    unsigned files = 0;
    uint64_t bytes = 0;
    while (found) {
        // DOS keeps its search state in the same 43 bytes as the result, so they must stay intact
        // until function 4Fh has continued from them.
        const uint8_t* d = m_.host_pointer(x.seg, static_cast<uint16_t>(x.off + X_DTA), 43);
        uint8_t attr = d[0x15];
        uint16_t time = static_cast<uint16_t>(d[0x16] | d[0x17] << 8);
        uint16_t date = static_cast<uint16_t>(d[0x18] | d[0x19] << 8);
        // The top byte is widened before the shift, so a size of 2 GB or more does not run into
        // the sign bit of an int.
        uint32_t size = d[0x1A] | d[0x1B] << 8 | d[0x1C] << 16 | static_cast<uint32_t>(d[0x1D]) << 24;
        std::string name(reinterpret_cast<const char*>(d + 0x1E));
        std::string base = name, ext;
        size_t dot = name.find('.');
        // "README.TXT" splits into README and TXT; "." and ".." stay whole, or their base would be
        // empty.
        if (dot != std::string::npos && name != "." && name != "..") {
            base = name.substr(0, dot);
            ext = name.substr(dot + 1);
        }
        // The hour is in bits 15-11 and the minute in bits 10-5: 68A0h is 13:05, printed as 1:05p.
        // Hours 0 and 12 both print as 12.
        int hour = time >> 11, minute = (time >> 5) & 63;
        char ampm = hour >= 12 ? 'p' : 'a';
        int h12 = hour % 12 == 0 ? 12 : hour % 12;
        char sizefield[16];
        if (attr & 0x10)
            std::snprintf(sizefield, sizeof sizefield, "%-10s", "<DIR>");
        else
            std::snprintf(sizefield, sizeof sizefield, "%10u", size);
        char buf[96];
        // The date holds the day in bits 4-0, the month in bits 8-5 and the years since 1980 above
        // them. A year field of 23 gives 103 % 100, printed as 03.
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
    // The old area may lie in any segment, so DS is set here too. This comes before the return for
    // an empty listing, so both ways out restore it.
    r.ds = old_dta.seg;
    r.dx = old_dta.off;
    dos(r);
    if (files == 0) {
        say("File not found\r\n");
        return true;
    }
    r = regs();
    r.ah = 0x36;
    r.dl = static_cast<uint8_t>(drive - 'A' + 1);
    dos(r);
    // AX is sectors per cluster, BX free clusters and CX bytes per sector: 8 * 1000 * 512 gives
    // 4096000. AX = FFFFh means an invalid drive and counts as 0.
    uint64_t free_bytes = r.ax == 0xFFFF ? 0 : static_cast<uint64_t>(r.ax) * r.bx * r.cx;
    char buf[96];
    std::snprintf(buf, sizeof buf, "%9u file(s) %14llu bytes\r\n", files, static_cast<unsigned long long>(bytes));
    say(buf);
    std::snprintf(buf, sizeof buf, "%24s%llu bytes free\r\n", "", static_cast<unsigned long long>(free_bytes));
    say(buf);
    return true;
}

// SET: the environment (NAME=value lines), or one variable set ("SET
// NAME=value") or removed ("SET NAME=").  Names are kept in capitals.
bool Shell::cmd_set(const std::string& rest) {
    std::string arg = trim(rest);
    if (arg.empty()) {
        for (auto& v : m_.dos().env_vars()) say(v.first + "=" + v.second + "\r\n");
        return true;
    }
    size_t eq = arg.find('=');
    // Without a name before a "=", the argument is looked up, not stored. An empty value is
    // reported as not defined.
    if (eq == std::string::npos || trim(arg.substr(0, eq)).empty()) {
        std::string v = m_.dos().env(upper(trim(arg)));
        if (v.empty()) say("Environment variable " + upper(trim(arg)) + " not defined\r\n");
        else say(upper(trim(arg)) + "=" + v + "\r\n");
        return true;
    }
    // The first "=" splits, so "SET A=b=c" stores "b=c". Blanks around the name go, but those
    // right after the "=" stay in the value.
    m_.dos().set_env(upper(trim(arg.substr(0, eq))), arg.substr(eq + 1));
    return true;
}

// IF [NOT] ERRORLEVEL n command, IF [NOT] a==b command, IF [NOT] EXIST file
// command.
bool Shell::cmd_if(const std::string& rest) {
    std::string a = trim(rest);
    // Takes the next word off the front of a, leaving the remainder trimmed. Once the condition is
    // read, a holds just the command to run.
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
        // True for this level and higher ones, so "IF NOT ERRORLEVEL 1" runs its command only
        // below 1. Five digits at most keep stoi within range.
        cond = errorlevel_ >= std::stoi(n.substr(0, 5));
    } else if (upper(w) == "EXIST") {
        cond = is_file(word());
    } else {
        size_t eq = w.find("==");
        if (eq == std::string::npos) {
            say("Syntax error\r\n");
            return true;
        }
        // Both sides lie in one word, so blanks around "==" are a syntax error. Case and quotes
        // count in the comparison.
        cond = w.substr(0, eq) == w.substr(eq + 2);
    }
    // NOT reverses the test. The command's result is passed on, so an EXIT behind IF still ends
    // the run; a missing command does nothing.
    if (cond != negate && !a.empty()) return run_line(a);
    return true;
}

}  // namespace sim
