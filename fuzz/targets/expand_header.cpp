// The header path: ExpandAttach on short and odd files, on handles that
// cannot be read, with little memory and with more attachments than there
// are stream slots.  The first input byte says how:
//   bits 0-1  0 handle opened for reading, 1 for writing only, 2 for both,
//             3 a handle that is not open (bits 2-4 pick which)
//   bits 2-4  free memory for the program (a table below)
//   bits 5-7  how many times the handle is attached (a table below)
// and the rest is the file C:\IN.EX_.  A file of 14 bytes or more whose
// first eight are the SZDD magic is compressed: method "A" gives a stream
// handle whose end is the header's size, any other method EXPAND_E_METHOD;
// every other file comes back as the DOS handle, positioned at its start.
// Closing the streams gives every byte of memory back.

#include <algorithm>
#include <cstring>

#include "expand/expand.h"
#include "fuzz/harness.h"
#include "rt/dos.h"
#include "sim/machine.h"

namespace q7fuzz {

namespace {

const uint8_t MAGIC[8] = {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33};
// Paragraphs free for the program (-1: all there is); a stream needs 385.
const int32_t FREE[8] = {-1, 0, 100, 384, 385, 771, 2000, -1};
const int ATTACHES[8] = {1, 1, 2, 3, 15, 16, 17, 20};
// Numbers that are no open handle (0..4 are the standard devices).
const int16_t NOT_OPEN[8] = {-1, 19, 255, -32768, 1024, 1039, 30000, 7};

}  // namespace

void expand_header_run(const uint8_t* data, size_t size) {
    Reader rd(data, size);
    uint8_t how = rd.u8();
    int kind = how & 3;
    int32_t free_paras = FREE[(how >> 2) & 7];
    int attaches = ATTACHES[how >> 5];
    std::string file((const char*)rd.rest(), rd.left());
    bool magic = file.size() >= 14 && memcmp(file.data(), MAGIC, 8) == 0;
    uint32_t expanded = 0;
    for (int i = 0; magic && i < 4; i++) expanded |= (uint32_t)(uint8_t)file[10 + i] << (8 * i);

    Pc pc;
    pc.put("IN.EX_", file);
    pc.machine().dos().set_free_paragraphs(kind == 3 ? -1 : free_paras);
    pc.run([&] {
        ExpandResetState();
        uint16_t free_before = largest_free_block();
        int16_t h = kind == 3 ? NOT_OPEN[(how >> 2) & 7] : rt::dos_open("C:\\IN.EX_", (uint8_t)kind);
        if (h < 0 && kind != 3) finding("cannot open the input");
        std::vector<int16_t> streams;
        for (int i = 0; i < attaches; i++) {
            int16_t r = ExpandAttach(h);
            if (kind == 3 || (kind == 1 && file.size() >= 14)) {
                // Nothing to read the header from.
                if (r != EXPAND_E_INPUT) finding("attach %d of handle %d gave %d, not EXPAND_E_INPUT", i, h, r);
                continue;
            }
            if (!magic || kind == 1) {
                if (r != h) finding("plain file: attach %d gave %d, not the DOS handle %d", i, r, h);
                uint32_t at = 1;
                if (!rt::dos_seek(h, 0, rt::DOS_SEEK_CUR, &at) || at != 0)
                    finding("plain file: attach %d left the position at %u", i, at);
                continue;
            }
            if (file[8] != 'A') {
                if (r != EXPAND_E_METHOD) finding("method %02X: attach gave %d", (uint8_t)file[8], r);
                if (!rt::dos_seek(h, 0, rt::DOS_SEEK_CUR, nullptr)) finding("method %02X: handle closed", (uint8_t)file[8]);
                continue;
            }
            if (r >= EXPAND_HANDLE_BASE && r < EXPAND_HANDLE_BASE + EXPAND_MAX_STREAMS) {
                for (int16_t s : streams)
                    if (s == r) finding("attach %d gave handle %d twice", i, r);
                if (!streams.empty() && streams.size() != (size_t)i)
                    finding("attach %d succeeded after one had failed", i);
                streams.push_back(r);
                int32_t end = ExpandSeek(r, 0, 2);
                int32_t want = expanded <= 0x7FFFFFFF ? (int32_t)expanded : EXPAND_E_ARGUMENT;
                if (end != want) finding("stream of %u bytes: seek to the end gave %d", expanded, end);
                if (ExpandSeek(r, 0, 0) != 0) finding("stream: seek to 0 failed");
                continue;
            }
            if (r != EXPAND_E_MEMORY) finding("attach %d gave %d", i, r);
            if (i < EXPAND_MAX_STREAMS && free_paras < 0) finding("attach %d: no memory with no limit set", i);
        }
        if (kind != 3 && magic && file[8] == 'A' && kind != 1) {
            size_t slots_free = std::min<size_t>((size_t)attaches, (size_t)EXPAND_MAX_STREAMS);
            if (free_paras < 0 && streams.size() != slots_free)
                finding("%zu of %d attachments succeeded", streams.size(), attaches);
            if (free_paras >= 0 && free_paras < 385 && !streams.empty()) finding("a stream without its memory");
        }
        // A little of each stream: reading must stay inside its buffers.
        if (!streams.empty()) {
            Block buf(64);
            int16_t got = buf.ok() ? ExpandRead(streams[0], pc::Far{0, buf.seg()}, 1024) : 0;
            if (got < EXPAND_E_DATA || got > 1024) finding("first read gave %d", got);
        }
        for (int16_t s : streams) ExpandClose(s);
        if (streams.empty() && kind != 3) rt::dos_close(h);
        if (largest_free_block() != free_before) finding("memory still held after closing the streams");
        // Every stream closed: the next attachment gets a slot again.
        if (!streams.empty()) {
            int16_t h2 = rt::dos_open("C:\\IN.EX_", 0);
            int16_t s2 = ExpandAttach(h2);
            if (s2 < EXPAND_HANDLE_BASE) finding("after closing every stream, attach gave %d", s2);
            ExpandClose(s2);
        }
    });
}

void expand_header_seeds(std::vector<std::string>& out) {
    std::vector<std::string> files = {
        "",
        "S",
        "SZDD",
        szdd::header(0).substr(0, 13),
        szdd::header(0),
        szdd::header(10, 'A', 0) + "\xFF" "abcdefgh",
        szdd::header(3, 'B'),
        szdd::header(0xFFFFFFFFu),
        szdd::header(0x7FFFFFFFu),
        szdd::header(0x80000000u) + "\x01z",
        "SZDD\x88\xF0\x27\x34" "AX\x05\0\0\0",  // magic off by one bit
        "not an SZDD file at all",
        szdd::compress("hello"),
    };
    for (const std::string& f : files)
        for (uint8_t how : {0x00, 0x01, 0x02, 0x03, 0x07, 0x04, 0x08, 0x0C, 0x10, 0x14, 0xA0, 0xC0, 0xE0, 0xDC})
            out.push_back(std::string(1, (char)how) + f);
}

}  // namespace q7fuzz
