// The display's picture of the current mode (see sim/bios/screen.h).
#include "sim/bios/screen.h"

#include <algorithm>

#include "pc/bda.h"
#include "sim/bios/console_font.h"
#include "sim/bios/text_bios.h"
#include "sim/hardware/hardware.h"
#include "sim/hardware/mouse.h"
#include "sim/hardware/png.h"
#include "sim/hardware/q7.h"

namespace sim {

// render_graphics indexes this table by MOUSE_ARROW_HEIGHT and MOUSE_ARROW_WIDTH without looking
// for an end, so both constants have to change together with the rows.
const char* const MOUSE_ARROW[] = {
    "X..........",
    "XX.........",
    "XoX........",
    "XooX.......",
    "XoooX......",
    "XooooX.....",
    "XoooooX....",
    "XooooooX...",
    "XoooooooX..",
    "XooooooooX.",
    "XoooooXXXXX",
    "XooXooX....",
    "XoX.XooX...",
    "XX..XooX...",
    "X....XooX..",
    ".....XooX..",
    "......XooX.",
    ".......XX..",
};

namespace {

using Rgb = std::array<uint8_t, 3>;

// The 16 colours of a VGA's text modes after a mode set, six bits each.
constexpr uint8_t STANDARD_16[16][3] = {
    {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
    {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63}, {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63},
};

// Scales six bits to the full eight-bit range with truncating division: 21 gives 85, 42 gives 170
// and 63 gives 255. The mask drops the two upper bits, so the result always fits a byte.
uint8_t widen(uint8_t six) { return static_cast<uint8_t>((six & 0x3F) * 255 / 63); }

// The colour a pixel value (or a text attribute's colour number) shows as.
Rgb colour_of(Q7* q7, uint8_t value) {
    // Without an adapter there is no palette to go through, and only the low four bits of the
    // value count.
    if (!q7) {
        const uint8_t* c = STANDARD_16[value & 15];
        return {widen(c[0]), widen(c[1]), widen(c[2])};
    }
    // Through the attribute palette and the DAC, as the monitor shows it;
    // black while the attribute controller keeps the palette from the
    // display (a program loading it).
    if (!q7->display_enabled()) return {0, 0, 0};
    std::array<uint8_t, 3> c = q7->rgb_of(value);
    return {c[0], c[1], c[2]};
}

// Whether the mode is drawn from B800 as characters.
bool text_screen(Hardware& m) {
    // An attached adapter's own mode record decides; the mode byte in the BIOS data area is
    // consulted only when there is none.
    if (Q7* q7 = m.q7()) return q7->mode().model == MemoryModel::TEXT;
    return textbios::text_mode(m);
}

void put(ScreenImage& img, uint32_t x, uint32_t y, const Rgb& c) {
    // Clipping here lets the mouse arrow hang over the right and bottom edges without writing
    // outside rgb.
    if (x >= img.width || y >= img.height) return;
    size_t o = (static_cast<size_t>(y) * img.width + x) * 3;
    img.rgb[o] = c[0];
    img.rgb[o + 1] = c[1];
    img.rgb[o + 2] = c[2];
}

enum : int { CELL_WIDTH = 9, CELL_HEIGHT = ConsoleFont::HEIGHT };

void draw_cell(ScreenImage& img, Q7* q7, int row, int col, TextCell cell) {
    const uint8_t* glyph = ConsoleFont::standard().glyph(cell.ch);
    // The low four bits are the foreground and the high four the background: attribute 1Eh gives
    // colour 14 on colour 1.
    Rgb fg = colour_of(q7, cell.attr & 0x0F), bg = colour_of(q7, cell.attr >> 4);
    bool line_graphics = cell.ch >= 0xC0 && cell.ch <= 0xDF;
    uint32_t x0 = static_cast<uint32_t>(col * CELL_WIDTH), y0 = static_cast<uint32_t>(row * CELL_HEIGHT);
    for (int y = 0; y < CELL_HEIGHT; ++y) {
        uint8_t bits = glyph[y];
        for (int x = 0; x < CELL_WIDTH; ++x) {
            // Bit 7 is column 0. Column 8 has no bit of its own: a row byte of 01h lights columns
            // 7 and 8 for character C4h, but only column 7 for 41h.
            bool on = x < 8 ? (bits & (0x80 >> x)) != 0 : line_graphics && (bits & 1);
            put(img, x0 + static_cast<uint32_t>(x), y0 + static_cast<uint32_t>(y), on ? fg : bg);
        }
    }
}

ScreenImage render_text(Hardware& m, bool mouse_cursor) {
    Q7* q7 = m.q7();
    // The size follows the rows and columns of the BIOS data area, not the width and height in the
    // adapter's mode record.
    int rows = m.screen_rows(), cols = m.screen_cols();
    ScreenImage img;
    img.width = static_cast<uint32_t>(cols * CELL_WIDTH);
    img.height = static_cast<uint32_t>(rows * CELL_HEIGHT);
    img.rgb.assign(static_cast<size_t>(img.width) * img.height * 3, 0);
    // The mouse's cell: the driver's virtual screen is 640 x 200 in every
    // text mode.
    int mouse_row = -1, mouse_col = -1;
    Mouse* mouse = m.mouse();
    if (mouse_cursor && mouse && mouse->cursor_shown() && cols > 0) {
        // The virtual width is shared out among the columns: x = 100 is column 12 with 80 columns
        // (8 units each) and column 6 with 40 (16 units each). Clamping keeps the marked cell on
        // the screen.
        mouse_col = std::clamp(mouse->x() / std::max(1, 640 / cols), 0, cols - 1);
        mouse_row = std::clamp(mouse->y() / 8, 0, rows - 1);
    }
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            TextCell cell = m.cell(r, c);
            // Swaps colours only in this local copy of the cell: 07h becomes 70h. Bits 3 and 7,
            // the two brightness bits, stay as they are.
            if (r == mouse_row && c == mouse_col) cell.attr ^= 0x77;
            draw_cell(img, q7, r, c, cell);
        }
    return img;
}

ScreenImage render_graphics(Hardware& m, bool mouse_cursor) {
    Q7* q7 = m.q7();
    const VideoMode& md = q7->mode();
    std::vector<uint8_t> pixels = q7->picture();
    Rgb palette[256];
    // The 256 possible colours are worked out once, so the loop over the pixels is a plain table
    // lookup.
    for (int i = 0; i < 256; ++i) palette[i] = colour_of(q7, static_cast<uint8_t>(i));
    ScreenImage img;
    img.width = md.width;
    img.height = md.height;
    // rgb is sized from the pixel count while put() clips against width and height, so picture()
    // has to return width * height values for the arrow to stay inside the buffer.
    img.rgb.resize(pixels.size() * 3);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const Rgb& c = palette[pixels[i]];
        img.rgb[i * 3] = c[0];
        img.rgb[i * 3 + 1] = c[1];
        img.rgb[i * 3 + 2] = c[2];
    }
    Mouse* mouse = m.mouse();
    if (mouse_cursor && mouse && mouse->cursor_shown()) {
        for (int y = 0; y < MOUSE_ARROW_HEIGHT; ++y)
            for (int x = 0; x < MOUSE_ARROW_WIDTH; ++x) {
                char p = MOUSE_ARROW[y][x];
                if (p == '.') continue;
                int px = mouse->x() + x, py = mouse->y() + y;
                // Parts left of or above the picture are dropped while the coordinates are still
                // signed.
                if (px < 0 || py < 0) continue;
                Rgb c = p == 'X' ? Rgb{0, 0, 0} : Rgb{255, 255, 255};
                put(img, static_cast<uint32_t>(px), static_cast<uint32_t>(py), c);
            }
    }
    return img;
}

bool graphics_shown(Hardware& m) {
    Q7* q7 = m.q7();
    if (!q7) return false;
    MemoryModel model = q7->mode().model;
    return model == MemoryModel::PLANAR || model == MemoryModel::PACKED8;
}

}  // namespace

// Also true in the graphics modes that render_screen() faults in; screen_shown() tells those
// apart.
bool graphics_mode(Hardware& m) { return !text_screen(m); }

bool screen_shown(Hardware& m) { return text_screen(m) || graphics_shown(m); }

ScreenImage render_screen(Hardware& m, bool mouse_cursor) {
    if (text_screen(m)) return render_text(m, mouse_cursor);
    // This check has to come before render_graphics(), which uses the adapter pointer without
    // testing it.
    if (!graphics_shown(m)) {
        // Read from the BIOS data area because there may be no adapter to ask.
        uint8_t mode = m.memory()[pc::BDA_LINEAR + pc::BDA_VIDEO_MODE];
        fault("the screen of mode %02Xh cannot be shown (%s)", mode,
              m.q7() ? "a CGA graphics mode" : "no display adapter holds its pixels");
    }
    return render_graphics(m, mouse_cursor);
}

bool write_screen_png(Hardware& m, const std::string& path, std::string* error, bool mouse_cursor) {
    // A mode that cannot be shown raises its Fault here, before any file is written; the false
    // result and `error` come from the PNG writer alone.
    ScreenImage img = render_screen(m, mouse_cursor);
    return write_png_rgb(path, img.width, img.height, img.rgb, error);
}

}  // namespace sim
