// q7pc's session: the prompt and its command lines, the console output on
// standard output, and the input policy: the keys a program gets (typed
// through the PC's keyboard from the terminal in raw mode, from lines as
// typed, or from piped lines of keys) and when the PC's screen is drawn on
// the terminal.
#include "tools/q7pc/session.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "sim/cp437.h"
#include "sim/keyboard.h"
#include "sim/shell.h"
#include "sim/text_bios.h"
#include "tools/q7pc/commands.h"
#include "tools/q7pc/prompt.h"
#include "tools/q7pc/terminal.h"

namespace q7pc {

InputPolicy input_policy(bool input_is_terminal, bool output_is_terminal) {
    if (!input_is_terminal) return InputPolicy::PipedKeys;
    return output_is_terminal ? InputPolicy::RawTerminal : InputPolicy::TypedLines;
}

namespace {

using Clock = std::chrono::steady_clock;

// Ctrl-\ (FS): q7pc's own way out, since Ctrl-C is a key of the PC.
const std::string QUIT_BYTE = "\x1c";

// Ends q7pc at once: the terminal back in its mode (the exit handler of
// RawTerminal), exit code 130 as for an interrupted program.
[[noreturn]] void quit_from_terminal() {
    std::fputs("\r\nq7pc: ended by Ctrl-\\\r\n", stderr);
    std::fflush(stdout);
    std::exit(130);
}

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

// True when a line of standard input can be read without waiting.
bool line_waiting() {
    if (std::cin.rdbuf()->in_avail() > 0) return true;
    struct pollfd p = {0, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

// Console bytes (code page 437, CR LF line ends) as UTF-8 text with LF line
// ends; a CR that is not followed by LF is kept, so "\r" progress lines
// work.  BEL is left out when the bells are rung by the session itself.
class TerminalSink {
public:
    explicit TerminalSink(bool drop_bells) : drop_bells_(drop_bells) {}
    void write(const char* p, size_t n) {
        std::string out;
        for (size_t i = 0; i < n; ++i) {
            unsigned char c = static_cast<unsigned char>(p[i]);
            if (c == 0x07 && drop_bells_) continue;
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
    bool drop_bells_;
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
    bool on_terminal() const { return policy_ == InputPolicy::RawTerminal; }
    // A program shows its own screen from its first mode set on, while it
    // stays in a text mode.
    bool program_screen() const;

    // --- What the terminal shows ---
    void output(const char* p, size_t n);
    void screen_write(const std::string& s);
    void ring_bells();
    void view_size();
    // The PC's screen drawn on the terminal (text modes only); `now`
    // draws it even when it was drawn a moment ago.
    void show_screen(bool now);
    // After a command: the terminal left as the PC's screen is.
    void end_command();

    // --- Keys ---
    // The keyboard's hand: the keys typed since the last call, queued on
    // the PC's keyboard.
    void hand(bool wait);
    void keys_from_terminal(bool wait);
    void keys_from_lines(bool wait);
    void keys_from_pipe();
    void type_line(const std::string& line, bool as_keys);
    int poll_timeout();
    // The command line: from the line editor on a terminal, else a line.
    bool read_command(std::string& line);
    bool prompt_byte(char& c);
    void after_prompt_keys();

    sim::Machine& m_;
    const InputPolicy policy_;
    const bool bells_;  // standard output a terminal: the PC's bells ring there
    TerminalSink sink_;
    RawTerminal raw_{0};
    Renderer renderer_;
    std::unique_ptr<LineEditor> editor_;
    uint32_t mode_sets_at_prompt_;
    bool piped_eof_ = false;
    bool terminal_gone_ = false;
    unsigned bells_rung_;
    int view_rows_ = 0;

    // The command running: the screen before it and everything written to
    // the console since, and whether its screen was drawn.
    Screen before_;
    std::string written_;
    bool drawn_ = false;
    Clock::time_point last_draw_{};

    // Polls in quick succession idle the host.
    Clock::time_point last_poll_{};
    int quick_polls_ = 0;

    // The prompt: the screen when it was shown, bytes for the editor, and
    // whether a resident program has drawn over it.
    Screen at_prompt_;
    std::string edit_bytes_;
    bool drawn_over_ = false;

    sim::Shell shell_;
};

Session::Session(sim::Machine& m, InputPolicy policy)
    : m_(m),
      policy_(policy),
      bells_(isatty(1) != 0),
      sink_(bells_),
      mode_sets_at_prompt_(m.mode_sets()),
      bells_rung_(m.beeps()),
      shell_(m) {
    m_.set_output_sink([this](const char* p, size_t n) { output(p, n); });
    m_.set_input_wanted(nullptr);
    m_.set_line_source(nullptr);
    m_.keyboard().set_hand([this](bool wait) { hand(wait); });
    if (on_terminal()) editor_ = std::make_unique<LineEditor>([this](char& c) { return prompt_byte(c); });
    shell_.set_machine_commands(machine_command);
}

Session::~Session() {
    m_.set_output_sink(nullptr);
    m_.keyboard().set_hand(nullptr);
}

bool Session::program_screen() const {
    return m_.depth() > 0 && m_.mode_sets() != mode_sets_at_prompt_ && sim::textbios::text_mode(m_);
}

// --- What the terminal shows ----------------------------------------------------------

void Session::output(const char* p, size_t n) {
    written_.append(p, n);
    if (on_terminal() && raw_.active() && program_screen()) {
        // The program's own screen shows it.
        show_screen(false);
        return;
    }
    sink_.write(p, n);
    renderer_.invalidate();
    ring_bells();
}

void Session::screen_write(const std::string& s) {
    written_ += s;
    m_.screen_write(s);
}

void Session::ring_bells() {
    unsigned beeps = m_.beeps();
    if (!bells_) {
        bells_rung_ = beeps;
        return;
    }
    std::string bells;
    for (; bells_rung_ != beeps && bells.size() < 8; ++bells_rung_) bells += '\a';
    bells_rung_ = beeps;
    if (!bells.empty()) say(bells);
}

void Session::view_size() {
    int rows = 0, cols = 0;
    if (!terminal_size(1, rows, cols)) rows = 0;
    if (rows != view_rows_) {
        view_rows_ = rows;
        renderer_.set_view_rows(rows);
        renderer_.invalidate();
    }
}

void Session::show_screen(bool now) {
    if (!sim::textbios::text_mode(m_)) return;
    Clock::time_point t = Clock::now();
    if (!now && drawn_ && t - last_draw_ < std::chrono::milliseconds(30)) return;
    view_size();
    say(renderer_.render(Screen::of(m_)));
    drawn_ = true;
    last_draw_ = t;
}

void Session::end_command() {
    if (!on_terminal()) return;
    raw_.leave();
    ring_bells();
    if (!sim::textbios::text_mode(m_)) return;
    Screen now = Screen::of(m_);
    if (!drawn_) {
        // Console output alone: the terminal shows it already.
        Screen expected = before_;
        expected.teletype(written_);
        if (expected.same_cells(now) && expected.cursor_row == now.cursor_row &&
            expected.cursor_col == now.cursor_col)
            return;
    }
    sink_.finish();
    view_size();
    std::string out = renderer_.render(now);
    // The prompt goes on where the PC's cursor is (below the screen, or
    // hidden: after the last row in view).
    int row = renderer_.terminal_row(std::min(now.cursor_row, now.rows - 1));
    if (!now.cursor_visible || now.cursor_row >= now.rows)
        out += "\x1b[" + std::to_string(row) + ";1H\r\n";
    out += "\x1b[?25h";
    say(out);
    drawn_ = false;
}

// --- Keys --------------------------------------------------------------------------------

void Session::hand(bool wait) {
    switch (policy_) {
    case InputPolicy::RawTerminal:
        keys_from_terminal(wait);
        break;
    case InputPolicy::TypedLines:
        keys_from_lines(wait);
        break;
    case InputPolicy::PipedKeys:
        keys_from_pipe();
        break;
    }
    last_poll_ = Clock::now();
}

// A program that polls again at once, many times over, waits for a key:
// the host idles a little at each poll then.
int Session::poll_timeout() {
    if (Clock::now() - last_poll_ < std::chrono::milliseconds(2)) {
        if (quick_polls_ < 1000) ++quick_polls_;
    } else {
        quick_polls_ = 0;
    }
    return quick_polls_ > 20 ? 10 : 0;
}

// The terminal in raw mode, the program's screen drawn when it shows one,
// then the keys typed by now (for a read that waits: until one is).
void Session::keys_from_terminal(bool wait) {
    if (terminal_gone_) return;
    if (!raw_.active()) {
        sink_.finish();
        raw_.enter();
    }
    int timeout = wait ? -1 : poll_timeout();
    std::vector<sim::KeyStroke> keys;
    do {
        if (program_screen()) show_screen(wait);
        ring_bells();
        bool eof = false;
        for (const TermKey& k : raw_.read_keys(timeout, eof)) {
            if (k.bytes == QUIT_BYTE) quit_from_terminal();
            if (k.key.scan) keys.push_back(k.key);
        }
        if (eof) terminal_gone_ = true;
    } while (wait && keys.empty() && !terminal_gone_);
    if (!keys.empty()) quick_polls_ = 0;
    m_.keyboard().queue(keys);
    // The user is there; a program that polls is no script run dry.
    m_.input_activity();
}

// Each line typed and its Enter, for a program that reads; a poll takes a
// line only when one is there.
void Session::keys_from_lines(bool wait) {
    std::string line;
    while (!piped_eof_) {
        if (!wait && !line_waiting()) return;
        if (!read_line(line)) {
            piped_eof_ = true;
            return;
        }
        type_line(line, false);
        if (m_.keyboard().queued() > 0) return;
    }
}

// The next line of piped input that gives keys; a line with a bad {NAME}
// or a character that no key types is reported and skipped.
void Session::keys_from_pipe() {
    std::string line;
    while (!piped_eof_) {
        if (!read_line(line)) {
            piped_eof_ = true;
            return;
        }
        type_line(line, program_screen());
        if (m_.keyboard().queued() > 0) return;
    }
}

// `line` as keys: with {NAME} escapes and no Enter, or as typed and Enter.
void Session::type_line(const std::string& line, bool as_keys) {
    std::vector<sim::KeyStroke> keys;
    std::string error;
    bool ok = as_keys ? decode_brace_keys(line, keys, error) : text_keys(line + "\r", keys, error);
    if (!ok) {
        sink_.finish();
        std::fprintf(stderr, "q7pc: %s in the keys \"%s\"\n", error.c_str(), line.c_str());
        return;
    }
    m_.keyboard().queue(keys);
}

bool Session::read_command(std::string& line) {
    if (!editor_) return read_line(line);
    sink_.finish();
    at_prompt_ = Screen::of(m_);
    drawn_over_ = false;
    edit_bytes_.clear();
    bool got = editor_->read(shell_.prompt(), line);
    renderer_.invalidate();
    // Something a resident program drew over the prompt stays as the PC
    // shows it.
    return got;
}

// A byte for the line editor.  Each key typed at the prompt is typed on
// the PC's keyboard first; only a key that reaches the BIOS buffer (no
// resident handler took it) reaches the editor, which takes it out again
// as COMMAND.COM would.
bool Session::prompt_byte(char& c) {
    while (edit_bytes_.empty()) {
        if (terminal_gone_) return false;
        bool eof = false;
        std::vector<TermKey> keys = raw_.read_keys(-1, eof);
        try {
            for (const TermKey& k : keys) {
                if (k.bytes == QUIT_BYTE) quit_from_terminal();
                if (k.key.scan) {
                    m_.keyboard().type(k.key);
                    bool reached = !m_.keyboard().buffer_empty();
                    m_.keyboard().clear_buffer();
                    if (reached) edit_bytes_ += k.bytes;
                } else if (!k.bytes.empty() && static_cast<unsigned char>(k.bytes[0]) == 0x1B) {
                    edit_bytes_ += k.bytes;  // a sequence the PC has no key for: the editor's
                }
            }
            after_prompt_keys();
        } catch (const sim::Fault& f) {
            std::fprintf(stderr, "\r\nq7pc: %s\r\n", f.what());
            edit_bytes_ += LineEditor::REDRAW;
        }
        if (eof) terminal_gone_ = true;
    }
    c = edit_bytes_[0];
    edit_bytes_.erase(0, 1);
    return true;
}

// A resident program that draws on the screen while the prompt is shown
// (SLEEPON's panel): the PC's screen is drawn on the terminal until the
// program has put back what was there, then the editor draws its line
// again.
void Session::after_prompt_keys() {
    ring_bells();
    if (!sim::textbios::text_mode(m_)) return;
    Screen now = Screen::of(m_);
    if (!now.same_cells(at_prompt_)) {
        if (!drawn_over_) renderer_.invalidate();
        drawn_over_ = true;
        view_size();
        say(renderer_.render(now));
    } else if (drawn_over_) {
        drawn_over_ = false;
        std::string out = renderer_.render(now);
        int row = renderer_.terminal_row(std::min(at_prompt_.cursor_row, now.rows - 1));
        out += "\x1b[" + std::to_string(row > 0 ? row : 1) + ";1H\x1b[?25h";
        say(out);
        edit_bytes_ += LineEditor::REDRAW;
    }
}

int Session::run() {
    int last = 0;
    if (on_terminal()) {
        int rows = 0, cols = 0;
        if (terminal_size(1, rows, cols) && (rows < 25 || cols < 80))
            say("q7pc: this terminal has " + std::to_string(rows) + " rows of " + std::to_string(cols) +
                " columns, the PC's screen 25 of 80: a full-screen\nprogram shows the rows around its cursor "
                "(or the bottom ones); 25 rows show it whole.\n");
    }
    // DOS's start: the boot drive's AUTOEXEC.BAT, when there is one.
    try {
        before_ = Screen::of(m_);
        written_.clear();
        drawn_ = false;
        mode_sets_at_prompt_ = m_.mode_sets();
        bool go_on = shell_.run_autoexec();
        end_command();
        m_.keyboard().clear_queue();
        if (!go_on) {
            sink_.finish();
            return shell_.errorlevel();
        }
    } catch (const sim::Fault& f) {
        end_command();
        m_.keyboard().clear_queue();
        sink_.finish();
        std::fprintf(stderr, "q7pc: %s\n", f.what());
    }
    for (;;) {
        if (prompts() && !editor_) {
            sink_.finish();
            say(shell_.prompt());
        }
        std::string line;
        if (!read_command(line)) break;
        m_.keyboard().clear_queue();
        try {
            if (machine_command(m_, line)) {
                renderer_.invalidate();
                continue;
            }
            // The command line on the simulated screen, as COMMAND.COM
            // echoes it, and the blank line before the next prompt.
            before_ = Screen::of(m_);
            written_.clear();
            drawn_ = false;
            screen_write(shell_.prompt() + line + "\r\n");
            mode_sets_at_prompt_ = m_.mode_sets();
            bool go_on = shell_.run_line(line);
            end_command();
            m_.keyboard().clear_queue();
            m_.screen_write("\r\n");
            if (!go_on) break;
            last = shell_.errorlevel();
        } catch (const sim::Fault& f) {
            end_command();
            m_.keyboard().clear_queue();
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
