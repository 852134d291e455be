// A reference for the graphics layer's shapes, pixel by pixel and written
// separately from it, and the least display memory and port traffic that
// drawing a set of pixels in one colour through the VGA can take.  For the
// layer's tests and its benchmark.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace gfxref {

constexpr int W = 640, H = 480, ROW_BYTES = 80;

// Which pixels of the screen a shape covers.
struct Pixels {
    std::vector<uint8_t> on = std::vector<uint8_t>(W * H, 0);
    void set(int64_t x, int64_t y) {
        if (x >= 0 && x < W && y >= 0 && y < H) on[static_cast<size_t>(y * W + x)] = 1;
    }
    bool at(int x, int y) const { return on[static_cast<size_t>(y) * W + x]; }
    size_t count() const { return static_cast<size_t>(std::count(on.begin(), on.end(), 1)); }
    void add(const Pixels& o) {
        for (size_t i = 0; i < on.size(); i++) on[i] |= o.on[i];
    }
};

// Every pixel with x1..x2 and y1..y2 in either order.  Only the visible
// part is walked, so huge rectangles stay cheap.
inline Pixels fill(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    Pixels p;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (int64_t y = std::max<int64_t>(y1, 0); y <= std::min<int64_t>(y2, H - 1); y++)
        for (int64_t x = std::max<int64_t>(x1, 0); x <= std::min<int64_t>(x2, W - 1); x++) p.set(x, y);
    return p;
}

// The pixels of the fill that lie on one of its four edges.
inline Pixels outline(int64_t x1, int64_t y1, int64_t x2, int64_t y2) {
    Pixels p;
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    for (int64_t y = std::max<int64_t>(y1, 0); y <= std::min<int64_t>(y2, H - 1); y++)
        for (int64_t x = std::max<int64_t>(x1, 0); x <= std::min<int64_t>(x2, W - 1); x++)
            if (x == x1 || x == x2 || y == y1 || y == y2) p.set(x, y);
    return p;
}

// The line's rule in plain arithmetic: A is the end with the smaller major
// coordinate (x when |dx| >= |dy|); at major step i of D the minor offset
// from A is i * d / D rounded to the nearest integer, halves away from A.
inline int64_t minor_offset(int64_t i, int64_t d, int64_t D) { return D ? (2 * i * d + D) / (2 * D) : 0; }

inline Pixels line(int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
    Pixels p;
    bool x_major = std::llabs(x1 - x0) >= std::llabs(y1 - y0);
    if (x_major ? x0 > x1 : y0 > y1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    int64_t D = x_major ? x1 - x0 : y1 - y0;
    int64_t minor = x_major ? y1 - y0 : x1 - x0;
    int64_t sign = minor < 0 ? -1 : 1, d = std::llabs(minor);
    for (int64_t i = 0; i <= D; i++) {
        int64_t off = sign * minor_offset(i, d, D);
        if (x_major)
            p.set(x0 + i, y0 + off);
        else
            p.set(x0 + off, y0 + i);
    }
    return p;
}

// Display memory accesses and port writes.
struct Cost {
    uint64_t writes = 0, reads = 0, ports = 0;
    bool operator==(const Cost& o) const { return writes == o.writes && reads == o.reads && ports == o.ports; }
};

// The least for pixels drawn in one colour with set/reset through the bit
// mask: each byte with a lit pixel is written once; a byte that is not
// lit whole is read once first (the latches); the port writes are
// set/reset and enable set/reset before, enable set/reset off after, and
// the bit mask once for each distinct partial mask plus once to put FFh
// back.  Nothing lit: nothing at all.
inline Cost minimum(const Pixels& p) {
    Cost c;
    std::set<uint8_t> masks;
    for (int y = 0; y < H; y++)
        for (int col = 0; col < ROW_BYTES; col++) {
            uint8_t m = 0;
            for (int b = 0; b < 8; b++)
                if (p.at(col * 8 + b, y)) m = static_cast<uint8_t>(m | 0x80 >> b);
            if (!m) continue;
            c.writes++;
            if (m != 0xFF) {
                c.reads++;
                masks.insert(m);
            }
        }
    if (c.writes) c.ports = 3 + masks.size() + (masks.empty() ? 0 : 1);
    return c;
}

// The least for bytes that come one at a time in the caller's order (a
// glyph through draw_bits): each byte with a lit pixel written once, read
// first unless lit whole; no grouping by mask is possible, so the byte
// itself must be the mask (write mode 3): set/reset and the write mode
// before, the write mode back after, whatever the bytes.
inline Cost minimum_byte_by_byte(const std::vector<uint8_t>& masks) {
    Cost c;
    for (uint8_t m : masks) {
        if (!m) continue;
        c.writes++;
        if (m != 0xFF) c.reads++;
    }
    c.ports = 3;
    return c;
}

// The glyphs of `text` side by side from (x0, y0), 8 pixels wide and 16
// rows high, as `font.glyph(c)` gives their rows (bit 7 leftmost): the
// pixels they light, and each glyph row's byte as the two masks of the
// screen bytes it falls in (the second 0 at an x on a byte boundary).
struct GlyphRun {
    Pixels pixels;
    std::vector<uint8_t> masks;
};
template <class Font>
GlyphRun glyph_run(const Font& font, const std::string& text, int x0, int y0) {
    GlyphRun g;
    for (int row = 0; row < 16; row++)
        for (size_t i = 0; i < text.size(); i++) {
            uint8_t bits = font.glyph(static_cast<uint8_t>(text[i]))[row];
            int x = x0 + 8 * static_cast<int>(i);
            g.masks.push_back(static_cast<uint8_t>(bits >> (x & 7)));
            g.masks.push_back(static_cast<uint8_t>(bits << (8 - (x & 7))));
            for (int b = 0; b < 8; b++)
                if (bits & (0x80 >> b)) g.pixels.set(x + b, y0 + row);
        }
    return g;
}

}  // namespace gfxref
