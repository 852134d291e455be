// q7pc's command line editor on a terminal: libedit's line editing
// (emacs keys, the arrows, Home, End, Del) with a history of the lines
// entered (Up and Down), and F3 as DOS has it: the rest of the last
// command line, from the column the line has reached on, is added at the
// end of the line; Esc cancels the line as DOS's does.  The editor reads its bytes through a function the session
// gives (so every key first passes the PC's keyboard).  Defined in
// tools/q7pc/prompt.cpp.
#pragma once

#include <functional>
#include <string>

namespace q7pc {

class LineEditor {
public:
    // `next` gives the next byte typed: true with it, false at the end of
    // the input.
    explicit LineEditor(std::function<bool(char&)> next);
    ~LineEditor();
    LineEditor(const LineEditor&) = delete;
    LineEditor& operator=(const LineEditor&) = delete;

    // One line after `prompt`, without its line end; false at the end of
    // the input (Ctrl-D on an empty line, the terminal gone).
    bool read(const std::string& prompt, std::string& line);

    // A byte sequence that, given to the editor as typed, makes it draw
    // the prompt and the line again where the cursor is (after something
    // else drew over them).
    static const char REDRAW[];
    // The byte sequence the session gives the editor for the Esc key alone
    // (libedit would take a lone ESC as the prefix of the next key): DOS's
    // Esc, which cancels the line typed - "\" at its end, and a fresh line
    // under it, starting in the prompt's column after it.
    static const char ESCAPE[];

    // What F3 adds to a line of `length` characters after `last` was
    // entered: the characters of `last` from column `length` on (nothing
    // when the line is already as long).
    static std::string f3_copy(const std::string& last, size_t length);

    struct Impl;  // libedit's state (prompt.cpp)

private:
    Impl* impl_;
};

}  // namespace q7pc
