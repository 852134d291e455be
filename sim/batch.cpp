// The batch interpreter: a .BAT file read through DOS and run line by line
// with its arguments put in, and GOTO, which only a batch file takes.
#include "sim/shell.h"

#include <vector>

namespace sim {

// GOTO label (or :label): the batch loop jumps there after this line; at
// the prompt it does nothing.
bool Shell::cmd_goto(const std::string& rest) {
    std::string arg = trim(rest);
    if (batch_) goto_ = upper(trim(arg.size() && arg[0] == ':' ? arg.substr(1) : arg));
    return true;
}

// A batch file read through DOS; false (and a message) when it cannot be.
bool Shell::read_dos_file(const std::string& path, std::string& out) {
    xfer_string(path);
    pc::Regs r = regs();
    r.ax = 0x3D00;
    r.dx = static_cast<uint16_t>(m_.dos().xfer().off + X_PATH);
    if (!dos(r)) return false;
    uint16_t handle = r.ax;
    for (;;) {
        r = regs();
        r.ah = 0x3F;
        r.bx = handle;
        r.cx = X_DATA_SIZE;
        r.dx = static_cast<uint16_t>(m_.dos().xfer().off + X_DATA);
        if (!dos(r) || r.ax == 0) break;
        const uint8_t* p = m_.host_pointer(m_.dos().xfer().seg, static_cast<uint16_t>(m_.dos().xfer().off + X_DATA), r.ax);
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

}  // namespace sim

