// q7pc's presentation on standard output (see tools/q7pc/terminal_view.h):
// the console's text, the bells, and the PC's text screen on a terminal.
#include "tools/q7pc/terminal_view.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>

#include "sim/bios/cp437.h"
#include "sim/bios/text_bios.h"

namespace q7pc {

TerminalView::TerminalView(sim::Machine& m, bool draws_screens)
    : m_(m), draws_screens_(draws_screens), bells_(isatty(1) != 0), bells_rung_(m.beeps()) {}

// --- Text ------------------------------------------------------------------------------

void TerminalView::console(const char* p, size_t n, bool program_screen_shown) {
    written_.append(p, n);
    if (program_screen_shown) {
        // The program's own screen shows it.
        show_screen(false);
        return;
    }
    text(p, n);
    renderer_.invalidate();
    ring_bells();
}

void TerminalView::write(const std::string& s) { text(s.data(), s.size()); }

// Console bytes as UTF-8 text with LF line ends; a CR that is not followed
// by LF is kept, so "\r" progress lines work.  BEL is left out when the
// bells are rung by ring_bells().
void TerminalView::text(const char* p, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == 0x07 && bells_) continue;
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

void TerminalView::say(const std::string& s) {
    std::fwrite(s.data(), 1, s.size(), stdout);
    std::fflush(stdout);
}

void TerminalView::finish() {
    if (pending_cr_) std::fputc('\r', stdout);
    pending_cr_ = false;
    std::fflush(stdout);
}

void TerminalView::note(const std::string& message) {
    finish();
    std::fprintf(stderr, "%s\n", message.c_str());
}

void TerminalView::ring_bells() {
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

// --- The PC's screen ---------------------------------------------------------------

void TerminalView::view_size() {
    int rows = 0, cols = 0;
    if (!terminal_size(1, rows, cols)) rows = 0;
    if (rows != view_rows_) {
        view_rows_ = rows;
        renderer_.set_view_rows(rows);
        renderer_.invalidate();
    }
}

void TerminalView::show_screen(bool now) {
    if (!sim::textbios::text_mode(m_)) return;
    std::chrono::steady_clock::time_point t = std::chrono::steady_clock::now();
    if (!now && drawn_ && t - last_draw_ < std::chrono::milliseconds(30)) return;
    view_size();
    say(renderer_.render(Screen::of(m_)));
    drawn_ = true;
    last_draw_ = t;
}

// --- Commands and the prompt -----------------------------------------------------------

void TerminalView::greet() {
    if (!draws_screens_) return;
    int rows = 0, cols = 0;
    if (terminal_size(1, rows, cols) && (rows < 25 || cols < 80))
        say("q7pc: this terminal has " + std::to_string(rows) + " rows of " + std::to_string(cols) +
            " columns, the PC's screen 25 of 80: a full-screen\nprogram shows the rows around its cursor "
            "(or the bottom ones); 25 rows show it whole.\n");
}

void TerminalView::command_begins() {
    before_ = Screen::of(m_);
    written_.clear();
    drawn_ = false;
}

void TerminalView::echo(const std::string& s) {
    written_ += s;
    m_.screen_write(s);
}

void TerminalView::end_command() {
    if (!draws_screens_) return;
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
    finish();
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

void TerminalView::prompt_begins() {
    finish();
    at_prompt_ = Screen::of(m_);
    drawn_over_ = false;
}

bool TerminalView::after_prompt_keys() {
    ring_bells();
    if (!sim::textbios::text_mode(m_)) return false;
    Screen now = Screen::of(m_);
    if (!now.same_cells(at_prompt_)) {
        if (!drawn_over_) renderer_.invalidate();
        drawn_over_ = true;
        view_size();
        say(renderer_.render(now));
        return false;
    }
    if (!drawn_over_) return false;
    drawn_over_ = false;
    std::string out = renderer_.render(now);
    int row = renderer_.terminal_row(std::min(at_prompt_.cursor_row, now.rows - 1));
    out += "\x1b[" + std::to_string(row > 0 ? row : 1) + ";1H\x1b[?25h";
    say(out);
    return true;
}

}  // namespace q7pc
