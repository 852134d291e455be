// The command interpreter's internal commands but those on files
// (shell_files.cpp) and in batch files (batch.cpp), the table that names
// them all, the machine commands, and the prompt.
//
// Machine commands are the simulated PC's own, not DOS's: a front end's
// (Shell::set_machine_commands).  They take the whole line as typed, with
// no redirection, and come before the internal commands and programs.
#include <cctype>
#include <cstdio>

#include "sim/dos/environment.h"
#include "sim/shell/shell.h"

namespace sim {

bool Shell::run_builtin(const std::string& name, const std::string& rest, bool& go_on) {
    static const struct {
        const char* name;
        bool (Shell::*run)(const std::string& rest);
    } builtins[] = {
        {"CD", &Shell::cmd_cd},         {"CHDIR", &Shell::cmd_cd},     {"MD", &Shell::cmd_md},
        {"MKDIR", &Shell::cmd_md},      {"RD", &Shell::cmd_rd},        {"RMDIR", &Shell::cmd_rd},
        {"DIR", &Shell::cmd_dir},       {"COPY", &Shell::cmd_copy},    {"DEL", &Shell::cmd_del},
        {"ERASE", &Shell::cmd_del},     {"REN", &Shell::cmd_ren},      {"RENAME", &Shell::cmd_ren},
        {"TYPE", &Shell::cmd_type},     {"ECHO", &Shell::cmd_echo},    {"SET", &Shell::cmd_set},
        {"PATH", &Shell::cmd_path},     {"PROMPT", &Shell::cmd_prompt}, {"VER", &Shell::cmd_ver},
        {"VOL", &Shell::cmd_vol},       {"CLS", &Shell::cmd_cls},      {"PAUSE", &Shell::cmd_pause},
        {"EXIT", &Shell::cmd_exit},     {"REM", &Shell::cmd_rem},      {"GOTO", &Shell::cmd_goto},
        {"IF", &Shell::cmd_if},         {"SHIFT", &Shell::cmd_shift},  {"CALL", &Shell::cmd_call},
    };
    for (const auto& b : builtins) {
        if (name != b.name) continue;
        go_on = (this->*b.run)(rest);
        return true;
    }
    return false;
}

bool Shell::run_machine_command(const std::string& line) { return machine_commands_ && machine_commands_(m_, line); }

// --- The prompt ---------------------------------------------------------------

// PROMPT's $ codes: $P drive and directory, $N drive, $G >, $L <, $B |,
// $Q =, $$ $, $_ a new line, $E Esc, $H a backspace, $D the date, $T the
// time, $V the DOS version; any other code shows nothing.
std::string Shell::prompt() {
    if (!echo_) return "";
    std::string format = getenv("PROMPT");
    if (format.empty()) format = "$P$G";
    std::string out;
    char buf[48];
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '$' || i + 1 == format.size()) {
            out += format[i];
            continue;
        }
        char code = static_cast<char>(std::toupper(static_cast<unsigned char>(format[++i])));
        switch (code) {
        case 'P':
        case 'N': {
            char d = static_cast<char>('A' + dos_.current_drive());
            out += d;
            if (code == 'N') break;
            out += ":\\";
            std::string dir;
            if (dos_.current_dir(0, &dir)) out += dir;
            break;
        }
        case 'G': out += '>'; break;
        case 'L': out += '<'; break;
        case 'B': out += '|'; break;
        case 'Q': out += '='; break;
        case '$': out += '$'; break;
        case '_': out += "\r\n"; break;
        case 'E': out += '\x1B'; break;
        case 'H': out += '\b'; break;
        case 'D': {
            static const char* const days[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
            DosCalls::Date t = dos_.date();
            std::snprintf(buf, sizeof buf, "%s %02u-%02u-%04u", days[t.weekday % 7], t.month, t.day, t.year);
            out += buf;
            break;
        }
        case 'T': {
            DosCalls::Time t = dos_.time();
            std::snprintf(buf, sizeof buf, "%2u:%02u:%02u.%02u", t.hour, t.minute, t.second, t.hundredths);
            out += buf;
            break;
        }
        case 'V': {
            DosCalls::Version v = dos_.version();
            std::snprintf(buf, sizeof buf, "DOS Version %u.%02u", v.major, v.minor);
            out += buf;
            break;
        }
        default: break;
        }
    }
    return out;
}

// --- Commands -------------------------------------------------------------------

bool Shell::cmd_exit(const std::string&) {
    exited_ = true;
    return false;
}

bool Shell::cmd_rem(const std::string&) { return true; }

// CD alone or with a drive shows that drive's directory; with a path it
// changes the directory of the drive the path names.
bool Shell::cmd_cd(const std::string& rest) {
    std::string a = trim(rest);
    if (a.empty() || (a.size() == 2 && a[1] == ':')) {
        uint8_t current = dos_.current_drive();
        uint8_t d = a.empty() ? current : static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(a[0])) - 'A');
        std::string dir;
        if (!dos_.current_dir(static_cast<uint8_t>(d + 1), &dir)) {
            say("Invalid drive\r\n");
            return true;
        }
        say(std::string(1, static_cast<char>('A' + d)) + ":\\" + dir + "\r\n");
        return true;
    }
    a = a.substr(0, a.find_first_of(" \t"));
    if (a.size() >= 2 && a[1] == ':' &&
        !dos_.current_dir(static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(a[0])) - 'A' + 1))) {
        say("Invalid drive\r\n");
        return true;
    }
    if (uint16_t error = dos_.chdir(a)) say(error == 0x0F ? "Invalid drive\r\n" : "Invalid directory\r\n");
    return true;
}

// The screen blank on attribute 07h and the cursor home, through the video
// BIOS as COMMAND.COM does it.
bool Shell::cmd_cls(const std::string&) {
    pc::Regs r = dos_.regs();
    r.ah = 0x0F;  // the mode and the active page
    m_.intcall(0x10, r);
    uint8_t page = r.bh;
    r = dos_.regs();
    r.ax = 0x0600;  // the whole window blank
    r.bh = 0x07;
    r.dh = static_cast<uint8_t>(m_.screen_rows() - 1);
    r.dl = static_cast<uint8_t>(m_.screen_cols() - 1);
    m_.intcall(0x10, r);
    r = dos_.regs();
    r.ah = 0x02;  // the cursor to row 0, column 0
    r.bh = page;
    m_.intcall(0x10, r);
    return true;
}

bool Shell::cmd_echo(const std::string& rest) {
    // "ECHO." and "ECHO " followed by text print the text (blanks at its
    // end too); ECHO alone tells the state.
    std::string text = rest;
    if (!text.empty() && std::string(". \t,;=").find(text[0]) != std::string::npos) text = text.substr(1);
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
    return true;
}

// SET lists the environment; SET NAME=value sets a variable (its name in
// capitals, both as typed otherwise), SET NAME= removes it.
bool Shell::cmd_set(const std::string& rest) {
    std::string arg = rest;
    size_t lead = arg.find_first_not_of(" \t");
    arg = lead == std::string::npos ? "" : arg.substr(lead);
    while (!arg.empty() && (arg.back() == '\r' || arg.back() == '\n')) arg.pop_back();
    if (trim(arg).empty()) {
        for (const std::string& s : env_block_strings(m_, env_seg())) say(s + "\r\n");
        return true;
    }
    size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) {
        say("Syntax error\r\n");
        return true;
    }
    if (!setenv(arg.substr(0, eq), arg.substr(eq + 1))) say("Out of environment space\r\n");
    return true;
}

// PATH shows the search path ("No Path" when there is none), PATH ; clears
// it, PATH dirs sets it in capitals.
bool Shell::cmd_path(const std::string& rest) {
    std::string a = trim(rest);
    if (!a.empty() && a[0] == '=') a = trim(a.substr(1));
    if (a.empty()) {
        std::string p = getenv("PATH");
        say(p.empty() ? "No Path\r\n" : "PATH=" + p + "\r\n");
        return true;
    }
    if (!setenv("PATH", a == ";" ? "" : upper(a))) say("Out of environment space\r\n");
    return true;
}

// PROMPT text sets the prompt; PROMPT alone goes back to $P$G.
bool Shell::cmd_prompt(const std::string& rest) {
    std::string a = rest;
    if (!a.empty() && (a[0] == ' ' || a[0] == '\t' || a[0] == '=')) a = a.substr(1);
    if (trim(a).empty()) a = "";
    if (!setenv("PROMPT", a)) say("Out of environment space\r\n");
    return true;
}

bool Shell::cmd_ver(const std::string&) {
    DosCalls::Version v = dos_.version();
    char buf[48];
    std::snprintf(buf, sizeof buf, "\r\nDOS Version %u.%02u\r\n\r\n", v.major, v.minor);
    say(buf);
    return true;
}

// VOL [d:]: this DOS keeps no volume labels.
bool Shell::cmd_vol(const std::string& rest) {
    std::string a = upper(trim(rest));
    uint8_t d = dos_.current_drive();
    if (!a.empty()) {
        if (a.size() != 2 || a[1] != ':' || a[0] < 'A' || a[0] > 'Z') {
            say("Invalid drive\r\n");
            return true;
        }
        d = static_cast<uint8_t>(a[0] - 'A');
    }
    if (!dos_.free_space(static_cast<uint8_t>(d + 1))) {
        say("Invalid drive\r\n");
        return true;
    }
    say("\r\n Volume in drive " + std::string(1, static_cast<char>('A' + d)) + " has no label\r\n");
    return true;
}

bool Shell::cmd_pause(const std::string&) {
    say("Press any key to continue . . .");
    dos_.read_key();
    say("\r\n");
    return true;
}

// IF [NOT] ERRORLEVEL n command, IF [NOT] EXIST file command (wildcards
// allowed), IF [NOT] a==b command (blanks may stand around ==).
bool Shell::cmd_if(const std::string& rest) {
    std::string a = trim(rest);
    auto word = [&a]() {
        size_t e = a.find_first_of(" \t");
        std::string w = a.substr(0, e);
        a = e == std::string::npos ? "" : trim(a.substr(e));
        return w;
    };
    bool negate = false;
    if (upper(a.substr(0, 4)) == "NOT " || upper(a.substr(0, 4)) == "NOT\t") {
        word();
        negate = true;
    }
    bool cond;
    std::string head = upper(a.substr(0, a.find_first_of(" \t")));
    if (head == "ERRORLEVEL") {
        word();
        std::string n = word();
        if (n.empty() || n.size() > 5 || n.find_first_not_of("0123456789") != std::string::npos) {
            say("Syntax error\r\n");
            return true;
        }
        cond = errorlevel_ >= std::stoi(n);
    } else if (head == "EXIST") {
        word();
        std::string f = word();
        if (f.empty()) {
            say("Syntax error\r\n");
            return true;
        }
        cond = !dos_.find_all(f, 0).empty();
    } else {
        // a==b: the first string runs to a blank or "==".
        size_t eq = a.find("==");
        size_t blank = a.find_first_of(" \t");
        if (eq == std::string::npos || (blank != std::string::npos && blank < eq &&
                                         a.find_first_not_of(" \t", blank) != eq)) {
            say("Syntax error\r\n");
            return true;
        }
        std::string left = trim(a.substr(0, eq));
        a = trim(a.substr(eq + 2));
        std::string right = word();
        if (left.empty() || right.empty()) {
            say("Syntax error\r\n");
            return true;
        }
        cond = left == right;
    }
    if (cond != negate && !a.empty()) return run_line(a);
    return true;
}

}  // namespace sim
