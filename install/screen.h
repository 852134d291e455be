// The installer's screen and keyboard layer in 80x25 colour text mode: a
// current output window with a current colour, blanking, cursor placement
// and shape, counted writes that wrap inside the window, attribute writes
// straight into the colour text buffer (selection bar, drop shadows), the
// status line, an Esc poll and the one-line field editor.
//
// Keys are read through DOS function 08h, named as in pc/keys.h: a
// character, or 0 and then the scan code of an extended key.
//
// Screen coordinates are absolute and 0-based (columns 0..79, rows 0..24)
// unless a call says window-relative.  The BIOS video services are reached
// through int 10h; the text buffer at B800:0000 holds one cell per screen
// position, cell (column, row) at byte (row * 80 + column) * 2, the
// character first and the attribute second.
//
// Defined in screen.cpp.
#pragma once

#include <stdint.h>

namespace install {

// The current window and colour, process-wide.  Every drawing sequence
// starts with SetWindow and SetAttribute.
struct TextWindow {
    uint8_t page;       // BIOS display page of every cursor and write call (0)
    uint8_t left, top;  // inclusive
    uint8_t right, bottom;
    uint8_t attribute;  // background in the high nibble, foreground in the low
};
extern TextWindow text_window;

// Colours of the installer's screens.
enum : uint8_t {
    ATTR_PLAIN = 0x07,    // light grey on black: plain screen, shell, shadows
    ATTR_MAIN = 0x1E,     // yellow on blue: main screen frame, title, key line
    ATTR_MENU = 0x2F,     // white on green: menu box and entries
    ATTR_BAR = 0x5F,      // white on magenta: menu selection bar
    ATTR_INFO = 0x4E,     // yellow on red: information box
    ATTR_STATUS = 0x30,   // black on cyan: status line
    ATTR_DIALOG = 0x6F,   // white on brown: dialog, message and help boxes
    ATTR_FIELD = 0x70,    // black on light grey: edit field
};

// The status line: columns 1..78 of row 21, inside the main screen frame.
enum : uint8_t { STATUS_LEFT = 1, STATUS_ROW = 21, STATUS_RIGHT = 78 };
// Room of the status prompt's buffer, terminator included.
enum : uint16_t { MESSAGE_SIZE = 128 };

// Back to the power-on window: the whole screen in light grey on black.
void ResetTextWindow();

void SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void SetAttribute(uint8_t attribute);
// Blanks the window in the current colour.
void ClearWindow();
// Blanks the whole screen in the current colour, whatever the window.
void ClearScreen();
void GotoWindowXY(uint8_t column, uint8_t row);
// Writes `count` characters of `text` from window position (column, row),
// every byte a glyph (no control characters), wrapping at the window's
// right edge; on the bottom row the position goes back to the left edge of
// that same row.  The cursor stays on the last character written.
void WriteWindowText(uint8_t column, uint8_t row, const char* text, int16_t count);
void CursorNormal();  // scan lines 12..13
void CursorHidden();
void SetVideoMode(uint8_t mode);
// Sets the attribute of `count` cells from (column, row) on; the characters
// stay.
void FillAttribute(uint8_t column, uint8_t row, uint8_t count, uint8_t attribute);
// Greys the cells below and to the right of a box.
void DrawShadow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom);
void Beep();

// Shows `text` on the status line and returns at once.
void ShowStatus(const char* text);
void ClearStatus();
// Shows "<message>. Press any key to continue." (or only "Press any key to
// continue." for a null message), beeps and waits for one key.  The prompt
// stays on the line.  A message too long for the buffer is cut at its end;
// the prompt is always whole.
void StatusPrompt(const char* message);
// Status texts that name paths: `format` holds up to two "%s", each
// replaced by a path, and nothing else is interpreted.  When the text would
// not fit on the status line (with ". Press any key to continue." after it
// for the prompt), the paths are shortened in their middle with "..." -
// keeping the drive and the file name as far as they go ("A:\U...\VMSEL.EX_")
// - so that the text starts and ends on the line; the rest of the wording
// stays as it is.
void ShowStatusPaths(const char* format, const char* a, const char* b = nullptr);
void StatusPromptPaths(const char* format, const char* a, const char* b = nullptr);
// The text itself into `out` (`size` bytes with the terminator): at most
// `room` characters as far as shortening the paths can bring it there.
void FormatPaths(char* out, uint16_t size, uint16_t room, const char* format, const char* a,
                 const char* b = nullptr);
// True when a key is waiting and it is Esc; any other waiting key is read
// and lost.  Never blocks.
bool EscPressed();
// Edits the zero-ended text in `buffer` in a field of `width` cells at
// (column, row): at most width - 1 characters, typing overwrites until Ins
// switches to inserting.  Returns 1 for Enter and 0 for Esc; either way the
// buffer keeps what was edited.  The field must lie on one screen row.
int16_t EditLine(uint8_t column, uint8_t row, char* buffer, int16_t width, uint8_t attribute);

}  // namespace install
