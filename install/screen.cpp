#include "install/screen.h"

#include "pc/keys.h"
#include "pc/pc.h"
#include "pc/vga_io.h"
#include "rt/console.h"
#include "rt/string.h"
#include "rt/video.h"

namespace install {

TextWindow text_window;

namespace {

enum : uint16_t { TEXT_SEG = pc::COLOUR_TEXT_SEG, SCREEN_COLS = 80 };

const char PROMPT[] = "Press any key to continue.";
const char PROMPT_AFTER[] = ". Press any key to continue.";

// The cursor to an absolute position on the window's page.
void place_cursor(uint8_t column, uint8_t row) { rt::video_set_cursor(text_window.page, row, column); }

// One character with an attribute at the cursor, which stays.
void put_char(uint8_t c, uint8_t attribute) { rt::video_write_char(text_window.page, c, attribute, 1); }

uint16_t cell(uint8_t column, uint8_t row) { return (uint16_t)((row * SCREEN_COLS + column) * 2); }

// One key; an extended key comes back as its scan code with *extended set.
uint8_t read_key(bool* extended) {
    uint8_t c = rt::getch();
    *extended = c == pc::CHAR_EXTENDED;
    return *extended ? rt::getch() : c;
}

// The character bytes of the field's cells from `from` to `to` (columns,
// inclusive) move one cell left (shift < 0) or right (shift > 0).
void move_chars(uint8_t row, uint8_t from, uint8_t to, int8_t shift) {
    if (shift < 0) {
        for (uint16_t c = from; c <= to; c++)
            pc::poke8(TEXT_SEG, cell((uint8_t)(c - 1), row), pc::peek8(TEXT_SEG, cell((uint8_t)c, row)));
    } else {
        for (uint16_t c = to + 1; c-- > from;)
            pc::poke8(TEXT_SEG, cell((uint8_t)(c + 1), row), pc::peek8(TEXT_SEG, cell((uint8_t)c, row)));
    }
}

}  // namespace

void ResetTextWindow() {
    text_window.page = 0;
    text_window.left = 0;
    text_window.top = 0;
    text_window.right = 79;
    text_window.bottom = 24;
    text_window.attribute = ATTR_PLAIN;
}

void SetWindow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
    text_window.left = left;
    text_window.top = top;
    text_window.right = right;
    text_window.bottom = bottom;
}

void SetAttribute(uint8_t attribute) { text_window.attribute = attribute; }

void ClearWindow() {
    rt::video_blank_window(text_window.left, text_window.top, text_window.right, text_window.bottom,
                           text_window.attribute);
}

void ClearScreen() { rt::video_blank_window(0, 0, 79, 24, text_window.attribute); }

void GotoWindowXY(uint8_t column, uint8_t row) {
    place_cursor((uint8_t)(text_window.left + column), (uint8_t)(text_window.top + row));
}

void WriteWindowText(uint8_t column, uint8_t row, const char* text, int16_t count) {
    uint8_t x = (uint8_t)(text_window.left + column);
    uint8_t y = (uint8_t)(text_window.top + row);
    for (int16_t i = 0; i < count; i++) {
        place_cursor(x, y);
        if (x < text_window.right) {
            x++;
        } else {
            x = text_window.left;
            if (y < text_window.bottom) y++;
        }
        put_char((uint8_t)text[i], text_window.attribute);
    }
}

void CursorNormal() { rt::video_set_cursor_shape(0x0C0D); }
void CursorHidden() { rt::video_set_cursor_shape(0xFFFF); }

void SetVideoMode(uint8_t mode) { rt::video_set_mode(mode); }

void FillAttribute(uint8_t column, uint8_t row, uint8_t count, uint8_t attribute) {
    uint16_t at = (uint16_t)(cell(column, row) + 1);
    for (uint8_t i = 0; i < count; i++, at = (uint16_t)(at + 2)) pc::poke8(TEXT_SEG, at, attribute);
}

void DrawShadow(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom) {
    FillAttribute((uint8_t)(left + 1), (uint8_t)(bottom + 1), (uint8_t)(right - left + 2), ATTR_PLAIN);
    for (uint16_t row = (uint16_t)(top + 1); row <= bottom; row++)
        FillAttribute((uint8_t)(right + 1), (uint8_t)row, 2, ATTR_PLAIN);
}

void Beep() { rt::video_teletype(rt::TTY_BELL); }

void ShowStatus(const char* text) {
    ClearStatus();
    size_t n = rt::strlen(text);
    WriteWindowText(0, 0, text, (int16_t)(n > 0x7FFF ? 0x7FFF : n));
}

void ClearStatus() {
    SetWindow(STATUS_LEFT, STATUS_ROW, STATUS_RIGHT, STATUS_ROW);
    SetAttribute(ATTR_STATUS);
    ClearWindow();
}

void StatusPrompt(const char* message) {
    char line[MESSAGE_SIZE];
    if (message) {
        // The message gives way to the prompt when both do not fit.
        rt::strlcpy(line, message, sizeof line - (sizeof PROMPT_AFTER - 1));
        rt::strlcat(line, PROMPT_AFTER, sizeof line);
    } else {
        rt::strlcpy(line, PROMPT, sizeof line);
    }
    ShowStatus(line);
    Beep();
    bool extended;
    read_key(&extended);
}

namespace {

enum : uint16_t {
    STATUS_WIDTH = STATUS_RIGHT - STATUS_LEFT + 1,
    ELLIPSIS = 3,
    // The shortest path that still shows something on both sides of "...".
    SHORTEST_CUT = ELLIPSIS + 2,
};

// Appends `c` when there is room for it and the terminator.
void put(char* out, uint16_t size, uint16_t* n, char c) {
    if (*n + 1 < size) out[(*n)++] = c;
}

// Appends `path` shortened to at most `keep` characters: when it is longer,
// its head, "..." and its tail.  The tail is the last name with its
// backslash when that leaves two characters of head (a drive), otherwise
// the two sides share what is left.
void put_path(char* out, uint16_t size, uint16_t* n, const char* path, uint16_t keep) {
    size_t len = rt::strlen(path);
    if (len <= keep) {
        for (size_t i = 0; i < len; i++) put(out, size, n, path[i]);
        return;
    }
    if (keep < SHORTEST_CUT) keep = SHORTEST_CUT;
    const char* slash = rt::strrchr(path, '\\');
    size_t name = slash ? len - (size_t)(slash - path) : 0;
    size_t tail = name && name + ELLIPSIS + 2 <= keep ? name : (keep - ELLIPSIS) - (keep - ELLIPSIS) / 2;
    size_t head = keep - ELLIPSIS - tail;
    for (size_t i = 0; i < head; i++) put(out, size, n, path[i]);
    for (uint16_t i = 0; i < ELLIPSIS; i++) put(out, size, n, '.');
    for (size_t i = len - tail; i < len; i++) put(out, size, n, path[i]);
}

}  // namespace

void FormatPaths(char* out, uint16_t size, uint16_t room, const char* format, const char* a, const char* b) {
    const char* paths[2] = {a ? a : "", b ? b : ""};
    uint16_t count = 0;
    size_t fixed = 0;
    for (const char* p = format; *p; p++) {
        if (p[0] == '%' && p[1] == 's' && count < 2) {
            count++;
            p++;
        } else {
            fixed++;
        }
    }
    // What the paths may take together, and each one's share: a path that
    // fits in half of it stays whole and leaves the rest to the other.
    size_t la = count > 0 ? rt::strlen(paths[0]) : 0, lb = count > 1 ? rt::strlen(paths[1]) : 0;
    size_t left = room > fixed ? room - fixed : 0;
    size_t keep[2] = {la, lb};
    if (la + lb > left) {
        if (count == 1) {
            keep[0] = left;
        } else if (la <= left / 2) {
            keep[1] = left - la;
        } else if (lb <= left - left / 2) {
            keep[0] = left - lb;
        } else {
            keep[0] = left / 2;
            keep[1] = left - left / 2;
        }
    }
    uint16_t n = 0, used = 0;
    for (const char* p = format; *p; p++) {
        if (p[0] == '%' && p[1] == 's' && used < 2) {
            put_path(out, size, &n, paths[used], (uint16_t)(keep[used] > 0xFFFF ? 0xFFFF : keep[used]));
            used++;
            p++;
        } else {
            put(out, size, &n, *p);
        }
    }
    if (size > 0) out[n] = 0;
}

void ShowStatusPaths(const char* format, const char* a, const char* b) {
    char text[MESSAGE_SIZE];
    FormatPaths(text, sizeof text, STATUS_WIDTH, format, a, b);
    ShowStatus(text);
}

void StatusPromptPaths(const char* format, const char* a, const char* b) {
    char text[MESSAGE_SIZE];
    FormatPaths(text, sizeof text, (uint16_t)(STATUS_WIDTH - (sizeof PROMPT_AFTER - 1)), format, a, b);
    StatusPrompt(text);
}

bool EscPressed() {
    if (!rt::kbhit()) return false;
    bool extended;
    uint8_t k = read_key(&extended);
    return !extended && k == pc::CHAR_ESC;
}

int16_t EditLine(uint8_t column, uint8_t row, char* buffer, int16_t width, uint8_t attribute) {
    if (width < 1) width = 1;
    const int16_t max = (int16_t)(width - 1);
    CursorNormal();
    // A text longer than the field is cut to what it can hold.
    if (rt::strlen(buffer) > (size_t)max) buffer[max] = 0;
    int16_t length = (int16_t)rt::strlen(buffer);
    int16_t position = 0;
    bool insert = false;

    rt::video_blank_window(column, row, (uint8_t)(column + width - 1), row, attribute);
    rt::video_write_string(text_window.page, row, column, buffer, (uint16_t)length, attribute);

    auto cursor = [&] { place_cursor((uint8_t)(column + position), row); };
    // The character at `position` leaves the buffer and the screen.
    auto delete_here = [&] {
        rt::memmove(buffer + position, buffer + position + 1, (size_t)(length - position));
        move_chars(row, (uint8_t)(column + position + 1), (uint8_t)(column + length), -1);
        length--;
    };
    cursor();
    for (;;) {
        bool extended;
        uint8_t k = read_key(&extended);
        if (extended) {
            switch (k) {
            case pc::key::HOME: position = 0; cursor(); break;
            case pc::key::LEFT: if (position > 0) { position--; cursor(); } break;
            case pc::key::RIGHT: if (position < length) { position++; cursor(); } break;
            case pc::key::END: position = length; cursor(); break;
            case pc::key::INS: insert = !insert; break;
            case pc::key::DEL: if (position < length) delete_here(); break;
            default: break;
            }
            continue;
        }
        if (k == pc::CHAR_ENTER || k == pc::CHAR_ESC) {
            CursorHidden();
            return k == pc::CHAR_ENTER ? 1 : 0;
        }
        if (k == pc::CHAR_BACKSPACE) {
            if (position > 0) {
                position--;
                cursor();
                delete_here();
            }
            continue;
        }
        if (k < 32 || k > 126) continue;
        if (length == max && (insert || position == length)) {
            Beep();
            continue;
        }
        if (position == length) {
            length++;
            buffer[length] = 0;
        } else if (insert) {
            rt::memmove(buffer + position + 1, buffer + position, (size_t)(length - position + 1));
            move_chars(row, (uint8_t)(column + position), (uint8_t)(column + length), 1);
            length++;
        }
        buffer[position] = (char)k;
        put_char(k, attribute);
        position++;
        cursor();
    }
}

}  // namespace install
