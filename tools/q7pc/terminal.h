// q7pc on a terminal: a text-mode program's 80x25 screen drawn with ANSI
// sequences, and the terminal's keys (or {NAME} escapes in piped input)
// turned into the PC keys the program reads.  Defined in
// tools/q7pc/terminal.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/machine.h"

namespace q7pc {

// Console script bytes for one PC key: its character, or 00h and the scan
// code for a key whose character is 00h or E0h (cursor and function keys,
// Alt with a letter).  Empty when the BIOS stores nothing for it.
std::string key_bytes(const sim::KeyStroke& k);

// Bytes from a terminal (xterm and Linux console sequences) as console
// script bytes.  Decodes from the front of `in` and erases what it used.
// An ESC with nothing after it is the Esc key only when `complete` (no
// more bytes are on their way); otherwise it stays in `in` for the next
// call.  ESC and a letter or digit is Alt with it; DEL (7Fh) and 08h are
// Backspace, LF and CR Enter.  Sequences naming no PC key are dropped.
std::string decode_terminal_keys(std::string& in, bool complete);

// A line of piped input as console script bytes: characters as they are,
// {NAME} a key by name ({UP} {DOWN} {LEFT} {RIGHT} {F1}..{F12} {ESC}
// {ENTER} {TAB} {BS} {HOME} {END} {INS} {DEL} {PGUP} {PGDN} {SPACE},
// {CTRL-D} {ALT-P} and any name sim::Keyboard::parse() takes, with - or +
// after CTRL/ALT/SHIFT), "{{" a literal "{".  False with `error` set for an
// unknown name or a "{" without "}"; nothing is typed then.
bool decode_brace_keys(const std::string& line, std::string& out, std::string& error);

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
};

// ANSI output that turns the terminal from the last drawn screen into the
// next one: only cells that changed are written (a run of neighbours with
// one cursor move), colours as SGR codes (30-37/90-97 foreground, 40-47
// background; bit 7 is the bright background of a VGA without blink and
// is drawn as its colour without brightness), then the cursor placed and
// shown or hidden (start line bit 5 set or a row off the screen hides it).
class Renderer {
public:
    // Everything is redrawn at the next render (after the terminal was
    // used for line mode).
    void invalidate() { valid_ = false; }
    std::string render(const Screen& s);

private:
    Screen last_;
    bool valid_ = false;
};

// The terminal in raw mode while a program shows its screen; line mode
// back at leave(), at exit and on SIGINT/SIGTERM/SIGHUP.
class RawTerminal {
public:
    explicit RawTerminal(int fd);
    ~RawTerminal();
    bool active() const { return active_; }
    void enter();
    void leave();
    // Waits up to `timeout_ms` (-1 for ever) and returns what was typed.
    std::string read_keys(int timeout_ms);

private:
    int fd_;
    bool active_ = false;
    std::string pending_;
};

}  // namespace q7pc
