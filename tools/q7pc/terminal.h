// q7pc on a terminal: a text-mode program's 80x25 screen drawn with ANSI
// sequences, and the terminal's keys (or {NAME} escapes in piped input)
// turned into the PC keys the program reads.  Defined in
// tools/q7pc/terminal.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/hardware/keyboard.h"
#include "sim/machine.h"

namespace q7pc {

// The bytes DOS console input gives for one PC key: its character, or 00h
// and the scan code for a key whose character is 00h or E0h (cursor and
// function keys, Alt with a letter).  Empty when the BIOS stores nothing
// for it.
std::string key_bytes(const sim::KeyStroke& k);

// A key as the terminal sent it: the PC key (scan code 0 when no key of
// the PC's keyboard gives it) and the bytes it came as.
struct TermKey {
    sim::KeyStroke key;
    std::string bytes;
};

// Bytes from a terminal (xterm and Linux console sequences) as PC keys.
// Decodes from the front of `in` and erases what it used.  An ESC with
// nothing after it is the Esc key only when `complete` (no more bytes are
// on their way); otherwise it stays in `in` for the next call.  ESC and a
// letter or digit is Alt with it; DEL (7Fh) and 08h are Backspace, LF and
// CR Enter, other control characters Ctrl with their letter.  Sequences
// and bytes naming no PC key (a UTF-8 character, an unknown sequence) come
// with scan code 0.
std::vector<TermKey> decode_terminal_keys(std::string& in, bool complete);

// A line of piped input as PC keys: characters as they are, {NAME} a key
// by name ({UP} {DOWN} {LEFT} {RIGHT} {F1}..{F12} {ESC} {ENTER} {TAB} {BS}
// {HOME} {END} {INS} {DEL} {PGUP} {PGDN} {SPACE}, {CTRL-D} {ALT-P} and any
// name sim::Keyboard::parse() takes, with - or + after CTRL/ALT/SHIFT),
// "{{" a literal "{".  False with `error` set for an unknown name, a "{"
// without "}" or a character no key of the US keyboard types; nothing is
// added to `out` then.
bool decode_brace_keys(const std::string& line, std::vector<sim::KeyStroke>& out, std::string& error);

// The keys that type `text` on the US keyboard (capitals with Shift, "\r"
// Enter).  False with `error` set when a character has no key; nothing is
// added to `out` then.
bool text_keys(const std::string& text, std::vector<sim::KeyStroke>& out, std::string& error);

// Rows and columns of the terminal on `fd`; false when it is none.
bool terminal_size(int fd, int& rows, int& cols);

// One cell as the renderer last drew it.
struct Cell {
    uint8_t ch = 0;
    uint8_t attr = 0;
    bool operator==(const Cell& o) const { return ch == o.ch && attr == o.attr; }
};

// Snapshot of an 80x25 text screen with its cursor.
struct Screen {
    int rows = 25, cols = 80;
    std::vector<Cell> cells;  // rows * cols
    int cursor_row = 0, cursor_col = 0;
    bool cursor_visible = true;
    static Screen of(const sim::Machine& m);
    bool same_cells(const Screen& o) const { return rows == o.rows && cols == o.cols && cells == o.cells; }
    // Console output drawn as DOS's console device draws it on a text
    // screen (the BIOS's teletype: CR, LF, BS, BEL, a tab on to the next
    // multiple of eight columns, characters keeping the cell's attribute,
    // the screen scrolled up below the last row), for telling whether a
    // screen holds only what was written to the console.
    void teletype(const std::string& bytes);
};

// ANSI output that turns the terminal from the last drawn screen into the
// next one: only cells that changed are written (a run of neighbours with
// one cursor move), colours as SGR codes (30-37/90-97 foreground, 40-47
// background; bit 7 is the bright background of a VGA without blink and
// is drawn as its colour without brightness), then the cursor placed and
// shown or hidden (start line bit 5 set or a row off the screen hides it).
// A terminal with fewer rows than the screen shows as many rows as it has:
// those around the cursor, or the bottom ones while the cursor is hidden
// (where full-screen programs keep their status line); the view moves
// only when the cursor leaves it.
class Renderer {
public:
    // Everything is redrawn at the next render (after the terminal was
    // used for something else); `clear` clears the terminal first.
    void invalidate(bool clear = true) {
        valid_ = false;
        clear_ = clear_ || clear;
    }
    // The terminal's rows (0: as many as the screen has).
    void set_view_rows(int rows) { view_rows_ = rows; }
    std::string render(const Screen& s);
    // The terminal row (1-based) where screen row `row` is shown; 0 when
    // it is not in view.
    int terminal_row(int row) const;

private:
    Screen last_;
    bool valid_ = false;
    bool clear_ = true;
    int view_rows_ = 0;
    int top_ = 0;  // first screen row in view
};

// For a session at a terminal: the terminal's own echo and signal keys off
// from now until restore_terminal_keys(), exit or SIGINT/SIGTERM/SIGHUP;
// called again after each line the editor reads, which puts back the mode it
// found.  Between the line editor's reads and the programs' raw mode the
// terminal is in line mode for a moment: keys typed ahead then would be
// echoed by the terminal itself ("^[OR" for F3) before the editor or the PC
// shows them, and a Ctrl-C would be a SIGINT ending q7pc and the session
// instead of a key for the PC (a batch file's question, a program's break).
void keep_terminal_keys_quiet(int fd);
void restore_terminal_keys();

// The terminal in raw mode while a program shows its screen; line mode
// back at leave(), at exit and on SIGINT/SIGTERM/SIGHUP.
class RawTerminal {
public:
    explicit RawTerminal(int fd);
    ~RawTerminal();
    bool active() const { return active_; }
    void enter();
    void leave();
    // Waits up to `timeout_ms` (-1 for ever) and returns what was typed
    // (works in raw mode and in any other non-canonical mode, such as a
    // line editor's).  `eof` is set when the terminal is gone.
    std::vector<TermKey> read_keys(int timeout_ms, bool& eof);

private:
    int fd_;
    bool active_ = false;
    std::string pending_;
};

}  // namespace q7pc
