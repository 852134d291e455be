// The command line of the simulated PC's command interpreter: redirection
// around the command, a drive change, an internal command, a machine
// command or a program found along PATH and started through DOS; the line
// input; and the DOS calls in the transfer buffer that the other parts share.
#include "sim/shell/shell.h"

#include <algorithm>
#include <cctype>
#include <vector>

#include "sim/dos/environment.h"

namespace sim {

// --- Text and DOS helpers -------------------------------------------------------

std::string Shell::upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c -= 32;
    return s;
}

std::string Shell::trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return "";
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

void Shell::say(const std::string& text) { dos_.print(text); }

bool Shell::is_file(const std::string& dos_path) {
    uint16_t attrs = 0;
    return dos_.attributes(dos_path, &attrs) && !(attrs & 0x10);
}

bool Shell::is_dir(const std::string& dos_path) {
    std::string p = dos_path;
    // A drive's root ("C:\", "\", "C:") is a directory 4300h cannot name.
    if (p == "\\" || p == "/" || (p.size() == 2 && p[1] == ':') ||
        (p.size() == 3 && p[1] == ':' && (p[2] == '\\' || p[2] == '/')))
        return !dos_.truename(p.size() == 2 ? p + "\\" : p).empty();
    if (p.size() > 1 && (p.back() == '\\' || p.back() == '/')) p.pop_back();
    uint16_t attrs = 0;
    return dos_.attributes(p, &attrs) && (attrs & 0x10);
}

uint16_t Shell::env_seg() { return m_.read16(m_.dos().current_psp(), 0x2C); }

std::string Shell::getenv(const std::string& name) { return env_block_get(m_, env_seg(), upper(name)); }

bool Shell::setenv(const std::string& name, const std::string& value) {
    return env_block_set(m_, env_seg(), upper(name), value);
}

std::string Shell::read_whole_file(const std::string& path, bool* ok) {
    std::string out, chunk;
    int h = dos_.open(path, 0);
    *ok = h >= 0;
    if (h < 0) return out;
    for (;;) {
        int n = dos_.read(h, chunk);
        if (n < 0) *ok = false;
        if (n <= 0) break;
        out += chunk;
        if (out.size() > 0x100000) break;
    }
    dos_.close(h);
    return out;
}

// --- Ctrl-C ----------------------------------------------------------------------------

void Shell::own_break_handler() {
    if (break_handler_.seg) return;
    uint16_t psp = m_.dos().current_psp();
    break_depth_ = m_.dos().depth();
    break_before_ = dos_.vector(0x23);
    break_handler_ = pc::Far{0x5C, psp};
    m_.set_callback(break_handler_, [this](pc::Regs& r) { on_break(r); });
    dos_.set_vector(0x23, break_handler_);
}

Shell::~Shell() {
    if (!break_handler_.seg) return;
    pc::Far now = m_.vector(0x23);
    if (now.seg == break_handler_.seg && now.off == break_handler_.off) m_.set_vector(0x23, break_before_);
    m_.remove_callback(break_handler_);
}

// --- Line input ---------------------------------------------------------------------

bool Shell::read_line(std::string& line) {
    line.clear();
    if (dos_.is_console(0)) return read_console_line(line);
    // Redirected input: the bytes up to the next line end (CR LF or LF); a
    // Ctrl+Z or the end of the file ends the input.
    bool any = false;
    std::string c;
    for (;;) {
        if (dos_.read(0, c, 1) <= 0 || c[0] == '\x1A') return any;
        any = true;
        if (c[0] == '\n') return true;
        if (c[0] != '\r' && line.size() < 127) line += c[0];
    }
}

// DOS's buffered keyboard input, as function 0Ah edits a line: the
// characters echoed as they are typed, Backspace taking the last one back,
// Esc starting the line afresh (a "\" and a new line), F1 and F3 copying one
// or all of the rest of the previous line, F6 or Ctrl+Z a ^Z, Enter ending.
// Ctrl+C (or Ctrl+Break) drops the line: the keys are read raw (07h), so
// that DOS's own Ctrl-C check, which would start the read again with the
// line kept, does not take it first.
bool Shell::read_console_line(std::string& line) {
    line.clear();
    for (;;) {
        uint8_t scan = 0;
        uint8_t c = dos_.read_key(&scan, true);
        if (c == 0) {
            if (scan == 0x3B && line.size() < template_.size()) {  // F1
                char t = template_[line.size()];
                line += t;
                say(t == '\x1A' ? "^Z" : std::string(1, t));
            } else if (scan == 0x3D && line.size() < template_.size()) {  // F3
                std::string rest = template_.substr(line.size());
                for (char t : rest) say(t == '\x1A' ? "^Z" : std::string(1, t));
                line += rest;
            } else if (scan == 0x40 && line.size() < 127) {  // F6
                line += '\x1A';
                say("^Z");
            }
            continue;
        }
        if (c == '\r' || c == '\n') {
            say("\r\n");
            template_ = line;
            return true;
        }
        if (c == 8 || c == 0x7F) {
            if (!line.empty()) {
                say(line.back() == '\x1A' ? "\b\b  \b\b" : "\b \b");
                line.pop_back();
            }
            continue;
        }
        if (c == 27) {
            say("\\\r\n");
            line.clear();
            continue;
        }
        if (c == 3) {
            say("^C\r\n");
            line.clear();
            return true;
        }
        if (line.size() >= 127) continue;
        if (c == 0x1A) {
            line += '\x1A';
            say("^Z");
        } else if (c >= 0x20 || c == '\t') {
            line += static_cast<char>(c);
            say(std::string(1, static_cast<char>(c)));
        }
    }
}

// --- The command line --------------------------------------------------------------

bool Shell::take_redirections(std::string& line, Redirection& redir) {
    std::string out;
    bool quoted = false;
    for (size_t i = 0; i < line.size();) {
        char c = line[i];
        if (c == '"') quoted = !quoted;
        if (quoted || (c != '<' && c != '>')) {
            out += c;
            ++i;
            continue;
        }
        bool append = c == '>' && i + 1 < line.size() && line[i + 1] == '>';
        i += append ? 2 : 1;
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '<' && line[i] != '>' &&
               line[i] != '|')
            ++i;
        std::string file = line.substr(start, i - start);
        if (file.empty()) {
            say("Syntax error\r\n");
            return false;
        }
        if (c == '<') {
            redir.in = file;
        } else {
            redir.out = file;
            redir.append = append;
        }
    }
    line = out;
    return true;
}

bool Shell::run_line(const std::string& raw) {
    if (exited_) return false;
    own_break_handler();
    // Blanks in front go; those at the end stay, as DOS keeps them (ECHO
    // prints them, a program's tail holds them).
    std::string line = raw;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    line = line.substr(std::min(line.size(), line.find_first_not_of(" \t")));
    if (!line.empty() && line[0] == '@') line = line.substr(std::min(line.size(), line.find_first_not_of(" \t", 1)));
    if (trim(line).empty()) return true;
    if (run_machine_command(line)) return !exited_;

    // The commands of a pipe, parted at each "|" outside quotes.
    std::vector<std::string> parts(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"') quoted = !quoted;
        if (c == '|' && !quoted) parts.emplace_back();
        else parts.back() += c;
    }
    struct Depth {
        int& d;
        explicit Depth(int& depth) : d(depth) { ++d; }
        ~Depth() { --d; }
    } depth(line_depth_);
    bool outermost = line_depth_ == 1;
    try {
        if (parts.size() > 1) return run_pipe(parts);
        return run_redirected(line, "", "");
    } catch (const Cancelled&) {
        if (!outermost) throw;
        return !exited_;
    }
}

bool Shell::run_pipe(const std::vector<std::string>& parts) {
    for (const std::string& p : parts)
        if (trim(p).empty()) {
            say("Syntax error\r\n");
            return true;
        }
    // The temporary files: %PIPE1.$$$, %PIPE2.$$$ ... in TEMP's directory,
    // else in the root of the current drive.
    std::string dir = trim(getenv("TEMP"));
    if (dir.empty() || !is_dir(dir)) dir = std::string(1, static_cast<char>('A' + dos_.current_drive())) + ":\\";
    if (dir.back() != '\\' && dir.back() != '/' && dir.back() != ':') dir += "\\";
    std::vector<std::string> temps;
    for (size_t i = 0; i + 1 < parts.size(); ++i) temps.push_back(dir + "%PIPE" + std::to_string(i + 1) + ".$$$");
    auto clean = [&] {
        for (const std::string& t : temps) dos_.delete_file(t);
    };
    bool go_on = true;
    try {
        for (size_t i = 0; i < parts.size() && go_on; ++i) {
            if (i + 1 < parts.size()) {
                int h = dos_.create(temps[i]);
                if (h < 0) {
                    say("Intermediate file error during pipe\r\n");
                    break;
                }
                dos_.close(h);
            }
            go_on = run_redirected(parts[i], i > 0 ? temps[i - 1] : "", i + 1 < parts.size() ? temps[i] : "");
            if (i > 0) dos_.delete_file(temps[i - 1]);
        }
    } catch (...) {
        clean();
        throw;
    }
    clean();
    return go_on;
}

bool Shell::run_redirected(std::string line, const std::string& pipe_in, const std::string& pipe_out) {
    Redirection redir;
    if (!take_redirections(line, redir)) return true;
    if (redir.in.empty()) redir.in = pipe_in;
    if (redir.out.empty()) {
        redir.out = pipe_out;
        redir.append = false;
    }
    if (redir.in.empty() && redir.out.empty()) return run_command(line);

    // The files opened first, then standard input and output made to refer
    // to them; the old handles kept in duplicates and put back after.
    int in = -1, out = -1;
    if (!redir.in.empty()) {
        in = dos_.open(redir.in, 0);
        if (in < 0) {
            say("File not found\r\n");
            return true;
        }
    }
    if (!redir.out.empty()) {
        uint16_t error = 0;
        out = redir.append ? dos_.open(redir.out, 2, &error) : -1;
        if (out >= 0) {
            // Appended after the text: a final Ctrl+Z is written over.
            std::string last;
            if (dos_.seek_end(out, -1) && dos_.read(out, last, 1) == 1 && last[0] == '\x1A')
                dos_.seek_end(out, -1);
            else
                dos_.seek_end(out, 0);
        } else if (!redir.append || error == 2) {
            out = dos_.create(redir.out);
        }
        if (out < 0) {
            dos_.close(in);
            say("File creation error\r\n");
            return true;
        }
    }
    struct Swap {
        uint16_t handle;
        int saved;
    };
    std::vector<Swap> swaps;
    for (auto [file, handle] : {std::pair<int, uint16_t>{in, 0}, std::pair<int, uint16_t>{out, 1}}) {
        if (file < 0) continue;
        int saved = dos_.dup(handle);
        if (dos_.force_dup(file, handle)) swaps.push_back(Swap{handle, saved});
        else dos_.close(saved);
        dos_.close(file);
    }
    auto restore = [this, &swaps] {
        for (auto it = swaps.rbegin(); it != swaps.rend(); ++it) {
            if (it->saved < 0) continue;
            dos_.force_dup(it->saved, it->handle);
            dos_.close(it->saved);
        }
        swaps.clear();
    };
    bool go_on;
    try {
        go_on = run_command(line);
    } catch (...) {
        restore();
        throw;
    }
    restore();
    return go_on;
}

bool Shell::run_command(const std::string& command) {
    std::string line = trim(command);
    if (line.empty()) return true;
    // Drive change: "C:".
    if (line.size() == 2 && line[1] == ':' && std::isalpha(static_cast<unsigned char>(line[0]))) {
        uint8_t d = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(line[0])) - 'A');
        dos_.select_drive(d);
        if (dos_.current_drive() != d) say("Invalid drive\r\n");
        return true;
    }

    // The command word ends at a blank or a switch; "CD..", "CD\", "MD\X"
    // and "ECHO." split after the internal command's name.  What follows
    // the word is kept as typed (with its first blank).
    size_t lead = command.find_first_not_of(" \t");
    std::string text = command.substr(lead);
    size_t end = text.find_first_of(" \t/;,=");
    std::string word = text.substr(0, end);
    std::string rest = end == std::string::npos ? "" : text.substr(end);
    std::string w = upper(word);
    for (const char* b : {"CHDIR", "CD", "MKDIR", "MD", "RMDIR", "RD", "ECHO"}) {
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
    run_program(word, rest, false);
    return true;
}

// The one program search: a name with a path is looked for there only, a
// bare name in the current directory and then in each directory of PATH;
// without an extension .COM, .EXE and .BAT are tried in that order, and no
// other extension names a program.
std::string Shell::find_program(const std::string& word) {
    std::string name = word;
    if (name.empty() || name.find_first_of("*?\"") != std::string::npos) return "";
    size_t base = name.find_last_of("\\/:");
    std::string file = base == std::string::npos ? name : name.substr(base + 1);
    if (file.empty()) return "";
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
        std::string path = getenv("PATH");
        size_t i = 0;
        while (i <= path.size()) {
            size_t j = path.find(';', i);
            std::string d = trim(path.substr(i, j == std::string::npos ? std::string::npos : j - i));
            if (!d.empty()) dirs.push_back(d.back() == '\\' || d.back() == ':' ? d : d + "\\");
            if (j == std::string::npos) break;
            i = j + 1;
        }
    }
    for (const std::string& d : dirs)
        for (const std::string& c : candidates)
            if (is_file(d + c)) return dos_.truename(d + c);
    return "";
}

// A program file found is started through 4Bh with this process's
// environment; its exit code becomes the errorlevel.  A batch file runs
// here (batch.cpp).
void Shell::run_program(const std::string& word, const std::string& tail, bool call) {
    std::string path = find_program(word);
    if (path.empty()) {
        say("Bad command or file name\r\n");
        return;
    }
    std::string ext = upper(path.substr(path.find_last_of('.')));
    if (ext == ".BAT") {
        run_batch(path, word, tail, call);
        return;
    }
    if (!m_.dos().runnable(path)) {
        say("Cannot run " + path + ": not a program of this simulated PC\r\n");
        return;
    }
    if (uint16_t error = dos_.exec(path, tail, env_seg())) {
        switch (error) {
        case 0x08: say("Program too big to fit in memory\r\n"); break;
        case 0x0A: say("Out of environment space\r\n"); break;
        case 0x0B: say("Error in EXE file\r\n"); break;
        case 0x05: say("Access denied\r\n"); break;
        default: say("Bad command or file name\r\n"); break;
        }
        return;
    }
    DosCalls::ExitStatus st = dos_.exit_status();
    errorlevel_ = st.code;
    // A program ended by Ctrl-C in a batch file: the user decides whether
    // the batch file goes on.
    if (st.kind == 1 && !batch_.empty() && ask_terminate_batch()) throw Cancelled{};
}

bool Shell::run_autoexec() {
    char boot = m_.dos().mounted('C') ? 'C' : m_.dos().current_drive();
    std::string path = std::string(1, boot) + ":\\AUTOEXEC.BAT";
    if (!is_file(path)) return !exited_;
    run_batch(path, path, "", false);
    return !exited_;
}

}  // namespace sim
