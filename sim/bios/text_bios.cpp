// The video BIOS's text services (see sim/bios/text_bios.h) and the screen API
// of Hardware.
#include "sim/bios/text_bios.h"

#include <algorithm>

#include "pc/bda.h"
#include "pc/vga.h"
#include "sim/bios/cp437.h"
#include "sim/hardware/hardware.h"
#include "sim/hardware/q7.h"

namespace sim {

namespace {

// A segment times 16 is its linear address, so B800h becomes B8000h. The buffer ends just before
// the video ROM's segment, and TEXT_END itself is outside it.
constexpr uint32_t TEXT_BASE = static_cast<uint32_t>(pc::COLOUR_TEXT_SEG) << 4;
constexpr uint32_t TEXT_END = static_cast<uint32_t>(pc::VIDEO_ROM_SEG) << 4;

// The video fields of the BIOS data area (pc/bda.h) as linear addresses.
enum : uint32_t {
    MODE_AT = pc::BDA_LINEAR + pc::BDA_VIDEO_MODE,
    COLS_AT = pc::BDA_LINEAR + pc::BDA_COLUMNS,
    PAGE_SIZE_AT = pc::BDA_LINEAR + pc::BDA_PAGE_SIZE,
    PAGE_START_AT = pc::BDA_LINEAR + pc::BDA_PAGE_START,
    CURSOR_AT = pc::BDA_LINEAR + pc::BDA_CURSOR,
    SHAPE_AT = pc::BDA_LINEAR + pc::BDA_CURSOR_SHAPE,
    PAGE_AT = pc::BDA_LINEAR + pc::BDA_ACTIVE_PAGE,
    ROWS_AT = pc::BDA_LINEAR + pc::BDA_ROWS,
};

// Words are put together low byte first, as the PC stores them, whatever the host's byte order or
// alignment.
uint16_t get16(const uint8_t* mem, uint32_t a) { return static_cast<uint16_t>(mem[a] | mem[a + 1] << 8); }
void put16(uint8_t* mem, uint32_t a, uint16_t v) {
    mem[a] = v & 0xFF;
    mem[a + 1] = v >> 8;
}

// The geometry the BIOS data area gives, with sane values for a damaged one.
struct Geometry {
    int cols, rows;
    uint32_t page_size;
};
// Programs can overwrite these fields, so each is checked on every call. The row count is stored
// less one: 24 means 25 rows, and a stored 0 falls back to 25. A column count of 0 or above 255
// becomes 80, which also keeps later divisions by cols valid and lets the count fit AH.
Geometry geometry(const uint8_t* mem) {
    Geometry g;
    g.cols = get16(mem, COLS_AT);
    g.rows = mem[ROWS_AT] + 1;
    if (g.cols < 1 || g.cols > 255) g.cols = 80;
    if (g.rows < 2) g.rows = 25;
    g.page_size = get16(mem, PAGE_SIZE_AT);
    if (g.page_size == 0) g.page_size = 0x1000;
    return g;
}

// One call's view of the screen: geometry and mode are read once in the constructor, while cells
// and cursors go straight to memory. It must not be kept across a mode set, or g_, text_ and
// glyphs_ would be stale; teletype() and service() each build a new one.
class Text {
public:
    explicit Text(Hardware& m)
        : m_(m), mem_(m.memory()), g_(geometry(mem_)), text_(textbios::text_mode(m)),
          glyphs_(text_ ? nullptr : m.q7()) {}

    uint8_t active_page() const { return mem_[PAGE_AT] & 7; }
    // Each of the eight pages has a word with the row in the high byte: 0A05h is row 10, column 5.
    // Masking the page keeps the access inside those eight words.
    void cursor(uint8_t page, int& row, int& col) const {
        uint16_t v = get16(mem_, CURSOR_AT + 2u * (page & 7));
        row = v >> 8;
        col = v & 0xFF;
    }
    void set_cursor(uint8_t page, int row, int col) {
        put16(mem_, CURSOR_AT + 2u * (page & 7), static_cast<uint16_t>((row & 0xFF) << 8 | (col & 0xFF)));
    }
    // Address of a cell, 0 when it lies outside the text buffer.
    uint32_t cell(uint8_t page, int row, int col) const {
        // With 80 columns and a page size of 1000h, page 1, row 2, column 3 is B8000h + 1000h + (2
        // * 80 + 3) * 2 = B9146h. Zero can stand for "outside" because the buffer starts far above
        // it.
        uint32_t a = TEXT_BASE + (page & 7) * g_.page_size + (static_cast<uint32_t>(row) * g_.cols + col) * 2u;
        return a + 1 < TEXT_END ? a : 0;
    }
    // In a graphics mode of the adapter the character is drawn on page 0
    // in `colour`.
    void put(uint8_t page, int row, int col, uint8_t ch, int attr, uint8_t colour) {
        if (glyphs_) {
            if (page == 0) glyphs_->draw_glyph(row, col, ch, colour);
            return;
        }
        if (!text_) return;
        uint32_t a = cell(page, row, col);
        if (!a) return;
        mem_[a] = ch;
        // A negative attr leaves the attribute byte alone, so the new character takes the colours
        // already in the cell.
        if (attr >= 0) mem_[a + 1] = static_cast<uint8_t>(attr);
    }
    uint16_t get(uint8_t page, int row, int col) const {
        uint32_t a = cell(page, row, col);
        // In graphics modes the result is 0, which function 08h then returns in AX.
        return text_ && a ? get16(mem_, a) : 0;
    }
    // Scroll the window up (n > 0) or down (n < 0) by |n| lines; 0 blanks it.
    void scroll(uint8_t page, int n, uint8_t attr, int top, int left, int bottom, int right) {
        // The window is cut to the screen before its height is taken, so the scroll distance is
        // measured against the rows really there. A window left empty by this is ignored.
        bottom = std::min(bottom, g_.rows - 1);
        right = std::min(right, g_.cols - 1);
        if (!text_ || top > bottom || left > right) return;
        int height = bottom - top + 1;
        // Scrolling by the whole height or more leaves nothing to copy and becomes a blanking: in
        // a window of 5 rows, 7, -7 and 0 all end up as 5.
        if (n == 0 || n >= height || -n >= height) n = height;
        auto copy_row = [&](int to, int from) {
            for (int c = left; c <= right; ++c) {
                uint32_t d = cell(page, to, c), s = cell(page, from, c);
                if (d && s) put16(mem_, d, get16(mem_, s));
            }
        };
        auto blank_row = [&](int r) {
            for (int c = left; c <= right; ++c) put(page, r, c, ' ', attr, 0);
        };
        if (n == height) {
            for (int r = top; r <= bottom; ++r) blank_row(r);
        } else if (n > 0) {
            // Copies from the top down so that each source row is read before it is overwritten.
            // With rows 0 to 24 and n = 2, rows 0 to 22 take rows 2 to 24, then 23 and 24 are
            // blanked.
            for (int r = top; r <= bottom - n; ++r) copy_row(r, r + n);
            for (int r = bottom - n + 1; r <= bottom; ++r) blank_row(r);
        } else {
            int k = -n;
            // Downwards the order is reversed, bottom row first, for the same reason: with k = 1
            // row 24 takes row 23 before row 23 takes row 22.
            for (int r = bottom; r >= top + k; --r) copy_row(r, r - k);
            for (int r = top; r < top + k; ++r) blank_row(r);
        }
    }
    // The control characters of teletype output, and any other character
    // written with `attr` (-1: keep the cell's), in a graphics mode drawn in
    // `colour`.
    void tty(uint8_t page, uint8_t c, int attr, uint8_t colour) {
        int row, col;
        cursor(page, row, col);
        switch (c) {
        case 0x07:
            // The bell leaves the cursor alone, so it returns without the scroll check and the
            // write-back below.
            m_.count_beep();
            return;
        case 0x08:
            // Only moves the cursor: the character stays, and at column 0 it does not go back to
            // the row above.
            if (col > 0) --col;
            break;
        case 0x0A:
            ++row;
            break;
        case 0x0D:
            col = 0;
            break;
        default:
            put(page, row, col, c, attr, colour);
            // Wrapping happens at once: a character in column 79 of 80 leaves the cursor at column
            // 0 of the next row, and on the last row this already scrolls.
            if (++col >= g_.cols) {
                col = 0;
                ++row;
            }
            break;
        }
        // This has to come before the text case: it brings the row back into range, so the block
        // below is skipped when the adapter draws the characters. Without an adapter a graphics
        // mode falls through to that block, where scroll() does nothing and only the cursor is
        // held on the last row.
        if (row >= g_.rows && glyphs_) {
            // The whole screen up one character row, the new one colour 0.
            if (page == 0) glyphs_->scroll_glyph_rows(0, g_.rows - 1, 1);
            row = g_.rows - 1;
        }
        if (row >= g_.rows) {
            int last = g_.rows - 1;
            // Read before scrolling moves the cell. After a line feed on the last row it is the
            // cell the cursor was on; after a wrap it is that row's column 0. The limits keep a
            // cursor set off the screen from picking a cell outside it.
            uint8_t a = static_cast<uint8_t>(get(page, std::min(row - 1, last), std::min(col, g_.cols - 1)) >> 8);
            scroll(page, 1, a, 0, 0, last, g_.cols - 1);
            row = last;
        }
        set_cursor(page, row, col);
    }

    // Members are initialised in this order, and the constructor relies on it: g_ is read through
    // mem_, and glyphs_ depends on text_.
    Hardware& m_;
    uint8_t* mem_;
    Geometry g_;
    bool text_;
    Q7* glyphs_;  // the adapter, in a graphics mode
};

void plain_vga(Hardware& m, pc::Regs& r) {
    uint8_t* mem = m.memory();
    if (r.ah == 0x00) {
        // The standard modes; their pixels are not modelled here.
        const VideoMode* mode = find_video_mode(r.al & 0x7F, false);
        // A number the table lacks changes nothing, neither memory nor the mode-set count.
        if (mode)
            textbios::mode_set(m, mode->bios_number, mode->cols, mode->rows, mode->model == MemoryModel::TEXT,
                               r.al & 0x80);
        return;
    }
    if (r.ah == 0x0F) {
        r.al = mem[MODE_AT];
        r.ah = static_cast<uint8_t>(geometry(mem).cols);
        r.bh = mem[PAGE_AT];
        return;
    }
    // The result is ignored: a function the text services lack returns to the program with its
    // registers unchanged.
    textbios::service(m, r);
}

}  // namespace

namespace textbios {

bool text_mode(const Hardware& m) {
    // Bit 7 is masked off, so a stored 83h still counts as mode 03h.
    uint8_t mode = m.memory()[MODE_AT] & 0x7F;
    return mode <= 0x03 || mode == 0x07;
}

void mode_set(Hardware& m, uint8_t mode, uint8_t cols, uint8_t rows, bool text, bool keep) {
    m.count_mode_set();
    uint8_t* mem = m.memory();
    mem[MODE_AT] = mode;
    put16(mem, COLS_AT, cols);
    mem[ROWS_AT] = static_cast<uint8_t>(rows - 1);
    // Rounds the page up to a multiple of 2 KB: 80 x 25 needs 4000 bytes and gets 4096, 40 x 25
    // needs 2000 and gets 2048.
    uint32_t size = (static_cast<uint32_t>(cols) * rows * 2 + 0x7FF) & ~0x7FFu;
    put16(mem, PAGE_SIZE_AT, static_cast<uint16_t>(size));
    put16(mem, PAGE_START_AT, 0);
    // Sixteen bytes are the cursor words of all eight pages.
    for (uint32_t a = CURSOR_AT; a < CURSOR_AT + 16; ++a) mem[a] = 0;
    mem[PAGE_AT] = 0;
    if (text) put16(mem, SHAPE_AT, 0x0607);
    // Blanks the whole buffer up to TEXT_END, not just page 0, so no page shows old text when it
    // is selected later.
    if (text && !keep)
        for (uint32_t a = TEXT_BASE; a < TEXT_END; a += 2) {
            mem[a] = ' ';
            mem[a + 1] = 0x07;
        }
}

void install(Hardware& m) {
    mode_set(m, 0x03, 80, 25, true, false);
    // The handler holds a reference to m, so it must not be called after m is gone.
    m.set_service(0x10, [&m](pc::Regs& r) { plain_vga(m, r); });
}

void teletype(Hardware& m, uint8_t c) {
    Text t(m);
    t.tty(t.active_page(), c, -1, 0);
}

bool service(Hardware& m, pc::Regs& r) {
    Text t(m);
    uint8_t* mem = m.memory();
    switch (r.ah) {
    case 0x01:
        put16(mem, SHAPE_AT, r.cx);
        return true;
    case 0x02:
        t.set_cursor(r.bh, r.dh, r.dl);
        return true;
    case 0x03: {
        int row, col;
        t.cursor(r.bh, row, col);
        r.dh = static_cast<uint8_t>(row);
        r.dl = static_cast<uint8_t>(col);
        r.cx = get16(mem, SHAPE_AT);
        return true;
    }
    case 0x05:
        // A page number above 7 is ignored, though the function still counts as handled.
        if (r.al < 8) {
            mem[PAGE_AT] = r.al;
            put16(mem, PAGE_START_AT, static_cast<uint16_t>(r.al * t.g_.page_size));
        }
        return true;
    case 0x06:
    case 0x07:
        // AL is widened before it is negated, so function 07h passes 1 as -1. A count of 0 stays 0
        // in both directions and blanks the window.
        t.scroll(t.active_page(), r.ah == 0x06 ? r.al : -static_cast<int>(r.al), r.bh, r.ch, r.cl, r.dh, r.dl);
        return true;
    case 0x08: {
        int row, col;
        t.cursor(r.bh, row, col);
        r.ax = t.get(r.bh, row, col);
        return true;
    }
    case 0x09:
    case 0x0A: {
        int row, col;
        t.cursor(r.bh, row, col);
        // Cells are counted along the page so that a run crosses row ends: from row 2, column 78
        // of 80, first is 238, and five characters fill cells 238 to 242, the last at row 3,
        // column 2. The run stops at the end of the page and does not spill into the next one.
        uint32_t first = static_cast<uint32_t>(row) * t.g_.cols + col;
        uint32_t cells = t.g_.page_size / 2;
        for (uint32_t i = 0; i < r.cx && first + i < cells; ++i) {
            uint32_t at = first + i;
            t.put(r.bh, static_cast<int>(at / t.g_.cols), static_cast<int>(at % t.g_.cols), r.al,
                  r.ah == 0x09 ? r.bl : -1, r.bl);
        }
        return true;
    }
    case 0x0E:
        t.tty(t.active_page(), r.al, -1, r.bl);
        return true;
    case 0x12:
        if (r.bl == 0x10) {
            r.bh = 0x00;
            r.bl = 0x03;
            r.ch = 0x00;
            r.cl = 0x09;
        }
        return true;
    case 0x13: {
        int row0, col0;
        t.cursor(r.bh, row0, col0);
        // tty() writes at the page's stored cursor, so the cursor itself is moved to the start of
        // the string; the old position was saved above for the modes that put it back.
        t.set_cursor(r.bh, r.dh, r.dl);
        bool pairs = r.al & 2;
        for (uint16_t i = 0; i < r.cx; ++i) {
            // Offsets are cut to 16 bits, so a string running past FFFFh goes on at offset 0 of
            // the same segment.
            uint16_t off = static_cast<uint16_t>(r.bp + (pairs ? 2 * i : i));
            uint8_t c = m.read8(r.es, off);
            uint8_t a = pairs ? m.read8(r.es, static_cast<uint16_t>(off + 1)) : r.bl;
            bool control = c == 0x07 || c == 0x08 || c == 0x0A || c == 0x0D;
            t.tty(r.bh, c, control ? -1 : a, a);
        }
        if (!(r.al & 1)) t.set_cursor(r.bh, row0, col0);
        return true;
    }
    case 0x1A:
        if (r.al == 0x00) {
            r.al = 0x1A;
            r.bx = 0x0008;
        }
        return true;
    default:
        return false;
    }
}

}  // namespace textbios

// --- The screen API of Hardware ------------------------------------------------------

int Hardware::screen_cols() const { return geometry(mem_.data()).cols; }
int Hardware::screen_rows() const { return geometry(mem_.data()).rows; }

TextCell Hardware::cell(int row, int col) const {
    Geometry g = geometry(mem_.data());
    if (row < 0 || row >= g.rows || col < 0 || col >= g.cols)
        fault("cell(%d, %d) is off the %dx%d screen", row, col, g.cols, g.rows);
    uint32_t a = TEXT_BASE + (mem_[PAGE_AT] & 7) * g.page_size + (static_cast<uint32_t>(row) * g.cols + col) * 2u;
    // A position on the screen can still lie past the end of the buffer when the data area gives a
    // large geometry or page; it reads as an empty cell.
    if (a + 1 >= TEXT_END) return TextCell{0, 0};
    return TextCell{mem_[a], mem_[a + 1]};
}

std::string Hardware::screen_bytes(int row) const {
    std::string s;
    for (int c = 0; c < screen_cols(); ++c) s += static_cast<char>(cell(row, c).ch);
    return s;
}

std::string Hardware::screen_line(int row) const {
    std::string bytes = screen_bytes(row);
    // The length 2 is needed for the NUL to be part of the set; without it the string would end at
    // the space. Trailing blanks and NULs go, those inside the line stay, and a row of nothing
    // else becomes empty.
    size_t end = bytes.find_last_not_of(std::string(" \0", 2));
    bytes.resize(end == std::string::npos ? 0 : end + 1);
    std::string out;
    for (unsigned char c : bytes) append_utf8(out, cp437_to_unicode(c, true));
    return out;
}

std::vector<std::string> Hardware::screen_lines() const {
    std::vector<std::string> out;
    for (int r = 0; r < screen_rows(); ++r) out.push_back(screen_line(r));
    return out;
}

std::string Hardware::screen_text() const {
    std::string out;
    // Blank rows are kept as empty lines, so line numbers in the text match screen rows.
    for (const std::string& l : screen_lines()) out += l + "\n";
    return out;
}

std::vector<uint8_t> Hardware::screen_attributes(int row) const {
    std::vector<uint8_t> out;
    for (int c = 0; c < screen_cols(); ++c) out.push_back(cell(row, c).attr);
    return out;
}

CursorPos Hardware::cursor() const {
    uint16_t v = get16(mem_.data(), CURSOR_AT + 2u * (mem_[PAGE_AT] & 7));
    return CursorPos{v >> 8, v & 0xFF};
}

uint16_t Hardware::cursor_shape() const { return get16(mem_.data(), SHAPE_AT); }

void Hardware::screen_write(const std::string& bytes) {
    for (unsigned char c : bytes) screen_put(c);
}

// DOS's console device: a tab goes on to the next multiple of eight
// columns, everything else is the BIOS's teletype.
void Hardware::screen_put(uint8_t c) {
    // Checked here because teletype() itself would draw glyphs in an adapter's graphics mode.
    if (!textbios::text_mode(*this)) return;
    if (c == '\t') {
        // The column is counted here and not read back, because the cursor returns to 0 on
        // wrapping. From column 5 three spaces lead to 8, and from 8 eight lead to 16. The width
        // test ends a tab at the row's end when the width is not a multiple of eight.
        int col = cursor().col;
        do {
            textbios::teletype(*this, ' ');
        } while (++col % 8 && col < screen_cols());
        return;
    }
    textbios::teletype(*this, c);
}

}  // namespace sim
