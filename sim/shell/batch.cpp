// The batch interpreter: a .BAT file read through DOS and run line by line
// with its arguments and environment variables put in, and the commands
// that only batch files take: GOTO, SHIFT and CALL.
//
// As in DOS, a batch file named in a batch file without CALL takes the
// running one's place (the first does not go on after it); with CALL it
// runs and returns.  ECHO OFF lasts until the outermost batch file ends.
// A file that loops for ever (GOTO back, with no end) is stopped after
// BATCH_LINE_LIMIT lines, as a user would stop it with Ctrl-C.
//
// Each batch file being run (the first, and each one CALLed from it) holds
// a block of DOS memory for its context, as COMMAND.COM keeps one per
// batch file: a file that CALLs itself runs until DOS has no memory left,
// and then every batch file stops with "Insufficient memory" and the
// prompt comes back.
//
// Ctrl-C in a batch file (typed while the shell itself works, or ending a
// program the batch file started) asks "Terminate batch job (Y/N)?": Y ends
// every batch file running, N goes on where it was.
#include "sim/shell/shell.h"

#include <vector>

namespace sim {

namespace {
constexpr uint64_t BATCH_LINE_LIMIT = 100000;
// A batch file's context: its name, arguments and place, 1 KB.
constexpr uint16_t BATCH_CONTEXT_PARAS = 64;
}

// --- Ctrl-C -----------------------------------------------------------------------

void Shell::on_break(pc::Regs& r) {
    // A program this shell started: it ends, as under DOS's own handler.
    if (m_.dos().depth() > break_depth_) {
        r.flags |= pc::FLAG_CF;
        return;
    }
    // Between command lines (the front end's own work): the function
    // starts again, as with DOS's own handler.
    if (line_depth_ == 0) {
        r.flags &= ~pc::FLAG_CF;
        return;
    }
    // The shell's own work: a batch file asks first; a command at the
    // prompt is stopped.
    if (batch_.empty() || ask_terminate_batch()) throw Cancelled{};
    r.flags &= ~pc::FLAG_CF;
}

bool Shell::ask_terminate_batch() {
    say("Terminate batch job (Y/N)?");
    // Y or N answers (Ctrl-C counts as Y); other keys are not taken.
    for (;;) {
        uint8_t scan = 0;
        uint8_t c = dos_.read_key(&scan, true);
        if (c == 3 || c == 'y' || c == 'Y') {
            say(c == 3 ? "^C\r\n" : std::string(1, static_cast<char>(c)) + "\r\n");
            return true;
        }
        if (c == 'n' || c == 'N') {
            say(std::string(1, static_cast<char>(c)) + "\r\n");
            return false;
        }
    }
}

void Shell::echo_command(const std::string& line) {
    if (echo_ && !line.empty() && line[0] != '@') say("\r\n" + prompt() + line + "\r\n");
}

// --- FOR --------------------------------------------------------------------------

// FOR %V IN (set) DO command: the command once for each item of the set
// (parted by blanks, commas, semicolons or "="), %V in it standing for the
// item; an item with wildcards stands for the files it matches (the path
// as given, then each name).  In a batch file the variable is written %%V.
bool Shell::cmd_for(const std::string& rest) {
    std::string a = trim(rest);
    auto syntax = [this] {
        say("Syntax error\r\n");
        return true;
    };
    if (a.size() < 2 || a[0] != '%' || a[1] == '%' || a[1] == ' ' || a[1] == '\t') return syntax();
    const std::string var = a.substr(0, 2);
    a = trim(a.substr(2));
    if (upper(a.substr(0, 2)) != "IN" || a.size() < 3 || (a[2] != ' ' && a[2] != '\t' && a[2] != '(')) return syntax();
    a = trim(a.substr(2));
    if (a.empty() || a[0] != '(') return syntax();
    size_t close = a.find(')');
    if (close == std::string::npos) return syntax();
    std::string set = a.substr(1, close - 1);
    a = trim(a.substr(close + 1));
    if (upper(a.substr(0, 2)) != "DO" || a.size() < 3 || (a[2] != ' ' && a[2] != '\t')) return syntax();
    std::string command = trim(a.substr(2));
    if (command.empty()) return syntax();
    std::string head = upper(command.substr(0, command.find_first_of(" \t")));
    if (head == "FOR" || head == "@FOR") {
        say("FOR cannot be nested\r\n");
        return true;
    }
    std::vector<std::string> items;
    for (size_t i = 0; i < set.size();) {
        size_t e = set.find_first_of(" \t,;=", i);
        std::string item = set.substr(i, e == std::string::npos ? std::string::npos : e - i);
        if (!item.empty()) {
            if (wild(item)) {
                for (const Found& f : dos_.find_all(item, 0)) items.push_back(dir_part(item) + f.name);
            } else {
                items.push_back(item);
            }
        }
        if (e == std::string::npos) break;
        i = e + 1;
    }
    for (const std::string& item : items) {
        std::string line;
        for (size_t k = 0; k < command.size(); ++k) {
            if (command.compare(k, 2, var) == 0) {
                line += item;
                ++k;
            } else {
                line += command[k];
            }
        }
        echo_command(line);
        if (!run_line(line)) return false;
    }
    return true;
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
    // The batch file's context in DOS's memory; none left: every batch
    // file stops.
    uint16_t context = 0;
    if (!dos_.allocate_memory(BATCH_CONTEXT_PARAS, &context)) {
        say("Insufficient memory\r\n");
        throw Cancelled{};
    }
    batch_.push_back(frame);
    const size_t depth = batch_.size();
    const bool outermost = depth == 1;
    if (outermost) batch_lines_ = 0;
    auto leave = [&] {
        batch_.resize(depth - 1);
        dos_.free_memory(context);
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
            echo_command(x);
            run_line(x);
        }
    } catch (...) {
        leave();
        throw;
    }
    leave();
}

}  // namespace sim
