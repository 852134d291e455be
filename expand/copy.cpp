// Whole-file copy: a compressed input is expanded, any other is copied as it
// is; the input's date and time go to the output.

#include "expand/internal.h"
#include "rt/dos.h"
#include "rt/string.h"

namespace expand {

namespace {
const uint8_t MAGIC[8] = {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33};
}

// Returns 1 with every field filled, 0 when the file is too short to hold a header, or an error.
// On 0 only file_length is set. The file position is left wherever the read ended, so callers must
// seek before reading the data.
int16_t read_header(int16_t h, ExpandHeader* hdr) {
    uint32_t length;
    if (!rt::dos_seek(h, 0, rt::DOS_SEEK_END, &length)) return EXPAND_E_INPUT;
    hdr->file_length = length;
    uint8_t raw[HEADER_SIZE];
    int32_t got = -1;
    if (rt::dos_seek(h, 0, rt::DOS_SEEK_SET, nullptr)) got = rt::dos_read(h, raw, HEADER_SIZE);
    if (got != HEADER_SIZE) return length >= HEADER_SIZE ? EXPAND_E_INPUT : 0;
    rt::memcpy(hdr->magic, raw, 8);
    hdr->method = raw[8];
    hdr->last_char = raw[9];
    // Low byte first: 10 27 00 00 (hex) gives 0x2710, that is 10000.
    hdr->expanded_size = (uint32_t)raw[10] | ((uint32_t)raw[11] << 8) | ((uint32_t)raw[12] << 16) |
                         ((uint32_t)raw[13] << 24);
    return 1;
}

// The read result is tested first because magic is unset after a short read.
bool is_compressed(const ExpandHeader& hdr, int16_t read_result) {
    return read_result == 1 && rt::memcmp(hdr.magic, MAGIC, 8) == 0;
}

// Needs g.work to point at the shared buffers already. Returns the number of bytes produced or a
// negative error.
int32_t copy_file(int16_t in, int16_t out) {
    Work& w = g.work;
    ExpandHeader hdr;
    int16_t hr = read_header(in, &hdr);
    if (hr < 0) return hr;
    bool compressed = is_compressed(hdr, hr);
    // The plain branch never fills the output buffer, so bytes left by an earlier failed copy
    // would otherwise be written by the flush below.
    w.out_fill = 0;
    if (compressed) {
        if (hdr.method != 'A') return EXPAND_E_METHOD;
        // The decoder stops once it has passed `limit`, a 31-bit count: a
        // larger size is expanded as far as the data goes (and is wrong).
        uint32_t last = hdr.expanded_size - 1;
        // decode stops once produced exceeds the limit, hence size - 1: for 10 bytes the limit is
        // 9. Size 0 would wrap to 0xFFFFFFFF, so it gets -1, which stops decode before its first
        // item.
        int32_t limit = hdr.expanded_size == 0 ? -1 : last > 0x7FFFFFFF ? 0x7FFFFFFF : (int32_t)last;
        int16_t e = decode(in, out, limit, true);
        if (e < 0) return e;
    } else {
        if (!rt::dos_seek(in, 0, rt::DOS_SEEK_SET, nullptr)) return EXPAND_E_INPUT;
        if (!rt::dos_seek(out, 0, rt::DOS_SEEK_SET, nullptr)) return EXPAND_E_OUTPUT;
        w.produced = 0;
        for (;;) {
            int32_t got = rt::dos_read_far(in, w.in.seg(), 0, w.in_size);
            if (got < 0) return EXPAND_E_INPUT;
            if (got > 0) {
                int32_t put = rt::dos_write_far(out, w.in.seg(), 0, (uint16_t)got);
                if (put < 0) return EXPAND_E_OUTPUT;
                w.produced += (uint32_t)put;
                if (put < got) return EXPAND_E_WRITE;
            }
            // A short read marks the end; a file of exactly in_size bytes takes a second read,
            // which returns 0.
            if (got < w.in_size) break;
        }
    }
    // Must come before the time is set, since a later write would make DOS stamp the output anew.
    int16_t e = flush_output(out);
    if (e < 0) return e;
    uint16_t date, time;
    if (!rt::dos_get_ftime(in, &date, &time)) return EXPAND_E_INPUT;
    if (!rt::dos_set_ftime(out, date, time)) return EXPAND_E_OUTPUT;
    // Also catches a last match that overshoots: size 10, 9 bytes out, then a match of 3 gives 12.
    if (compressed && w.produced != hdr.expanded_size) return EXPAND_E_DATA;
    return (int32_t)w.produced;
}

}  // namespace expand

using namespace expand;

int32_t ExpandCopy(int16_t in, int16_t out) {
    int16_t s = ExpandStartup();
    if (s < 0) return s;
    // The range test comes first and keeps the slot index inside g.streams.
    if (in < 0 || in >= EXPAND_HANDLE_BASE + EXPAND_MAX_STREAMS ||
        (in >= EXPAND_HANDLE_BASE && !g.streams[in - EXPAND_HANDLE_BASE].used)) {
        ExpandShutdown();
        return EXPAND_E_INPUT;
    }
    if (in >= EXPAND_HANDLE_BASE) {
        AttachedFile& st = g.streams[in - EXPAND_HANDLE_BASE];
        // The copy moves the stream's file away from where its decoder
        // stopped: the stream's next read decodes afresh.
        st.flags &= (uint16_t)~1u;
        in = st.dos;
    }
    int32_t r = copy_file(in, out);
    ExpandShutdown();
    return r;
}

int16_t ExpandGetName(const char* source, char* dest) {
    int16_t h = rt::dos_open(source, rt::DOS_READ);
    if (h < 0) return EXPAND_E_INPUT;
    ExpandHeader hdr;
    int16_t hr = read_header(h, &hdr);
    rt::dos_close(h);
    if (hr < 0) return EXPAND_E_INPUT;
    if (is_compressed(hdr, hr)) {
        if (!ExpandExpandedName(source, hdr.last_char, dest)) return EXPAND_E_INPUT;
    } else {
        // strlcpy returns the full source length, so a result this large means the name was cut.
        if (rt::strlcpy(dest, source, EXPAND_NAME_MAX) >= EXPAND_NAME_MAX) return EXPAND_E_INPUT;
    }
    return 1;
}

int32_t ExpandCopyByName(ExpandConfirm confirm, const char* source, const char* dest,
                         int16_t use_stored_name) {
    // The caller holds the shared buffers; without them there is nothing to
    // copy with.
    if (g.shared.uses == 0) return EXPAND_E_MEMORY;
    if (rt::strlen(dest) + 1 > EXPAND_NAME_MAX) return EXPAND_E_INPUT;
    int16_t in = rt::dos_open(source, rt::DOS_READ);
    if (in < 0) return EXPAND_E_INPUT;
    ExpandHeader hdr;
    int16_t hr = read_header(in, &hdr);
    if (hr < 0) {
        rt::dos_close(in);
        return EXPAND_E_INPUT;
    }
    bool compressed = is_compressed(hdr, hr);
    char name[EXPAND_NAME_MAX];
    rt::strcpy(name, dest);
    if (use_stored_name == 1 && compressed) ExpandExpandedName(dest, hdr.last_char, name);
    // Asked before dos_create, so a refusal leaves an existing destination untouched. No callback
    // means consent.
    if (confirm && !confirm(source, name, compressed ? 1 : 2)) {
        rt::dos_close(in);
        return 0;
    }
    name[EXPAND_NAME_MAX - 1] = 0;  // whatever the callback left there
    int16_t out = rt::dos_create(name, 0);
    if (out < 0) {
        rt::dos_close(in);
        return EXPAND_E_OUTPUT;
    }
    // Set after the callback, which may have run code that changed g.work.
    use_shared();
    int32_t r = copy_file(in, out);
    rt::dos_close(in);
    rt::dos_close(out);
    // An empty file's count of 0 becomes 1, because 0 here means the callback refused.
    return r < 0 ? r : 1;
}
