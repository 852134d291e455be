// Streams: compressed files attached to the expander, read and sought in
// like plain files.  Each stream keeps its decoder state between calls and
// decodes in steps that fit its 1 KB output buffer; reading backwards
// restarts the decoding from the beginning.

#include "expand/internal.h"
#include "rt/dos.h"
#include "rt/string.h"

namespace expand {

namespace {

// The decoder stops only between items, so a step can run up to 17 bytes
// past its target: one item starting at the target adds at most 18 bytes.
// A step that starts with an empty 1 KB buffer therefore aims at most
// STEP_SPAN bytes ahead, and a restart aims STEP_MARGIN bytes before the
// wanted position, so that no byte still wanted is flushed out of the buffer.
enum : uint16_t { MATCH_MAX = 18, STEP_SPAN = STREAM_BUF - MATCH_MAX, STEP_MARGIN = MATCH_MAX };

AttachedFile* stream_of(int16_t h) {
    if (h < EXPAND_HANDLE_BASE || h >= EXPAND_HANDLE_BASE + EXPAND_MAX_STREAMS) return nullptr;
    AttachedFile* s = &g.streams[h - EXPAND_HANDLE_BASE];
    return s->used ? s : nullptr;
}

bool valid_handle(int16_t h) {
    return h >= 0 && (h < EXPAND_HANDLE_BASE || stream_of(h));
}

void load_stream(AttachedFile& s) {
    Work& w = g.work;
    w.in = pc::FarBytes((uint16_t)(s.block + STREAM_IN_PARA), STREAM_BUF);
    w.window = pc::FarBytes((uint16_t)(s.block + STREAM_WINDOW_PARA), WINDOW_SIZE);
    w.out = pc::FarBytes((uint16_t)(s.block + STREAM_OUT_PARA), STREAM_BUF);
    w.in_size = STREAM_BUF;
    w.flags = s.s_flags;
    w.wpos = s.s_wpos;
    w.in_pos = s.s_in_pos;
    w.in_end = s.s_in_end;
    w.out_fill = s.s_out_fill;
    w.out_size = s.s_out_size;
    w.produced = s.s_produced;
}

void save_stream(AttachedFile& s) {
    const Work& w = g.work;
    s.s_flags = w.flags;
    s.s_wpos = w.wpos;
    s.s_in_pos = w.in_pos;
    s.s_in_end = w.in_end;
    s.s_out_fill = w.out_fill;
    s.s_out_size = w.out_size;
    s.s_produced = w.produced;
}

inline uint32_t min32(uint32_t a, uint32_t b) { return a < b ? a : b; }

int16_t read_stream(AttachedFile& s, pc::Far buf, int16_t count) {
    Work& w = g.work;
    bool restart = !(s.flags & 1) || s.pos < s.buf_start;
    load_stream(s);
    uint16_t wanted = (uint16_t)count;
    uint16_t total = 0;
    int16_t result = 0;
    while (wanted && s.pos < s.size) {
        // The decoder may run past the header's size; those bytes are not
        // the file's.
        uint32_t held_end = min32(s.buf_start + w.out_fill, s.size);
        if (!restart && s.pos >= s.buf_start && s.pos < held_end) {
            uint16_t n = (uint16_t)min32(held_end - s.pos, wanted);
            pc::copy_far(buf.seg, (uint16_t)(buf.off + total), w.out.seg(),
                         (uint16_t)(s.pos - s.buf_start), n);
            s.pos += n;
            total = (uint16_t)(total + n);
            wanted = (uint16_t)(wanted - n);
        }
        if (!wanted || s.pos >= s.size) break;
        uint32_t bound;
        if (restart) bound = s.pos > STEP_MARGIN ? s.pos - STEP_MARGIN : 0;
        else bound = w.produced + STEP_SPAN;
        uint32_t target = min32(min32(s.pos + wanted, s.size - 1), bound);
        w.out_fill = 0;
        int16_t e = decode(s.dos, EXPAND_NO_OUTPUT, (int32_t)target, restart);
        if (e < 0) {
            result = e;
            break;
        }
        if (w.out_fill == 0 || w.produced < target) {
            result = EXPAND_E_DATA;
            break;
        }
        s.buf_start = w.produced - w.out_fill;
        restart = false;
        s.flags |= 1;
    }
    // After a failure the saved state is no place to go on from: the next
    // read decodes afresh.
    if (result < 0) s.flags &= (uint16_t)~1u;
    save_stream(s);
    return result < 0 ? result : (int16_t)total;
}

}  // namespace

}  // namespace expand

using namespace expand;

int16_t ExpandOpenFile(const char* name, uint16_t mode) {
    if (rt::strlen(name) + 1 > EXPAND_NAME_MAX) return EXPAND_E_INPUT;
    int16_t h = rt::dos_open(name, (uint8_t)mode);
    if (h < 0 && rt::dos_error() == rt::DOSERR_FILE_NOT_FOUND) {
        char packed[EXPAND_NAME_MAX];
        if (!ExpandCompressedName(name, packed)) return EXPAND_E_INPUT;
        h = rt::dos_open(packed, (uint8_t)mode);
    }
    if (h < 0) return EXPAND_E_INPUT;
    // Any access but reading gets the plain DOS handle; the sharing bits
    // (4 to 6) do not count.
    if (mode & 0xFF0F) return h;
    int16_t r = ExpandAttach(h);
    if (r < 0) rt::dos_close(h);
    return r;
}

int16_t ExpandAttach(int16_t h) {
    ExpandHeader hdr;
    int16_t hr = read_header(h, &hdr);
    if (hr < 0) return EXPAND_E_INPUT;
    if (is_compressed(hdr, hr)) {
        if (hdr.method != 'A') return EXPAND_E_METHOD;
        int16_t slot = -1;
        for (uint16_t i = 0; i < EXPAND_MAX_STREAMS; i++) {
            uint16_t k = (uint16_t)((g.next_slot + i) % EXPAND_MAX_STREAMS);
            if (!g.streams[k].used) {
                slot = (int16_t)k;
                break;
            }
        }
        if (slot < 0) return EXPAND_E_MEMORY;
        uint16_t block;
        if (!rt::dos_alloc(paragraphs_for(STREAM_BYTES), &block)) return EXPAND_E_MEMORY;
        AttachedFile& s = g.streams[slot];
        rt::memset(&s, 0, sizeof s);
        s.used = true;
        s.dos = h;
        s.method = hdr.method;
        s.size = hdr.expanded_size;
        s.length = hdr.file_length;
        s.block = block;
        s.s_out_size = STREAM_BUF;
        g.next_slot = (uint16_t)((slot + 1) % EXPAND_MAX_STREAMS);
        return (int16_t)(EXPAND_HANDLE_BASE + slot);
    }
    if (!rt::dos_seek(h, 0, rt::DOS_SEEK_SET, nullptr)) return EXPAND_E_INPUT;
    return h;
}

int16_t ExpandRead(int16_t h, pc::Far buffer, int16_t count) {
    if (!valid_handle(h)) return EXPAND_E_INPUT;
    if (count < 0) return EXPAND_E_ARGUMENT;
    if (h < EXPAND_HANDLE_BASE) {
        int32_t got = rt::dos_read_far(h, buffer.seg, buffer.off, (uint16_t)count);
        return got < 0 ? (int16_t)EXPAND_E_INPUT : (int16_t)got;
    }
    return read_stream(*stream_of(h), buffer, count);
}

int32_t ExpandSeek(int16_t h, int32_t offset, int16_t origin) {
    if (!valid_handle(h)) return EXPAND_E_INPUT;
    if (h < EXPAND_HANDLE_BASE) {
        if (origin < 0 || origin > 2) return EXPAND_E_ARGUMENT;
        uint32_t pos;
        if (!rt::dos_seek(h, offset, (uint8_t)origin, &pos)) return EXPAND_E_INPUT;
        return (int32_t)pos;
    }
    AttachedFile& s = *stream_of(h);
    int64_t base;
    switch (origin) {
    case 0: base = 0; break;
    case 1: base = s.pos; break;
    case 2: base = s.size; break;
    default: return EXPAND_E_ARGUMENT;
    }
    // A position is what the result can hold: 0 to 7FFFFFFFh.
    int64_t pos = base + offset;
    if (pos < 0 || pos > 0x7FFFFFFF) return EXPAND_E_ARGUMENT;
    s.pos = (uint32_t)pos;
    return (int32_t)pos;
}

void ExpandClose(int16_t h) {
    if (h < 0 || h >= EXPAND_HANDLE_BASE + EXPAND_MAX_STREAMS) return;
    if (h < EXPAND_HANDLE_BASE) {
        rt::dos_close(h);
        return;
    }
    AttachedFile* s = stream_of(h);
    if (!s) return;
    rt::dos_close(s->dos);
    rt::dos_free(s->block);
    rt::memset(s, 0, sizeof *s);
}
