// The LZSS decoder.  A group is a flag byte, bits used from bit 0 upwards,
// then up to eight items: 1 a literal byte, 0 a match of two bytes b1 b2
// naming window position b1 + 256 * (b2 >> 4) and length (b2 & 15) + 3.  Each
// output byte is also stored at the window's write position.

#include "expand/internal.h"
#include "rt/dos.h"

namespace expand {

namespace {

enum { GOT = 0, END = 1 };

// Takes the next input byte into w.look.  GOT, END at the end of the input,
// or EXPAND_E_INPUT on a read error.
inline int16_t next_byte(Work& w, int16_t in) {
    if (w.in_pos >= w.in_end) {
        int32_t got = rt::dos_read_far(in, w.in.seg(), 0, w.in_size);
        if (got < 0) return EXPAND_E_INPUT;
        if (got == 0) return END;
        w.in_end = (uint16_t)got;
        w.in_pos = 0;
    }
    w.look = w.in.get(w.in_pos++);
    return GOT;
}

inline int16_t put_byte(Work& w, int16_t out, uint8_t c) {
    if (w.out_fill >= w.out_size) {
        int16_t e = flush_output(out);
        if (e < 0) return e;
    }
    w.out.set(w.out_fill++, c);
    w.produced++;
    w.window.set(w.wpos, c);
    w.wpos = (uint16_t)((w.wpos + 1) & WINDOW_MASK);
    return 0;
}

}  // namespace

int16_t flush_output(int16_t out) {
    Work& w = g.work;
    if (out != EXPAND_NO_OUTPUT && w.out_fill) {
        int32_t put = rt::dos_write_far(out, w.out.seg(), 0, w.out_fill);
        if (put < 0) return EXPAND_E_OUTPUT;
        if (put < w.out_fill) return EXPAND_E_WRITE;
    }
    w.out_fill = 0;
    return 0;
}

int16_t decode(int16_t in, int16_t out, int32_t limit, bool restart) {
    Work& w = g.work;
    if (restart) {
        if (!rt::dos_seek(in, HEADER_SIZE, rt::DOS_SEEK_SET, nullptr)) return EXPAND_E_INPUT;
        if (out != EXPAND_NO_OUTPUT && !rt::dos_seek(out, 0, rt::DOS_SEEK_SET, nullptr))
            return EXPAND_E_OUTPUT;
        w.in_pos = w.in_end = 0;
        w.out_fill = 0;
        w.produced = 0;
        // The format blanks the first 4080 bytes; the last 16 are blanked
        // too, so that a match reading them before they are written gives
        // what the other SZDD expanders give.
        for (uint16_t i = 0; i < WINDOW_SIZE; i++) w.window.set(i, ' ');
        w.flags = 0;
        w.wpos = WINDOW_START;
    }
    int16_t r = next_byte(w, in);
    if (r == END) return 0;
    if (r < 0) return r;
    for (;;) {
        // The limit is tested between items only.
        if (limit < 0 || w.produced > (uint32_t)limit) {
            w.in_pos--;  // give back the look-ahead byte
            return 0;
        }
        w.flags >>= 1;
        if (!(w.flags & 0x100)) {
            w.flags = (uint16_t)(0xFF00 | w.look);
            if (next_byte(w, in) != GOT) return EXPAND_E_DATA;
        }
        if (w.flags & 1) {
            int16_t e = put_byte(w, out, w.look);
            if (e < 0) return e;
        } else {
            uint8_t b1 = w.look;
            if (next_byte(w, in) != GOT) return EXPAND_E_DATA;
            uint8_t b2 = w.look;
            uint16_t p = (uint16_t)(b1 | ((b2 & 0xF0) << 4));
            uint16_t n = (uint16_t)((b2 & 0x0F) + 3);
            for (uint16_t i = 0; i < n; i++) {
                // One byte at a time: a match may read what it has just written.
                int16_t e = put_byte(w, out, w.window.get((uint16_t)((p + i) & WINDOW_MASK)));
                if (e < 0) return e;
            }
        }
        r = next_byte(w, in);
        if (r == END) return 0;
        if (r < 0) return r;
    }
}

}  // namespace expand
