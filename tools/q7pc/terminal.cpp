// q7pc on a terminal: the PC keys of terminal sequences and of {NAME}
// escapes, the ANSI renderer of a text screen, and raw mode on and off.
#include "tools/q7pc/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "sim/bios/cp437.h"
#include "sim/hardware/keyboard.h"

namespace q7pc {

// Translates both ways between a terminal and the simulated PC. Incoming bytes pass from
// RawTerminal::read_keys to decode_terminal_keys, which takes whole keys off a buffer and leaves
// an unfinished escape sequence for the next read; text and {NAME} escapes become the same key
// strokes. Outgoing, Screen::of copies the PC's text screen and Renderer::render turns the
// difference from the last copy into ANSI sequences. The terminal's mode changes in two layers, a
// quiet session mode and raw mode, whose saved settings are globals so that exit and signal
// handlers can put them back.
std::string key_bytes(const sim::KeyStroke& k) {
    uint8_t flags = 0;
    if (k.mods & sim::MOD_SHIFT) flags |= 0x02;
    if (k.mods & sim::MOD_CTRL) flags |= 0x04;
    if (k.mods & sim::MOD_ALT) flags |= 0x08;
    uint16_t w = sim::Keyboard::translate(k.scan, flags);
    if (w == 0) return "";
    uint8_t ch = static_cast<uint8_t>(w), scan = static_cast<uint8_t>(w >> 8);
    // A key without a character goes out as a zero byte and its scan code, as DOS console reads
    // deliver it: the word 3B00h gives 00h 3Bh.
    if (ch == 0x00 || ch == 0xE0) return std::string(1, '\0') + static_cast<char>(scan);
    return std::string(1, static_cast<char>(ch));
}

namespace {

// The key of "ESC [ n ~" (VT220 style).
uint8_t tilde_key(int n) {
    // The numbering skips 16 and 22, so F6 is 17 and F11 is 23. An unknown number gives 0, which
    // the caller takes as no key.
    switch (n) {
    case 1: case 7: return sim::key::HOME;
    case 2: return sim::key::INS;
    case 3: return sim::key::DEL;
    case 4: case 8: return sim::key::END;
    case 5: return sim::key::PGUP;
    case 6: return sim::key::PGDN;
    case 11: return sim::key::F1;
    case 12: return sim::key::F1 + 1;
    case 13: return sim::key::F1 + 2;
    case 14: return sim::key::F1 + 3;
    case 15: return sim::key::F1 + 4;
    case 17: return sim::key::F1 + 5;
    case 18: return sim::key::F1 + 6;
    case 19: return sim::key::F1 + 7;
    case 20: return sim::key::F1 + 8;
    case 21: return sim::key::F10;
    case 23: return sim::key::F11;
    case 24: return sim::key::F12;
    default: return 0;
    }
}

// The key of a final letter after "ESC [" or "ESC O".
uint8_t letter_key(char c) {
    switch (c) {
    case 'A': return sim::key::UP;
    case 'B': return sim::key::DOWN;
    case 'C': return sim::key::RIGHT;
    case 'D': return sim::key::LEFT;
    case 'H': return sim::key::HOME;
    case 'F': return sim::key::END;
    case 'P': return sim::key::F1;
    case 'Q': return sim::key::F1 + 1;
    case 'R': return sim::key::F1 + 2;
    case 'S': return sim::key::F1 + 3;
    default: return 0;
    }
}

// Modifier number of "ESC [ 1 ; m X" (2 Shift, 3 Alt, 5 Ctrl, sums + 1).
uint8_t csi_mods(int m) {
    // A sequence without a modifier arrives here as 0. For 6, b is 5, which is Shift and Ctrl.
    if (m < 2) return 0;
    int b = m - 1;
    uint8_t mods = 0;
    if (b & 1) mods |= sim::MOD_SHIFT;
    if (b & 2) mods |= sim::MOD_ALT;
    if (b & 4) mods |= sim::MOD_CTRL;
    return mods;
}

// The PC key of one byte the terminal sends as it is.
sim::KeyStroke byte_key(unsigned char c) {
    sim::KeyStroke k;
    // Terminals differ in which of the two they send for Backspace, so Ctrl-H cannot be told apart
    // from it.
    if (c == 0x7F || c == 0x08) return sim::KeyStroke{sim::key::BACKSPACE, 0};
    if (c == '\n' || c == '\r') return sim::KeyStroke{sim::key::ENTER, 0};
    if (c == 0x1B) return sim::KeyStroke{sim::key::ESC, 0};
    if (c < 0x80 && sim::Keyboard::stroke_for_char(c, k)) return k;
    return sim::KeyStroke{};
}

}  // namespace

// Takes keys off the front of `in` and erases just the bytes used. With `complete` false, a
// sequence cut short stays in `in` for later bytes to join. With `complete` true nothing more is
// expected and all of `in` is used up, so an ESC at the end is the Esc key.
std::vector<TermKey> decode_terminal_keys(std::string& in, bool complete) {
    std::vector<TermKey> out;
    size_t i = 0;
    auto emit = [&](sim::KeyStroke k, size_t len) {
        out.push_back(TermKey{k, in.substr(i, len)});
        i += len;
    };
    while (i < in.size()) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (c != 0x1B) {
            sim::KeyStroke k = byte_key(c);
            size_t len = 1;
            if (k.scan == 0 && c >= 0xC0) {  // a UTF-8 character: its bytes together
                // The first byte tells the length: E2h wants 3 bytes. Such a character has no PC
                // key, but its bytes stay together in one TermKey.
                size_t want = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : 2;
                if (i + want > in.size() && !complete) break;
                len = std::min(want, in.size() - i);
            }
            emit(k, len);
            continue;
        }
        if (i + 1 >= in.size()) {
            if (!complete) break;
            emit(sim::KeyStroke{sim::key::ESC, 0}, 1);
            continue;
        }
        char n = in[i + 1];
        if (n == '[' || n == 'O') {
            // Parameters, then a final byte 40h..7Eh.
            size_t j = i + 2;
            // Linux console F1..F5: ESC [ [ A..E
            if (n == '[' && j < in.size() && in[j] == '[') {
                if (j + 1 >= in.size()) {
                    if (!complete) break;
                    emit(sim::KeyStroke{}, in.size() - i);
                    continue;
                }
                char f = in[j + 1];
                sim::KeyStroke k;
                if (f >= 'A' && f <= 'E') k.scan = static_cast<uint8_t>(sim::key::F1 + (f - 'A'));
                emit(k, j + 2 - i);
                continue;
            }
            while (j < in.size() && (std::isdigit(static_cast<unsigned char>(in[j])) || in[j] == ';')) ++j;
            if (j >= in.size()) {
                if (!complete) break;
                emit(sim::KeyStroke{}, in.size() - i);
                continue;
            }
            // ESC [ 1 ; 5 C gives p1 = 1, p2 = 5 and the final letter C, so Ctrl with RIGHT. ESC [
            // 3 ~ gives p1 = 3 and p2 = 0, so DEL alone.
            std::string params = in.substr(i + 2, j - i - 2);
            char final = in[j];
            int p1 = 0, p2 = 0;
            size_t semi = params.find(';');
            if (!params.empty()) p1 = std::atoi(params.c_str());
            if (semi != std::string::npos) p2 = std::atoi(params.c_str() + semi + 1);
            uint8_t scan = final == '~' ? tilde_key(p1) : letter_key(final);
            // A sequence with no known key still leaves whole, with an empty stroke, so that its
            // characters are not typed as text.
            emit(scan ? sim::KeyStroke{scan, csi_mods(p2)} : sim::KeyStroke{}, j + 1 - i);
            continue;
        }
        // ESC and a key: Alt with it.
        unsigned char a = static_cast<unsigned char>(n);
        sim::KeyStroke k;
        // Only the scan code of the lower-case letter is kept, so ESC A and ESC a both become Alt
        // with A, without Shift.
        if (a < 0x80 && std::isalnum(a) && sim::Keyboard::stroke_for_char(static_cast<uint8_t>(std::tolower(a)), k)) {
            emit(sim::KeyStroke{k.scan, sim::MOD_ALT}, 2);
        } else {
            emit(sim::KeyStroke{sim::key::ESC, 0}, 1);  // Esc, then the byte after it on its own
        }
    }
    in.erase(0, i);
    return out;
}

// The strokes are gathered apart and added to `out` only when every character has a key, so a
// failure leaves `out` as it was.
bool text_keys(const std::string& text, std::vector<sim::KeyStroke>& out, std::string& error) {
    std::vector<sim::KeyStroke> keys;
    for (unsigned char c : text) {
        sim::KeyStroke k;
        if (!sim::Keyboard::stroke_for_char(c, k)) {
            char buf[64];
            if (c >= 0x20 && c < 0x7F)
                std::snprintf(buf, sizeof buf, "no key of the US keyboard types '%c'", c);
            else
                std::snprintf(buf, sizeof buf, "no key of the US keyboard types byte %02Xh", c);
            error = buf;
            return false;
        }
        keys.push_back(k);
    }
    out.insert(out.end(), keys.begin(), keys.end());
    return true;
}

bool decode_brace_keys(const std::string& line, std::vector<sim::KeyStroke>& out, std::string& error) {
    std::vector<sim::KeyStroke> keys;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        // A doubled brace is one literal brace, and the second is skipped here. {{A} therefore
        // types an opening brace, A and a closing brace, which needs no escape.
        if (c != '{' || (i + 1 < line.size() && line[i + 1] == '{')) {
            if (c == '{') ++i;
            if (!text_keys(std::string(1, c), keys, error)) return false;
            continue;
        }
        size_t end = line.find('}', i + 1);
        if (end == std::string::npos) {
            error = "'{' without '}' (a literal brace is {{)";
            return false;
        }
        std::string name = line.substr(i + 1, end - i - 1);
        std::string upper;
        for (char ch : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        // CTRL-D, ALT-P: the keyboard's names write CTRL+D, ALT+P.
        for (const char* mod : {"CTRL-", "ALT-", "SHIFT-"}) {
            // The index is that of the hyphen; replacing it also ends the match, so the search
            // stops. CTRL-ALT-DEL becomes CTRL+ALT+DEL.
            size_t at;
            while ((at = upper.find(mod)) != std::string::npos) upper[at + std::strlen(mod) - 1] = '+';
        }
        if (upper == "BS") upper = "BACKSPACE";
        sim::KeyStroke k;
        // A name that parses but whose combination gives no bytes is refused too, since a program
        // would read nothing from it.
        if (!sim::Keyboard::parse(upper, k) || key_bytes(k).empty()) {
            error = "no key is called {" + name + "}";
            return false;
        }
        keys.push_back(k);
        i = end;
    }
    out.insert(out.end(), keys.begin(), keys.end());
    return true;
}

bool terminal_size(int fd, int& rows, int& cols) {
    struct winsize w;
    // A terminal that does not know its size may report zeros. That counts as a failure, and
    // `rows` and `cols` stay unchanged.
    if (ioctl(fd, TIOCGWINSZ, &w) != 0 || w.ws_row == 0 || w.ws_col == 0) return false;
    rows = w.ws_row;
    cols = w.ws_col;
    return true;
}

// --- The screen ---------------------------------------------------------------------

Screen Screen::of(const sim::Machine& m) {
    Screen s;
    s.rows = m.screen_rows();
    s.cols = m.screen_cols();
    s.cells.resize(static_cast<size_t>(s.rows * s.cols));
    for (int r = 0; r < s.rows; ++r)
        for (int c = 0; c < s.cols; ++c) {
            sim::TextCell t = m.cell(r, c);
            s.cells[static_cast<size_t>(r * s.cols + c)] = Cell{t.ch, t.attr};
        }
    sim::CursorPos p = m.cursor();
    s.cursor_row = p.row;
    s.cursor_col = p.col;
    uint16_t shape = m.cursor_shape();
    // A cursor off the screen counts as hidden as well, so the renderer never sends the terminal's
    // cursor to a cell that does not exist.
    s.cursor_visible = !(shape & 0x2000) && p.row >= 0 && p.row < s.rows && p.col >= 0 && p.col < s.cols;
    return s;
}

// Plays console bytes on this copy of the screen, moving its cursor and scrolling as needed. Only
// the character of a cell is written; its attribute stays.
void Screen::teletype(const std::string& bytes) {
    if (rows <= 0 || cols <= 0) return;
    int row = std::min(std::max(cursor_row, 0), rows), col = std::min(std::max(cursor_col, 0), cols - 1);
    auto at = [&](int r, int c) -> Cell& { return cells[static_cast<size_t>(r * cols + c)]; };
    auto put = [&](uint8_t c) {
        switch (c) {
        case 0x07:
            return;
        case 0x08:
            if (col > 0) --col;
            break;
        case 0x0A:
            ++row;
            break;
        case 0x0D:
            col = 0;
            break;
        default:
            if (row < rows) at(row, col).ch = c;
            if (++col >= cols) {
                col = 0;
                ++row;
            }
            break;
        }
        if (row >= rows) {
            // The row has run past the bottom. The blank row that comes in takes the attribute of
            // the old bottom row at the cursor's column, which must be read before the erase
            // shifts the cells.
            uint8_t a = at(std::min(row - 1, rows - 1), std::min(col, cols - 1)).attr;
            cells.erase(cells.begin(), cells.begin() + cols);
            cells.insert(cells.end(), static_cast<size_t>(cols), Cell{' ', a});
            row = rows - 1;
        }
    };
    for (unsigned char c : bytes) {
        if (c == '\t') {
            // From column 3 five blanks lead to column 8. The count runs apart from `col` because
            // put wraps `col` to 0 at the row's end: from column 76 of 80, four blanks go out and
            // the tab ends there.
            int n = col;
            do put(' ');
            while (++n % 8 && n < cols);
            continue;
        }
        put(c);
    }
    cursor_row = row;
    cursor_col = col;
}

namespace {
// The PC's colour numbers (blue = 1, red = 4) as ANSI's (red = 1, blue = 4).
int ansi_colour(int pc) { return (pc & 1) << 2 | (pc & 2) | (pc & 4) >> 2; }

// Attribute 1Eh has foreground 14 and background 1, which gives ESC [0;93;44m: bright yellow on
// blue. Bit 7 is dropped, so it does not change the background.
std::string sgr(uint8_t attr) {
    int fg = attr & 0x0F, bg = (attr >> 4) & 0x07;
    std::string s = "\x1b[0;";
    s += std::to_string(fg & 8 ? 90 + ansi_colour(fg & 7) : 30 + ansi_colour(fg));
    s += ';';
    s += std::to_string(40 + ansi_colour(bg));
    s += 'm';
    return s;
}
}  // namespace

// Answers for the screen rendered last, counting terminal rows from 1, with 0 for a row out of
// view. The view's height must be worked out as in render.
int Renderer::terminal_row(int row) const {
    int view = view_rows_ > 0 && view_rows_ < last_.rows ? view_rows_ : last_.rows;
    if (row < top_ || row >= top_ + view) return 0;
    return row - top_ + 1;
}

std::string Renderer::render(const Screen& s) {
    std::string out;
    // The rows in view: all of them, or as many as the terminal has.
    int view = view_rows_ > 0 && view_rows_ < s.rows ? view_rows_ : s.rows;
    // The view moves only as far as the cursor needs. With 25 rows on a terminal of 24, a cursor
    // on row 24 gives top 1 and one on row 0 gives top 0; a hidden cursor shows the bottom rows.
    int top = std::min(top_, s.rows - view);
    if (view < s.rows) {
        bool shown = s.cursor_visible;
        if (!shown) top = s.rows - view;
        else if (s.cursor_row < top) top = s.cursor_row;
        else if (s.cursor_row >= top + view) top = s.cursor_row - view + 1;
    } else {
        top = 0;
    }
    // Once the view has moved, a terminal row holds another PC row than before, so comparing cells
    // with last_ would miss changes and all of them are drawn.
    bool full = !valid_ || last_.rows != s.rows || last_.cols != s.cols || top != top_;
    if (full && clear_) out += "\x1b[0m\x1b[2J";
    clear_ = false;
    top_ = top;
    int attr = -1;
    for (int r = top; r < top + view; ++r) {
        int at = -1;  // column the terminal's cursor is at on this row, -1 unknown
        for (int c = 0; c < s.cols; ++c) {
            const Cell& cell = s.cells[static_cast<size_t>(r * s.cols + c)];
            if (!full && cell == last_.cells[static_cast<size_t>(r * s.cols + c)]) continue;
            // A cell right after the last one written needs no move. Changes in columns 5 and 6
            // cost one move, and since each row starts unknown, nothing depends on how the
            // terminal wraps.
            if (at != c) out += "\x1b[" + std::to_string(r - top + 1) + ";" + std::to_string(c + 1) + "H";
            if (cell.attr != attr) {
                out += sgr(cell.attr);
                attr = cell.attr;
            }
            sim::append_utf8(out, sim::cp437_to_unicode(cell.ch == 0 ? ' ' : cell.ch, true));
            at = c + 1;
        }
    }
    // The default colours are put back so that text written by others is not tinted. This is why
    // `attr` starts unknown on every call.
    if (!out.empty() || full) out += "\x1b[0m";
    bool in_view = s.cursor_row >= top && s.cursor_row < top + view;
    bool visible = s.cursor_visible && in_view;
    bool moved = full || !out.empty() || s.cursor_row != last_.cursor_row || s.cursor_col != last_.cursor_col;
    if (visible && moved)
        out += "\x1b[" + std::to_string(s.cursor_row - top + 1) + ";" + std::to_string(s.cursor_col + 1) + "H";
    if (full || visible != last_.cursor_visible) out += visible ? "\x1b[?25h" : "\x1b[?25l";
    last_ = s;
    // What is remembered is the cursor as the terminal has it: one out of view counts as hidden,
    // so it is switched on again when it comes back into view.
    last_.cursor_visible = visible;
    valid_ = true;
    return out;
}

// --- Raw mode ------------------------------------------------------------------------

namespace {
// There is room for one saved mode, so only one RawTerminal may be active at a time.
struct termios saved_mode;
int saved_fd = -1;
bool saved_active = false;

// Reached from leave, from exit and from a signal; the flag makes a second call do nothing.
// Colours and cursor are reset too, as a program may end in the middle of a drawn screen.
void restore_mode() {
    if (!saved_active) return;
    tcsetattr(saved_fd, TCSADRAIN, &saved_mode);
    const char reset[] = "\x1b[0m\x1b[?25h";
    ssize_t ignored = write(1, reset, sizeof reset - 1);
    (void)ignored;
    saved_active = false;
}

struct termios session_mode;
int session_fd = -1;
bool session_active = false;

void restore_session_mode() {
    if (!session_active) return;
    tcsetattr(session_fd, TCSADRAIN, &session_mode);
    session_active = false;
}

// Raw mode is undone first: when it was entered over the quiet mode, its saved settings are the
// quiet ones, and the session's must go on last. The signal is then raised again with its default
// action, so the process still ends by it.
void on_signal(int sig) {
    restore_mode();
    restore_session_mode();
    signal(sig, SIG_DFL);
    raise(sig);
}

void hook_signals() {
    static bool hooked = false;
    if (hooked) return;
    hooked = true;
    for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, on_signal);
}
}  // namespace

void keep_terminal_keys_quiet(int fd) {
    struct termios t;
    if (session_active) {
        // Again after the line editor, which puts back the mode it found
        // when it was made: the signal keys would be on while the line runs.
        if (tcgetattr(session_fd, &t) == 0 && (t.c_lflag & (ECHO | ISIG)) != 0) {
            t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ISIG);
            tcsetattr(session_fd, TCSADRAIN, &t);
        }
        return;
    }
    if (tcgetattr(fd, &t) != 0) return;
    // Saved only while no session mode is active, so the quiet mode is not mistaken for the one to
    // put back at the end.
    session_mode = t;
    session_fd = fd;
    static bool at_exit = false;
    if (!at_exit) {
        at_exit = true;
        std::atexit(restore_session_mode);
    }
    hook_signals();
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ISIG);
    if (tcsetattr(fd, TCSADRAIN, &t) == 0) session_active = true;
}

void restore_terminal_keys() { restore_session_mode(); }

RawTerminal::RawTerminal(int fd) : fd_(fd) {}

RawTerminal::~RawTerminal() { leave(); }

// Does nothing when already active, and leaves the terminal as it is when its mode cannot be read
// or set, for example when the descriptor is no terminal.
void RawTerminal::enter() {
    if (active_) return;
    if (tcgetattr(fd_, &saved_mode) != 0) return;
    saved_fd = fd_;
    static bool at_exit = false;
    if (!at_exit) {
        at_exit = true;
        std::atexit(restore_mode);
    }
    hook_signals();
    struct termios raw = saved_mode;
    // Without ICRNL Enter arrives as 0Dh, and without IXON Ctrl-S and Ctrl-Q arrive as keys. The
    // output flags are not touched, so newlines are still written as before.
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    // Without ISIG Ctrl-C comes in as a byte for the PC instead of ending q7pc.
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd_, TCSADRAIN, &raw) != 0) return;  // keys typed ahead stay
    saved_active = true;
    active_ = true;
}

void RawTerminal::leave() {
    if (!active_) return;
    restore_mode();
    active_ = false;
}

// Waits up to `timeout_ms` for the first bytes, then only briefly for the rest of a sequence, and
// returns the keys in the order typed. An empty result with `eof` false means that no key came in
// time.
std::vector<TermKey> RawTerminal::read_keys(int timeout_ms, bool& eof) {
    std::vector<TermKey> out;
    eof = false;
    for (;;) {
        struct pollfd p = {fd_, POLLIN, 0};
        int wait = pending_.empty() ? timeout_ms : 30;  // the rest of an escape sequence comes at once
        int got = ::poll(&p, 1, wait);
        // A signal such as a window resize starts the wait over with its full time.
        if (got < 0 && errno == EINTR) continue;
        if (got > 0) {
            char buf[256];
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            // A read error ends the input just as its real end does; bytes still pending are
            // decoded as they stand.
            if (n <= 0) {
                eof = true;
                std::vector<TermKey> rest = decode_terminal_keys(pending_, true);
                out.insert(out.end(), rest.begin(), rest.end());
                return out;
            }
            pending_.append(buf, static_cast<size_t>(n));
            std::vector<TermKey> keys = decode_terminal_keys(pending_, false);
            out.insert(out.end(), keys.begin(), keys.end());
            if (!out.empty() && pending_.empty()) return out;
            continue;
        }
        // Nothing more came in time, so what is pending is all there is: an ESC on its own becomes
        // the Esc key here.
        std::vector<TermKey> rest = decode_terminal_keys(pending_, true);
        out.insert(out.end(), rest.begin(), rest.end());
        return out;
    }
}

}  // namespace q7pc
