// The LZSS decoder.  A group is a flag byte, bits used from bit 0 upwards,
// then up to eight items: 1 a literal byte, 0 a match of two bytes b1 b2
// naming window position b1 + 256 * (b2 >> 4) and length (b2 & 15) + 3.  Each
// output byte is also stored at the window's write position.
//
// Most groups run in bulk (run_groups): where none of the tests between
// bytes can come out differently, a run of whole groups is decoded into the
// window alone and copied to the output buffer in one block.  The rest goes
// a byte at a time.

#include "expand/internal.h"
#include "rt/dos.h"

namespace expand {

namespace {

enum { GOT = 0, END = 1 };

enum : uint16_t {
    GROUP_ITEMS = 8,
    MATCH_MAX = 18,
    // The most one group produces, and the most input it takes together
    // with the look-ahead byte after it.
    GROUP_OUT_MAX = GROUP_ITEMS * MATCH_MAX,
    GROUP_IN_MAX = GROUP_ITEMS * 2 + 1,
};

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

// The next group, whose flag byte is w.look, can run in bulk after
// `made` bytes of a run: its input is in the buffer (the look-ahead byte
// after it included, so the input cannot end inside it), its output fits
// into the output buffer (so nothing is written out before it ends) and
// into the window with the run's (so no byte of the run is overwritten
// before it is copied), and the limit, tested before each item, cannot
// stop it.
inline bool group_fits(uint16_t in_pos, uint16_t in_end, uint16_t out_fill, uint16_t out_size,
                       uint32_t produced, int32_t limit, uint16_t made) {
    return (uint16_t)(in_end - in_pos) >= GROUP_IN_MAX &&
           (uint32_t)out_fill + made + GROUP_OUT_MAX <= out_size && made + GROUP_OUT_MAX <= WINDOW_SIZE &&
           limit >= 0 && produced + made + (GROUP_ITEMS - 1) * MATCH_MAX <= (uint32_t)limit;
}

// Decodes whole groups from the one whose flag byte is w.look while they
// fit, and stops where the next one begins: w.look holds its flag byte and
// w.flags is what the last item left.  False when not even the first group
// fits: then nothing has changed.  Works on copies of the state: the
// buffers are byte memory, and a byte stored through them could change the
// state for all the compiler knows, which would then reload it for every
// byte.
bool run_groups(Work& w, int32_t limit) {
    pc::FarBytes window = w.window;
    const pc::FarBytes input = w.in;
    const uint16_t in_end = w.in_end, out_fill = w.out_fill, out_size = w.out_size;
    const uint32_t produced = w.produced;
    // Every window offset below is masked to 12 bits, so this one access
    // checks what all of theirs would: a view shorter than the window
    // faults here, and the compiler, knowing the view is long enough, drops
    // the checks of the others.  The write position is always below 4096;
    // the mask tells the compiler so.
    (void)window.get(WINDOW_MASK);
    const uint16_t start = (uint16_t)(w.wpos & WINDOW_MASK);
    uint16_t wpos = start, in_pos = w.in_pos, made = 0;
    uint8_t f = w.look;
    while (group_fits(in_pos, in_end, out_fill, out_size, produced, limit, made)) {
        for (uint16_t k = 0; k < GROUP_ITEMS; k++, f >>= 1) {
            if (f & 1) {
                window.set(wpos, input.get(in_pos++));
                wpos = (uint16_t)((wpos + 1) & WINDOW_MASK);
            } else {
                uint8_t b1 = input.get(in_pos++);
                uint8_t b2 = input.get(in_pos++);
                uint16_t p = (uint16_t)(b1 | ((b2 & 0xF0) << 4));
                uint16_t n = (uint16_t)((b2 & 0x0F) + 3);
                // One byte at a time: a match may read what it has just
                // written.
                do {
                    window.set(wpos, window.get(p));
                    p = (uint16_t)((p + 1) & WINDOW_MASK);
                    wpos = (uint16_t)((wpos + 1) & WINDOW_MASK);
                } while (--n);
            }
        }
        // Less than the window's size: as far as the write position moved.
        made = (uint16_t)(made + ((wpos - start - made) & WINDOW_MASK));
        w.flags = (uint16_t)((0xFF00 | w.look) >> (GROUP_ITEMS - 1));
        f = input.get(in_pos++);
        w.look = f;
    }
    if (!made) return false;
    // The run's bytes, from the window to the output buffer: two pieces
    // when they wrap.
    uint16_t first = (uint16_t)(WINDOW_SIZE - start);
    if (first > made) first = made;
    w.window.copy_to(start, w.out, out_fill, first);
    w.window.copy_to(0, w.out, (uint16_t)(out_fill + first), (uint16_t)(made - first));
    w.out_fill = (uint16_t)(out_fill + made);
    w.produced = produced + made;
    w.wpos = wpos;
    w.in_pos = in_pos;
    return true;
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
            if (run_groups(w, limit)) continue;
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
