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
#include <deque>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "sim/bios/cp437.h"
#include "sim/bios/screen.h"
#include "sim/bios/text_bios.h"
#include "sim/hardware/keyboard.h"
#include "sim/hardware/mouse.h"
#include "sim/shell/shell.h"
#include "tools/q7pc/commands.h"
#include "tools/q7pc/hand.h"
#include "tools/q7pc/piped.h"
#include "tools/q7pc/prompt.h"
#include "tools/q7pc/shots.h"
#include "tools/q7pc/terminal.h"
#include "tools/q7pc/window.h"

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
[[noreturn]] void quit_from_terminal(const char* why = "Ctrl-\\") {
    std::fprintf(stderr, "\r\nq7pc: ended by %s\r\n", why);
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
    Session(sim::Machine& m, InputPolicy policy, const ScreenOptions& screens);
    ~Session();
    int run();

private:
    // A prompt before each command line, and a blank line after its output.
    bool prompts() const { return policy_ != InputPolicy::PipedKeys; }
    bool on_terminal() const { return policy_ == InputPolicy::RawTerminal; }
    // A program shows its own screen from its first mode set on.
    bool own_screen() const;
    // ... on the terminal while it stays in a text mode,
    bool program_screen() const;
    // ... in the window or in PNG files while it is in a graphics mode.
    bool graphics_screen();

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
    void keys_from_pipe(bool wait);
    void type_line(const std::string& line, bool as_keys);
    int poll_timeout();
    // The mouse driver's hand (sim/hardware/mouse.h): true while it holds the mouse.
    bool mouse_hand();
    // Piped items in order, each when the ones before are used up; true
    // when one was given.
    bool deliver(bool keyboard_waits);
    // True when standard input has a line (or its end) to read now; with
    // `wait`, waits for one, or for a key or a click in the window (false
    // then).
    bool stdin_ready(bool wait);

    // --- Graphics screens ---
    // The window opened, shown and drawn (at most every few milliseconds
    // unless `now`), or hidden while there is no graphics screen.
    void show_graphics(bool now);
    bool window_live() const { return window_ && window_->shown(); }
    // The window's keys and mouse given to the PC; true when a key was
    // pressed or a button.
    bool window_input(int timeout_ms);
    // Input was asked for and none came: the graphics screen as a file,
    // once a wait.
    void waiting_screen();
    // Input given but not yet taken: piped items, a click's release, keys
    // queued.
    bool input_left();
    void snapshot(const std::string& name);
    // A prompt line of {SHOT name} escapes alone: the snapshots taken.
    bool shot_line(const std::string& line);
    void note(const std::string& message);
    // The command line: from the line editor on a terminal, else a line.
    bool read_command(std::string& line);
    bool prompt_byte(char& c);
    void after_prompt_keys();

    sim::Machine& m_;
    const InputPolicy policy_;
    const ScreenOptions screens_;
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

    // Graphics screens and the hand on the mouse.
    ScreenFiles files_;
    std::unique_ptr<Window> window_;
    bool window_tried_ = false;
    Clock::time_point last_show_{};
    MouseHand mouse_;
    std::deque<InputItem> pending_;
    uint32_t empty_polls_ = 0;  // keyboard polls that found no key since the last key given
    bool gave_input_ = true;  // input given since the last wait without any
    bool told_no_mouse_ = false;

    sim::Shell shell_;
};

Session::Session(sim::Machine& m, InputPolicy policy, const ScreenOptions& screens)
    : m_(m),
      policy_(policy),
      screens_(screens),
      bells_(isatty(1) != 0),
      sink_(bells_),
      mode_sets_at_prompt_(m.mode_sets()),
      bells_rung_(m.beeps()),
      files_(screens.shots_dir.empty() ? default_screens_dir() : screens.shots_dir),
      shell_(m) {
    m_.set_output_sink([this](const char* p, size_t n) { output(p, n); });
    m_.set_input_wanted(nullptr);
    m_.set_line_source(nullptr);
    m_.keyboard().set_hand([this](bool wait) { hand(wait); });
    if (sim::Mouse* ms = m_.mouse()) ms->set_hand([this] { return mouse_hand(); });
    if (on_terminal()) {
        keep_terminal_echo_off(0);
        editor_ = std::make_unique<LineEditor>([this](char& c) { return prompt_byte(c); });
    }
    shell_.set_machine_commands(machine_command);
}

Session::~Session() {
    if (editor_) {
        editor_.reset();
        restore_terminal_echo();
    }
    m_.set_output_sink(nullptr);
    m_.keyboard().set_hand(nullptr);
    if (sim::Mouse* ms = m_.mouse()) ms->set_hand(nullptr);
}

bool Session::own_screen() const { return m_.depth() > 0 && m_.mode_sets() != mode_sets_at_prompt_; }

bool Session::program_screen() const { return own_screen() && sim::textbios::text_mode(m_); }

bool Session::graphics_screen() { return own_screen() && sim::graphics_mode(m_) && sim::screen_shown(m_); }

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
    if (window_) window_->hide();
    pending_.clear();
    if (sim::Mouse* ms = m_.mouse()) mouse_.release_all(*ms);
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
    if (!wait) ++empty_polls_;
    show_graphics(wait);
    for (;;) {
        bool given = window_input(0);
        if (!given) given = deliver(wait);
        if (!given) {
            switch (policy_) {
            case InputPolicy::RawTerminal:
                keys_from_terminal(wait);
                break;
            case InputPolicy::TypedLines:
                keys_from_lines(wait);
                break;
            case InputPolicy::PipedKeys:
                keys_from_pipe(wait);
                given = deliver(wait);
                break;
            }
        }
        bool keys = m_.keyboard().queued() > 0 || !m_.bios_keyboard_buffer().empty();
        if (given || keys) gave_input_ = true;
        if (!given && !keys) waiting_screen();
        if (!window_live()) break;
        // A user at the window: a program that polls is no script run dry.
        m_.input_activity();
        if (keys) break;
        if (!wait) {
            // One that polls in a tight loop idles the host.
            if (!given)
                if (int t = poll_timeout()) window_input(t);
            break;
        }
        // A read that waits, with the window shown: until a key comes,
        // typed in the window or from the input.
        if (!given) window_input(10);
        show_graphics(false);
    }
    // A click while the program waits for a key is made whole at once: it
    // does not look at the mouse meanwhile.
    if (wait)
        if (sim::Mouse* ms = m_.mouse()) mouse_.finish(*ms);
    last_poll_ = Clock::now();
}

bool Session::mouse_hand() {
    sim::Mouse& ms = *m_.mouse();
    mouse_.poll_begins(ms);
    show_graphics(false);
    bool given = window_input(0);
    // The next line only once everything before is used up (the keys read):
    // a program that polls the mouse before it reads its last key leaves
    // the next command line alone.
    if (policy_ == InputPolicy::PipedKeys && !input_left() && m_.bios_keyboard_buffer().empty()) keys_from_pipe(false);
    given = deliver(false) || given;
    bool acted = mouse_.take_acted();
    if (!given && !acted) {
        waiting_screen();
        if (window_live())
            if (int t = poll_timeout()) window_input(t);
    }
    last_poll_ = Clock::now();
    mouse_.poll_ends();
    return window_live() || acted || mouse_.holding() != 0;
}

bool Session::deliver(bool keyboard_waits) {
    bool given = false;
    sim::Mouse* ms = m_.mouse();
    while (!pending_.empty()) {
        // What came before is used up: keys read, a click's press seen.
        if (m_.keyboard().queued() > 0 || !m_.bios_keyboard_buffer().empty()) break;
        if (mouse_.busy()) {
            if (!keyboard_waits || !ms) break;
            mouse_.finish(*ms);  // it waits for a key, not looking at the mouse
        }
        // Keys one at a time, each once the program waits for a key or has
        // looked for one twice and found none: a screen that throws away
        // the keys waiting when it opens (a test picture, the DDC page)
        // gets the key typed after it, as from a user who types on seeing
        // it.
        if (pending_.front().kind == InputItem::KEY && !keyboard_waits && empty_polls_ < 2) break;
        InputItem it = pending_.front();
        pending_.pop_front();
        switch (it.kind) {
        case InputItem::KEY:
            m_.keyboard().queue(std::vector<sim::KeyStroke>{it.key});
            empty_polls_ = 0;
            given = true;
            break;
        case InputItem::CLICK:
        case InputItem::MOVE:
            if (!ms && !told_no_mouse_) {
                note("q7pc: the PC has no mouse driver (--mouse off): {CLICK}, {RCLICK} and {MOVE} do nothing");
                told_no_mouse_ = true;
            }
            if (ms && it.kind == InputItem::MOVE) {
                mouse_.move(*ms, it.x, it.y);
            } else if (ms) {
                mouse_.move(*ms, it.x, it.y);
                mouse_.press(*ms, it.button);
                mouse_.release(*ms, it.button);
            }
            given = true;
            break;
        case InputItem::SHOT:
            snapshot(it.name);
            break;
        }
    }
    if (given) gave_input_ = true;
    return given;
}

bool Session::stdin_ready(bool wait) {
    for (;;) {
        if (line_waiting()) return true;
        if (!wait) return false;
        if (window_input(0)) return false;
        struct pollfd p = {0, POLLIN, 0};
        ::poll(&p, 1, 10);
        show_graphics(false);
    }
}

// --- Graphics screens ------------------------------------------------------------------

void Session::note(const std::string& message) {
    sink_.finish();
    std::fprintf(stderr, "%s\n", message.c_str());
}

void Session::show_graphics(bool now) {
    if (!graphics_screen()) {
        if (window_live()) window_->hide();
        return;
    }
    if (!window_ && !window_tried_ && screens_.window) {
        window_tried_ = true;
        std::string why;
        window_ = Window::open(why);
        const char* display = std::getenv("DISPLAY");
        if (!window_ && display && *display)
            note("q7pc: no window for the graphics screen (" + why + "); screens that wait for input go to " +
                 files_.dir());
    }
    if (!window_) return;
    Clock::time_point t = Clock::now();
    if (!now && window_->shown() && t - last_show_ < std::chrono::milliseconds(20)) return;
    sim::ScreenImage img = sim::render_screen(m_);
    window_->show(img, "q7pc: the PC's screen (" + std::to_string(img.width) + "x" + std::to_string(img.height) + ")");
    last_show_ = t;
}

bool Session::window_input(int timeout_ms) {
    if (!window_live()) return false;
    bool given = false;
    sim::Mouse* ms = m_.mouse();
    for (const Window::Event& e : window_->events(timeout_ms)) {
        switch (e.kind) {
        case Window::Event::QUIT:
            quit_from_terminal("closing the window");
        case Window::Event::KEY_DOWN:
            if (e.ctrl && e.scan == sim::key::BACKSLASH) quit_from_terminal();
            if (e.scan) {
                m_.press(e.scan);
                given = true;
            }
            break;
        case Window::Event::KEY_UP:
            if (e.scan) m_.release(e.scan);
            break;
        case Window::Event::MOUSE_MOVE:
            if (ms) mouse_.move(*ms, static_cast<int16_t>(e.x), static_cast<int16_t>(e.y));
            break;
        case Window::Event::BUTTON_DOWN:
        case Window::Event::BUTTON_UP:
            if (!ms) break;
            mouse_.move(*ms, static_cast<int16_t>(e.x), static_cast<int16_t>(e.y));
            if (e.kind == Window::Event::BUTTON_DOWN) {
                mouse_.press(*ms, e.button);
                given = true;
            } else {
                mouse_.release(*ms, e.button);
            }
            break;
        }
    }
    if (given) gave_input_ = true;
    return given;
}

bool Session::input_left() {
    return !pending_.empty() || mouse_.busy() || m_.keyboard().queued() > 0;
}

void Session::waiting_screen() {
    if (!gave_input_ || input_left()) return;
    gave_input_ = false;
    if (window_live() || !graphics_screen()) return;
    std::string path, error;
    if (files_.waiting(m_, path, error))
        note("q7pc: the screen waiting for input is " + path);
    else if (!error.empty())
        note("q7pc: " + error);
}

void Session::snapshot(const std::string& name) {
    std::string path, error;
    if (files_.snapshot(m_, name, path, error))
        note("q7pc: screen written to " + path);
    else
        note("q7pc: {SHOT " + name + "}: " + error);
}

bool Session::shot_line(const std::string& line) {
    // Blanks between the escapes do not count.
    std::string l;
    int depth = 0;
    for (char c : line) {
        if (c == '{') ++depth;
        if (c == '}' && depth > 0) --depth;
        if (depth == 0 && (c == ' ' || c == '\t')) continue;
        l += c;
    }
    if (l.empty() || l[0] != '{') return false;
    std::string head = l.substr(0, 5);
    for (char& c : head) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<InputItem> items;
    std::string error;
    if (!decode_piped_line(l, items, error)) {
        if (head != "{SHOT") return false;
        note("q7pc: " + error);
        return true;
    }
    if (items.empty()) return false;
    for (const InputItem& it : items)
        if (it.kind != InputItem::SHOT) return false;
    for (const InputItem& it : items) snapshot(it.name);
    return true;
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
    if (terminal_gone_ && !window_live()) return;
    if (!raw_.active()) {
        sink_.finish();
        raw_.enter();
    }
    // With the window shown its keys and clicks count too: the terminal is
    // looked at a little at a time.
    int timeout = wait ? (window_live() ? 10 : -1) : poll_timeout();
    if (wait && !window_live() && !terminal_gone_) {
        // About to wait for a key: a graphics screen is written first.
        struct pollfd p = {0, POLLIN, 0};
        if (::poll(&p, 1, 0) == 0) waiting_screen();
    }
    std::vector<sim::KeyStroke> keys;
    bool from_window = false;
    do {
        if (program_screen()) show_screen(wait);
        show_graphics(false);
        ring_bells();
        if (window_input(0)) {
            from_window = true;
            break;
        }
        if (terminal_gone_) {
            from_window = window_input(10);
            continue;
        }
        bool eof = false;
        for (const TermKey& k : raw_.read_keys(timeout, eof)) {
            if (k.bytes == QUIT_BYTE) quit_from_terminal();
            if (k.key.scan) keys.push_back(k.key);
        }
        if (eof) terminal_gone_ = true;
    } while (wait && keys.empty() && !from_window && (!terminal_gone_ || window_live()));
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
        if (window_live() ? !stdin_ready(wait) : !wait && !line_waiting()) return;
        if (!window_live() && !line_waiting()) waiting_screen();
        if (!read_line(line)) {
            piped_eof_ = true;
            return;
        }
        type_line(line, false);
        if (m_.keyboard().queued() > 0) return;
    }
}

// The next line of piped input that gives keys (or mouse and snapshot
// items, for a program that shows its own screen); a line with a bad
// {NAME} or a character that no key types is reported and skipped.  With
// the window shown a line is read only when one is there.
void Session::keys_from_pipe(bool wait) {
    std::string line;
    while (!piped_eof_ && pending_.empty()) {
        if (window_live() && !stdin_ready(wait)) return;
        if (!window_live() && !line_waiting()) waiting_screen();
        if (!read_line(line)) {
            piped_eof_ = true;
            return;
        }
        if (own_screen()) {
            std::vector<InputItem> items;
            std::string error;
            if (!decode_piped_line(line, items, error)) {
                note("q7pc: " + error + " in the keys \"" + line + "\"");
                continue;
            }
            pending_.insert(pending_.end(), items.begin(), items.end());
            continue;
        }
        type_line(line, false);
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
            if (shot_line(line)) continue;
            if (machine_command(m_, line)) {
                renderer_.invalidate();
                continue;
            }
            // The command line on the simulated screen, as COMMAND.COM
            // echoes it, and the blank line before the next prompt.
            before_ = Screen::of(m_);
            written_.clear();
            drawn_ = false;
            gave_input_ = true;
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

int run_session(sim::Machine& m, InputPolicy policy, const ScreenOptions& screens) {
    Session session(m, policy, screens);
    return session.run();
}

}  // namespace q7pc
