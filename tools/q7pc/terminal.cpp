// q7pc on a terminal: the PC keys of terminal sequences and of {NAME}
// escapes, the ANSI renderer of a text screen, and raw mode on and off.
#include "tools/q7pc/terminal.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "sim/cp437.h"
#include "sim/keyboard.h"

namespace q7pc {

std::string key_bytes(const sim::KeyStroke& k) {
    uint8_t flags = 0;
    if (k.mods & sim::MOD_SHIFT) flags |= 0x02;
    if (k.mods & sim::MOD_CTRL) flags |= 0x04;
    if (k.mods & sim::MOD_ALT) flags |= 0x08;
    uint16_t w = sim::Keyboard::translate(k.scan, flags);
    if (w == 0) return "";
    uint8_t ch = static_cast<uint8_t>(w), scan = static_cast<uint8_t>(w >> 8);
    if (ch == 0x00 || ch == 0xE0) return std::string(1, '\0') + static_cast<char>(scan);
    return std::string(1, static_cast<char>(ch));
}

namespace {

std::string ext(uint8_t scan, uint8_t mods = 0) { return key_bytes(sim::KeyStroke{scan, mods}); }

// The key of "ESC [ n ~" (VT220 style).
uint8_t tilde_key(int n) {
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
    if (m < 2) return 0;
    int b = m - 1;
    uint8_t mods = 0;
    if (b & 1) mods |= sim::MOD_SHIFT;
    if (b & 2) mods |= sim::MOD_ALT;
    if (b & 4) mods |= sim::MOD_CTRL;
    return mods;
}

}  // namespace

std::string decode_terminal_keys(std::string& in, bool complete) {
    std::string out;
    size_t i = 0;
    while (i < in.size()) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (c != 0x1B) {
            if (c == 0x7F || c == 0x08) out += '\b';
            else if (c == '\n' || c == '\r') out += '\r';
            else out += static_cast<char>(c);
            ++i;
            continue;
        }
        if (i + 1 >= in.size()) {
            if (!complete) break;
            out += '\x1B';
            ++i;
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
                    i = in.size();
                    continue;
                }
                char f = in[j + 1];
                if (f >= 'A' && f <= 'E') out += ext(static_cast<uint8_t>(sim::key::F1 + (f - 'A')));
                i = j + 2;
                continue;
            }
            while (j < in.size() && (std::isdigit(static_cast<unsigned char>(in[j])) || in[j] == ';')) ++j;
            if (j >= in.size()) {
                if (!complete) break;
                i = in.size();
                continue;
            }
            std::string params = in.substr(i + 2, j - i - 2);
            char final = in[j];
            int p1 = 0, p2 = 0;
            size_t semi = params.find(';');
            if (!params.empty()) p1 = std::atoi(params.c_str());
            if (semi != std::string::npos) p2 = std::atoi(params.c_str() + semi + 1);
            uint8_t scan = final == '~' ? tilde_key(p1) : letter_key(final);
            if (scan) out += ext(scan, csi_mods(p2));
            i = j + 1;
            continue;
        }
        // ESC and a key: Alt with it.
        unsigned char a = static_cast<unsigned char>(n);
        sim::KeyStroke k;
        if (sim::Keyboard::stroke_for_char(static_cast<uint8_t>(std::tolower(a)), k) && std::isalnum(a)) {
            k.mods = sim::MOD_ALT;
            out += key_bytes(k);
        } else if (a == 0x1B) {
            out += '\x1B';
            i += 1;
            continue;
        }
        i += 2;
    }
    in.erase(0, i);
    return out;
}

bool decode_brace_keys(const std::string& line, std::string& out, std::string& error) {
    std::string bytes;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c != '{') {
            bytes += c;
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '{') {
            bytes += '{';
            ++i;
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
            size_t at;
            while ((at = upper.find(mod)) != std::string::npos) upper[at + std::strlen(mod) - 1] = '+';
        }
        if (upper == "BS") upper = "BACKSPACE";
        sim::KeyStroke k;
        std::string b;
        if (!sim::Keyboard::parse(upper, k) || (b = key_bytes(k)).empty()) {
            error = "no key is called {" + name + "}";
            return false;
        }
        bytes += b;
        i = end;
    }
    out += bytes;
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
    s.cursor_visible = !(shape & 0x2000) && p.row >= 0 && p.row < s.rows && p.col >= 0 && p.col < s.cols;
    return s;
}

namespace {
// The PC's colour numbers (blue = 1, red = 4) as ANSI's (red = 1, blue = 4).
int ansi_colour(int pc) { return (pc & 1) << 2 | (pc & 2) | (pc & 4) >> 2; }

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

std::string Renderer::render(const Screen& s) {
    std::string out;
    bool full = !valid_ || last_.rows != s.rows || last_.cols != s.cols;
    if (full) out += "\x1b[0m\x1b[2J";
    int attr = -1;
    for (int r = 0; r < s.rows; ++r) {
        int at = -1;  // column the terminal's cursor is at on this row, -1 unknown
        for (int c = 0; c < s.cols; ++c) {
            const Cell& cell = s.cells[static_cast<size_t>(r * s.cols + c)];
            if (!full && cell == last_.cells[static_cast<size_t>(r * s.cols + c)]) continue;
            if (at != c) out += "\x1b[" + std::to_string(r + 1) + ";" + std::to_string(c + 1) + "H";
            if (cell.attr != attr) {
                out += sgr(cell.attr);
                attr = cell.attr;
            }
            sim::append_utf8(out, sim::cp437_to_unicode(cell.ch == 0 ? ' ' : cell.ch, true));
            at = c + 1;
        }
    }
    if (!out.empty() || full) out += "\x1b[0m";
    bool moved = full || !out.empty() || s.cursor_row != last_.cursor_row || s.cursor_col != last_.cursor_col;
    if (s.cursor_visible && moved)
        out += "\x1b[" + std::to_string(s.cursor_row + 1) + ";" + std::to_string(s.cursor_col + 1) + "H";
    if (full || s.cursor_visible != last_.cursor_visible) out += s.cursor_visible ? "\x1b[?25h" : "\x1b[?25l";
    last_ = s;
    valid_ = true;
    return out;
}

// --- Raw mode ------------------------------------------------------------------------

namespace {
struct termios saved_mode;
int saved_fd = -1;
bool saved_active = false;

void restore_mode() {
    if (!saved_active) return;
    tcsetattr(saved_fd, TCSAFLUSH, &saved_mode);
    const char reset[] = "\x1b[0m\x1b[?25h\r\n";
    ssize_t ignored = write(1, reset, sizeof reset - 1);
    (void)ignored;
    saved_active = false;
}

void on_signal(int sig) {
    restore_mode();
    signal(sig, SIG_DFL);
    raise(sig);
}
}  // namespace

RawTerminal::RawTerminal(int fd) : fd_(fd) {}

RawTerminal::~RawTerminal() { leave(); }

void RawTerminal::enter() {
    if (active_) return;
    if (tcgetattr(fd_, &saved_mode) != 0) return;
    saved_fd = fd_;
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        std::atexit(restore_mode);
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(sig, on_signal);
    }
    struct termios raw = saved_mode;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    if (tcsetattr(fd_, TCSAFLUSH, &raw) != 0) return;
    saved_active = true;
    active_ = true;
}

void RawTerminal::leave() {
    if (!active_) return;
    restore_mode();
    active_ = false;
}

std::string RawTerminal::read_keys(int timeout_ms) {
    std::string out;
    for (;;) {
        struct pollfd p = {fd_, POLLIN, 0};
        int wait = pending_.empty() ? timeout_ms : 30;  // the rest of an escape sequence comes at once
        int got = ::poll(&p, 1, wait);
        if (got > 0) {
            char buf[64];
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n <= 0) return out;
            pending_.append(buf, static_cast<size_t>(n));
            out += decode_terminal_keys(pending_, false);
            if (!out.empty() && pending_.empty()) return out;
            continue;
        }
        out += decode_terminal_keys(pending_, true);
        return out;
    }
}

}  // namespace q7pc
