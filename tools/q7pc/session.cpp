// q7pc's session: the prompt and its command lines, the console output on
// standard output, and the input policy: where a program's console input
// comes from (lines, the terminal's keys in raw mode, or piped lines of
// keys) and when a program's own screen is drawn on the terminal.
#include "tools/q7pc/session.h"

#include <cstdio>
#include <iostream>
#include <string>

#include "sim/cp437.h"
#include "sim/shell.h"
#include "sim/text_bios.h"
#include "tools/q7pc/commands.h"
#include "tools/q7pc/terminal.h"

namespace q7pc {

InputPolicy input_policy(bool input_is_terminal, bool output_is_terminal) {
    if (!input_is_terminal) return InputPolicy::PipedKeys;
    return output_is_terminal ? InputPolicy::RawTerminal : InputPolicy::TypedLines;
}

namespace {

void say(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fflush(stdout);
}

// One line of standard input without its line end (LF or CR LF); false at
// the end of the input.
bool read_line(std::string& line) {
    if (!std::getline(std::cin, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Console bytes (code page 437, CR LF line ends) as UTF-8 text with LF line
// ends; a CR that is not followed by LF is kept, so "\r" progress lines work.
class TerminalSink {
public:
    void write(const char* p, size_t n) {
        std::string out;
        for (size_t i = 0; i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(p[i]);
            if (pending_cr_) {
                pending_cr_ = false;
                if (c != '\n') out += '\r';
            }
            if (c == '\r') {
                pending_cr_ = true;
                continue;
            }
            sim::append_utf8(out, sim::cp437_to_unicode(c, false));
        }
        std::fwrite(out.data(), 1, out.size(), stdout);
        std::fflush(stdout);
    }
    void finish() {
        if (pending_cr_) std::fputc('\r', stdout);
        pending_cr_ = false;
        std::fflush(stdout);
    }

private:
    bool pending_cr_ = false;
};

class Session {
public:
    Session(sim::Machine& m, InputPolicy policy);
    ~Session();
    int run();

private:
    // A prompt before each command line, and a blank line after its output.
    bool prompts() const { return policy_ != InputPolicy::PipedKeys; }
    // A program shows its own screen from its first mode set on, while it
    // stays in a text mode.
    bool program_screen() const;
    void leave_screen();
    void output(const char* p, size_t n);
    // The input policy: called when a program wants console input and none
    // is queued; what it feeds is read first, then the line source.
    void input_wanted(bool wait);
    void keys_from_terminal(bool wait);
    void keys_from_pipe();

    sim::Machine& m_;
    const InputPolicy policy_;
    TerminalSink sink_;
    RawTerminal raw_{0};
    Renderer renderer_;
    uint32_t mode_sets_at_prompt_;
    bool piped_eof_ = false;
    sim::Shell shell_;
};

Session::Session(sim::Machine& m, InputPolicy policy)
    : m_(m), policy_(policy), mode_sets_at_prompt_(m.mode_sets()), shell_(m) {
    m_.set_output_sink([this](const char* p, size_t n) { output(p, n); });
    m_.set_input_wanted([this](bool wait) { input_wanted(wait); });
    m_.set_line_source(read_line);
    shell_.set_machine_commands(machine_command);
}

Session::~Session() {
    m_.set_output_sink(nullptr);
    m_.set_input_wanted(nullptr);
    m_.set_line_source(nullptr);
}

bool Session::program_screen() const {
    return m_.depth() > 0 && m_.mode_sets() != mode_sets_at_prompt_ && sim::textbios::text_mode(m_);
}

void Session::leave_screen() {
    if (!raw_.active()) return;
    say("\x1b[0m\x1b[" + std::to_string(m_.screen_rows()) + ";1H");
    raw_.leave();
    renderer_.invalidate();
}

void Session::output(const char* p, size_t n) {
    // On the terminal a program's own screen shows its output.
    if (raw_.active()) return;
    sink_.write(p, n);
}

void Session::input_wanted(bool wait) {
    if (!program_screen()) {
        leave_screen();
        return;  // lines from the line source
    }
    switch (policy_) {
    case InputPolicy::RawTerminal:
        keys_from_terminal(wait);
        return;
    case InputPolicy::TypedLines:
        return;  // lines as typed, from the line source
    case InputPolicy::PipedKeys:
        keys_from_pipe();
        return;
    }
}

// The program's screen drawn, then the keys typed within a moment (or, for
// a read that waits, until one is).
void Session::keys_from_terminal(bool wait) {
    if (!raw_.active()) {
        sink_.finish();
        raw_.enter();
        renderer_.invalidate();
    }
    say(renderer_.render(Screen::of(m_)));
    std::string keys = raw_.read_keys(wait ? -1 : 20);
    if (!keys.empty()) m_.feed_input(keys);
    // The user is there; a program that polls is no script run dry.
    m_.input_activity();
}

// The next line of piped input that gives keys; a line with a bad {NAME}
// is reported and skipped.
void Session::keys_from_pipe() {
    std::string line;
    while (!piped_eof_) {
        if (!read_line(line)) {
            piped_eof_ = true;
            break;
        }
        std::string bytes, error;
        if (!decode_brace_keys(line, bytes, error)) {
            sink_.finish();
            std::fprintf(stderr, "q7pc: %s in the keys \"%s\"\n", error.c_str(), line.c_str());
            continue;
        }
        if (bytes.empty()) continue;
        m_.feed_input(bytes);
        break;
    }
}

int Session::run() {
    int last = 0;
    // DOS's start: the boot drive's AUTOEXEC.BAT, when there is one.
    try {
        bool go_on = shell_.run_autoexec();
        leave_screen();
        if (!go_on) {
            sink_.finish();
            return shell_.errorlevel();
        }
    } catch (const sim::Fault& f) {
        leave_screen();
        sink_.finish();
        std::fprintf(stderr, "q7pc: %s\n", f.what());
    }
    for (;;) {
        if (prompts()) {
            sink_.finish();
            say(shell_.prompt());
        }
        std::string line;
        if (!read_line(line)) break;
        try {
            if (machine_command(m_, line)) continue;
            // The command line on the simulated screen, as COMMAND.COM
            // echoes it, and the blank line before the next prompt.
            m_.screen_write(shell_.prompt() + line + "\r\n");
            mode_sets_at_prompt_ = m_.mode_sets();
            bool go_on = shell_.run_line(line);
            leave_screen();
            m_.screen_write("\r\n");
            if (!go_on) break;
            last = shell_.errorlevel();
        } catch (const sim::Fault& f) {
            leave_screen();
            sink_.finish();
            std::fprintf(stderr, "q7pc: %s\n", f.what());
            last = 255;
            shell_.set_errorlevel(255);
        }
        if (prompts()) sink_.write("\r\n", 2);
    }
    sink_.finish();
    if (prompts()) std::fputc('\n', stdout);
    return last;
}

}  // namespace

int run_session(sim::Machine& m, InputPolicy policy) {
    Session session(m, policy);
    return session.run();
}

}  // namespace q7pc
