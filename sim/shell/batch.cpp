// The batch interpreter: a .BAT file read through DOS and run line by line
// with its arguments and environment variables put in, and the commands
// that only batch files take: GOTO, SHIFT and CALL.
//
// As in DOS, a batch file named in a batch file without CALL takes the
// running one's place (the first does not go on after it); with CALL it
// runs and returns.  ECHO OFF lasts until the outermost batch file ends.
// A file that loops for ever (GOTO back, with no end) is stopped after
// BATCH_LINE_LIMIT lines, as a user would stop it with Ctrl-C.
#include "sim/shell/shell.h"

#include <vector>

namespace sim {

namespace {
constexpr uint64_t BATCH_LINE_LIMIT = 100000;
}

// GOTO label (or :label): the batch file goes on after the ":label" line
// whose first eight characters match; at the prompt it does nothing.
bool Shell::cmd_goto(const std::string& rest) {
    if (batch_.empty()) return true;
    std::string arg = trim(rest);
    if (!arg.empty() && arg[0] == ':') arg = arg.substr(1);
    std::string label = upper(arg.substr(0, arg.find_first_of(" \t"))).substr(0, 8);
    BatchFrame& f = batch_.back();
    for (size_t k = 0; k < f.lines.size() && !label.empty(); ++k) {
        std::string t = trim(f.lines[k]);
        if (t.size() < 2 || t[0] != ':') continue;
        std::string l = upper(trim(t.substr(1)));
        if (l.substr(0, l.find_first_of(" \t")).substr(0, 8) == label) {
            f.next = k + 1;
            return true;
        }
    }
    say("Label not found\r\n");
    f.next = f.lines.size();
    return true;
}

// SHIFT: %1 becomes %0, %2 becomes %1, ... and %9 the next argument.
bool Shell::cmd_shift(const std::string&) {
    if (!batch_.empty()) ++batch_.back().shift;
    return true;
}

// CALL batch [arguments]: the batch file runs and this one goes on after
// it; a program runs as without CALL.
bool Shell::cmd_call(const std::string& rest) {
    std::string a = rest;
    size_t lead = a.find_first_not_of(" \t");
    if (lead == std::string::npos) return true;
    a = a.substr(lead);
    size_t end = a.find_first_of(" \t/;,=");
    run_program(a.substr(0, end), end == std::string::npos ? "" : a.substr(end), true);
    return !exited_;
}

// %0..%9 (after SHIFT), %% a percent sign, %NAME% the variable's value
// ("" when it is not set); a lone % is dropped.
std::string Shell::expand(const std::string& line, const BatchFrame& frame) {
    std::string out;
    for (size_t k = 0; k < line.size(); ++k) {
        char c = line[k];
        if (c != '%') {
            out += c;
            continue;
        }
        if (k + 1 == line.size()) break;
        char d = line[k + 1];
        if (d == '%') {
            out += '%';
            ++k;
        } else if (d >= '0' && d <= '9') {
            size_t i = static_cast<size_t>(d - '0') + frame.shift;
            if (i < frame.args.size()) out += frame.args[i];
            ++k;
        } else {
            size_t close = line.find('%', k + 1);
            if (close == std::string::npos) continue;
            out += getenv(line.substr(k + 1, close - k - 1));
            k = close;
        }
    }
    return out;
}

void Shell::run_batch(const std::string& path, const std::string& word, const std::string& tail, bool call) {
    bool ok = false;
    std::string text = read_whole_file(path, &ok);
    if (!ok) {
        say("Batch file missing\r\n");
        return;
    }
    size_t z = text.find('\x1A');
    if (z != std::string::npos) text.resize(z);
    BatchFrame frame;
    size_t i = 0;
    while (i < text.size()) {
        size_t j = text.find('\n', i);
        std::string l = text.substr(i, j == std::string::npos ? std::string::npos : j - i);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        frame.lines.push_back(l);
        if (j == std::string::npos) break;
        i = j + 1;
    }
    frame.args.push_back(word);
    for (size_t k = 0; k < tail.size();) {
        size_t e = tail.find_first_of(" \t,;=", k);
        std::string a = tail.substr(k, e == std::string::npos ? std::string::npos : e - k);
        if (!a.empty()) frame.args.push_back(a);
        if (e == std::string::npos) break;
        k = e + 1;
    }
    if (!call && !batch_.empty()) {
        batch_.back() = frame;
        return;
    }
    batch_.push_back(frame);
    const size_t depth = batch_.size();
    const bool outermost = depth == 1;
    if (outermost) batch_lines_ = 0;
    auto leave = [&] {
        batch_.resize(depth - 1);
        if (outermost) echo_ = true;
    };
    try {
        while (!exited_ && batch_.size() >= depth) {
            BatchFrame& f = batch_[depth - 1];
            if (f.next >= f.lines.size()) break;
            if (++batch_lines_ > BATCH_LINE_LIMIT) {
                say("Batch file stopped after 100000 lines\r\n");
                break;
            }
            const std::string& l = f.lines[f.next++];
            std::string t = trim(l);
            if (t.empty() || t[0] == ':') continue;
            std::string x = expand(l.substr(l.find_first_not_of(" \t")), f);
            if (echo_ && !x.empty() && x[0] != '@') say("\r\n" + prompt() + x + "\r\n");
            run_line(x);
        }
    } catch (...) {
        leave();
        throw;
    }
    leave();
}

}  // namespace sim
