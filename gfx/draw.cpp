// Rectangles and lines in mode 12h display memory.
//
// A shape is a function that lists its bytes as runs: a row, a first byte
// column, a count of bytes, and the bit mask of their pixels (FFh for whole
// bytes).  Runs lie on the screen, and no byte is in two runs.  Drawing a
// shape lists it once to see which masks it needs, then once more per
// mask, FFh first (the bit mask already holds it), writing only the runs
// of that mask: so the bit mask is written once per mask that differs from
// FFh, plus once to put FFh back, and a shape that lies off the screen
// costs nothing at all.
#include "gfx/gfx.h"
#include "gfx/planes.h"
#include "pc/pc.h"
#include "pc/vga.h"

namespace gfx {

namespace {

enum : int32_t { LAST_X = SCREEN_WIDTH - 1, LAST_Y = SCREEN_HEIGHT - 1 };

class Runs {
public:
    // Lists the masks of the shape (no drawing).
    void start_listing() {
        listing_ = true;
        for (int i = 0; i < 32; i++) seen_[i] = 0;
    }
    // Draws the runs of one mask.
    void start_drawing(uint8_t mask) {
        listing_ = false;
        mask_ = mask;
    }
    bool seen(uint8_t mask) const { return seen_[mask >> 3] & (1 << (mask & 7)); }
    bool any() const {
        for (int i = 0; i < 32; i++)
            if (seen_[i]) return true;
        return false;
    }

    void run(int32_t row, int32_t column, int32_t count, uint8_t mask) {
        if (listing_) {
            seen_[mask >> 3] = (uint8_t)(seen_[mask >> 3] | 1 << (mask & 7));
            return;
        }
        if (mask != mask_) return;
        uint16_t at = (uint16_t)(row * ROW_BYTES + column);
        if (mask == 0xFF) {
            // Whole bytes: set/reset gives every pixel, the latches do not
            // matter, so the bytes are simply stored.
            pc::fill_far(pc::VGA_WINDOW_SEG, at, 0xFF, (uint16_t)count);
            return;
        }
        for (int32_t i = 0; i < count; i++) write_byte((uint16_t)(at + i));
    }

    // Pixels x1..x2 (x1 <= x2) of a row, clipped to the screen.
    void span(int32_t row, int32_t x1, int32_t x2) {
        if (row < 0 || row > LAST_Y || x2 < 0 || x1 > LAST_X) return;
        if (x1 < 0) x1 = 0;
        if (x2 > LAST_X) x2 = LAST_X;
        int32_t c1 = x1 >> 3, c2 = x2 >> 3;
        uint8_t left = (uint8_t)(0xFF >> (x1 & 7));
        uint8_t right = (uint8_t)(0xFF << (7 - (x2 & 7)));
        if (c1 == c2) {
            run(row, c1, 1, (uint8_t)(left & right));
            return;
        }
        int32_t first = left == 0xFF ? c1 : c1 + 1;
        int32_t last = right == 0xFF ? c2 : c2 - 1;
        if (left != 0xFF) run(row, c1, 1, left);
        if (first <= last) run(row, first, last - first + 1, 0xFF);
        if (right != 0xFF) run(row, c2, 1, right);
    }

    // One pixel, clipped.
    void pixel(int32_t x, int32_t y) {
        if (x < 0 || x > LAST_X || y < 0 || y > LAST_Y) return;
        run(y, x >> 3, 1, (uint8_t)(0x80 >> (x & 7)));
    }

private:
    bool listing_ = true;
    uint8_t mask_ = 0xFF;
    uint8_t seen_[32] = {};
};

// A shape: its corners or ends, normalised by the caller.
struct Shape {
    int32_t x1, y1, x2, y2;
};
using ListFn = void (*)(const Shape& s, Runs& out);

void draw_shape(ListFn list, const Shape& s) {
    Runs runs;
    runs.start_listing();
    list(s, runs);
    if (!runs.any()) return;
    begin_masked(pen.colour);
    if (runs.seen(0xFF)) {
        runs.start_drawing(0xFF);
        list(s, runs);
    }
    for (int mask = 1; mask < 0xFF; mask++) {
        if (!runs.seen((uint8_t)mask)) continue;
        set_bit_mask((uint8_t)mask);
        runs.start_drawing((uint8_t)mask);
        list(s, runs);
    }
    end_masked();
}

// x1 <= x2, y1 <= y2.
void list_fill(const Shape& s, Runs& out) {
    int32_t top = s.y1 < 0 ? 0 : s.y1;
    int32_t bottom = s.y2 > LAST_Y ? LAST_Y : s.y2;
    for (int32_t y = top; y <= bottom; y++) out.span(y, s.x1, s.x2);
}

// The edges: the top and bottom rows whole, the sides in the rows between;
// both sides in one byte are one run.
void list_outline(const Shape& s, Runs& out) {
    out.span(s.y1, s.x1, s.x2);
    if (s.y2 != s.y1) out.span(s.y2, s.x1, s.x2);
    int32_t top = s.y1 + 1 < 0 ? 0 : s.y1 + 1;
    int32_t bottom = s.y2 - 1 > LAST_Y ? LAST_Y : s.y2 - 1;
    bool left = s.x1 >= 0 && s.x1 <= LAST_X;
    bool right = s.x2 != s.x1 && s.x2 >= 0 && s.x2 <= LAST_X;
    uint8_t left_bit = left ? (uint8_t)(0x80 >> (s.x1 & 7)) : 0;
    uint8_t right_bit = right ? (uint8_t)(0x80 >> (s.x2 & 7)) : 0;
    bool one_byte = left && right && (s.x1 >> 3) == (s.x2 >> 3);
    for (int32_t y = top; y <= bottom; y++) {
        if (one_byte) {
            out.run(y, s.x1 >> 3, 1, (uint8_t)(left_bit | right_bit));
            continue;
        }
        if (left) out.run(y, s.x1 >> 3, 1, left_bit);
        if (right) out.run(y, s.x2 >> 3, 1, right_bit);
    }
}

// The line from (x1, y1), the end with the smaller major coordinate, to
// (x2, y2).  The minor offset at step i is round(i * d / D), halves away
// from (x1, y1): q and r are the quotient and remainder of i * d / D,
// kept by adding d at each step (i * d stays below 2^32: both are at most
// 65535).  Only the steps whose major coordinate is on the screen are
// taken; on a row, the pixels of consecutive steps make one span.
void list_line(const Shape& s, Runs& out) {
    int32_t dx = s.x2 - s.x1, dy = s.y2 - s.y1;
    bool x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    int32_t a0 = x_major ? s.x1 : s.y1, b0 = x_major ? s.y1 : s.x1;
    int32_t major = x_major ? dx : dy, minor = x_major ? dy : dx;
    int32_t step = minor < 0 ? -1 : 1;
    uint32_t D = (uint32_t)major, d = (uint32_t)(minor < 0 ? -minor : minor);
    int32_t limit = x_major ? LAST_X : LAST_Y;
    int32_t first = a0 < 0 ? -a0 : 0;
    int32_t last = a0 + major > limit ? limit - a0 : major;
    if (first > last) return;
    if (D == 0) {
        out.pixel(s.x1, s.y1);
        return;
    }
    uint32_t product = (uint32_t)first * d;
    uint32_t q = product / D, r = product % D;
    bool open = false;
    int32_t row = 0, from = 0, to = 0;
    for (int32_t i = first; i <= last; i++) {
        int32_t b = b0 + step * (int32_t)(q + (2 * r >= D ? 1 : 0));
        int32_t a = a0 + i;
        if (x_major) {
            if (open && b == row) {
                to = a;
            } else {
                if (open) out.span(row, from, to);
                open = true;
                row = b;
                from = to = a;
            }
        } else {
            out.pixel(b, a);
        }
        r += d;
        if (r >= D) {
            r -= D;
            q++;
        }
    }
    if (open) out.span(row, from, to);
}

}  // namespace

void rectangle(int16_t kind, int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    if (kind != OUTLINE && kind != FILL) return;
    Shape s;
    s.x1 = x1 < x2 ? x1 : x2;
    s.x2 = x1 < x2 ? x2 : x1;
    s.y1 = y1 < y2 ? y1 : y2;
    s.y2 = y1 < y2 ? y2 : y1;
    draw_shape(kind == FILL ? list_fill : list_outline, s);
}

void line_to(int16_t x, int16_t y) {
    int32_t dx = (int32_t)x - pen.x, dy = (int32_t)y - pen.y;
    bool x_major = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    // End A, where the major coordinate is smaller, comes first.
    bool swap = x_major ? dx < 0 : dy < 0;
    Shape s;
    s.x1 = swap ? x : pen.x;
    s.y1 = swap ? y : pen.y;
    s.x2 = swap ? pen.x : x;
    s.y2 = swap ? pen.y : y;
    draw_shape(list_line, s);
    pen.x = x;
    pen.y = y;
}

}  // namespace gfx
