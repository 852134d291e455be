// Stream access.  The input starts with a count byte (low six bits) and that
// many operations, each a tag byte and its operands:
//   tag & 3 == 0  ExpandRead, count a 16-bit signed value
//   tag & 3 == 1  ExpandRead, count 0..255
//   tag & 3 == 2  ExpandSeek, offset a 32-bit signed value, origin -1..6
//   tag & 3 == 3  ExpandSeek, offset -128..127, origin 0..3
// (for reads the rest of the tag places the buffer); the rest of the input is
// the file C:\IN.EX_.  Every read must deliver the bytes that a whole-file
// ExpandCopy of the same file produced at that position (for a file the copy
// cannot expand, what the harness's expander finds before the damage), and
// a seek must land where the origin and offset say; or they must fail with
// the error their arguments call for.  Nothing outside the bytes a read
// reports may change in the buffer.

#include <algorithm>
#include <cstring>

#include "expand/expand.h"
#include "fuzz/harness.h"
#include "rt/dos.h"

namespace q7fuzz {

namespace {

const uint8_t MAGIC[8] = {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33};

struct Op {
    bool read;
    int32_t value;   // count or offset
    int16_t origin;  // seeks
    uint16_t off;    // reads: buffer offset
};

enum : uint16_t { GUARD = 16, CANARY = 0xA5 };

void check_untouched(uint16_t seg, uint16_t from, uint32_t to, const char* what) {
    std::string s = far_bytes(seg, from, (uint16_t)(to - from));
    for (size_t i = 0; i < s.size(); i++)
        if ((uint8_t)s[i] != CANARY) finding("%s: buffer byte %zu changed", what, from + i);
}

// whole[pos..pos+n), or less where it ends.
std::string slice(const std::string& whole, uint64_t pos, size_t n) {
    return pos >= whole.size() ? std::string() : whole.substr((size_t)pos, n);
}

}  // namespace

void expand_stream_run(const uint8_t* data, size_t size) {
    Reader rd(data, size);
    uint8_t head = rd.u8();
    std::vector<Op> ops;
    for (int n = head & 0x3F; n > 0 && rd.left(); n--) {
        uint8_t tag = rd.u8();
        Op op{};
        switch (tag & 3) {
        case 0: op = {true, (int16_t)rd.u16(), 0, (uint16_t)(GUARD + (tag >> 2) * 37)}; break;
        case 1: op = {true, rd.u8(), 0, (uint16_t)(GUARD + (tag >> 2) * 37)}; break;
        case 2: op = {false, (int32_t)rd.u32(), (int16_t)(((tag >> 2) & 7) - 1), 0}; break;
        default: op = {false, (int8_t)rd.u8(), (int16_t)((tag >> 2) & 3), 0}; break;
        }
        ops.push_back(op);
    }
    std::string file((const char*)rd.rest(), rd.left());
    bool compressed = file.size() >= 14 && memcmp(file.data(), MAGIC, 8) == 0;
    uint32_t expanded = 0;
    for (int i = 0; compressed && i < 4; i++) expanded |= (uint32_t)(uint8_t)file[10 + i] << (8 * i);

    Pc pc;
    pc.put("IN.EX_", file);
    // The reference: one whole-file copy.
    int32_t copied = 0;
    pc.run([&] {
        ExpandResetState();
        int16_t h = ExpandOpenFile("C:\\IN.EX_", 0);
        int16_t o = rt::dos_create("C:\\OUT.BIN", 0);
        copied = h < 0 ? h : ExpandCopy(h, o);
        ExpandClose(h);
        rt::dos_close(o);
    });
    std::string whole = pc.get("OUT.BIN");
    if (copied == EXPAND_E_METHOD) return;
    if (copied < 0 && !compressed) finding("plain file: copy failed (%d)", copied);
    if (copied < 0) {
        // A copy that fails keeps only the buffers it had written out; the
        // harness's expander says what the rest of the stream holds.
        szdd::Expanded all = szdd::expand(file.substr(szdd::HEADER_SIZE), szdd::limit_for(expanded));
        if (all.data.compare(0, whole.size(), whole) != 0) finding("the failed copy wrote wrong bytes");
        whole = all.data;
    }
    // What the stream claims to hold: the header's size, or the plain file.
    const uint64_t length = compressed ? expanded : file.size();

    pc.run([&] {
        ExpandResetState();
        int16_t h = (head & 0x40) ? ExpandAttach(rt::dos_open("C:\\IN.EX_", 0)) : ExpandOpenFile("C:\\IN.EX_", 0);
        if (h < 0) finding("open failed (%d) where the copy gave %d", h, copied);
        if ((h >= EXPAND_HANDLE_BASE) != compressed) finding("handle %d for a %s file", h, compressed ? "compressed" : "plain");
        Block buf(0x1000);
        if (!buf.ok()) finding("no memory for the read buffer");
        uint64_t pos = 0;
        for (size_t i = 0; i < ops.size(); i++) {
            const Op& op = ops[i];
            const uint64_t was = pos;
            if (!op.read) {
                int32_t r = ExpandSeek(h, op.value, op.origin);
                int32_t want;
                if (op.origin < 0 || op.origin > 2) {
                    want = EXPAND_E_ARGUMENT;
                } else {
                    int64_t base = op.origin == 0 ? 0 : op.origin == 1 ? (int64_t)pos : (int64_t)length;
                    int64_t np = base + op.value;
                    if (compressed) {
                        // Stream positions are 0..7FFFFFFFh; anything else is refused.
                        want = np < 0 || np > 0x7FFFFFFF ? (int32_t)EXPAND_E_ARGUMENT : (int32_t)np;
                    } else {
                        // DOS moves a file pointer modulo 2^32 and refuses nothing.
                        np = (int64_t)(uint32_t)np;
                        want = (int32_t)(uint32_t)np;
                    }
                    if (want != EXPAND_E_ARGUMENT || !compressed) pos = (uint64_t)np;
                }
                if (r != want)
                    finding("op %zu: seek(%d, %d) at %llu gave %d, expected %d", i, op.value, op.origin,
                            (unsigned long long)was, r, want);
                continue;
            }
            int16_t count = (int16_t)op.value;
            pc::fill_far(buf.seg(), 0, CANARY, 0xFFFF);
            int16_t r = ExpandRead(h, pc::Far{op.off, buf.seg()}, count);
            uint32_t span = count < 0 ? 0 : (uint32_t)count;
            check_untouched(buf.seg(), op.off - GUARD, op.off, "read");
            check_untouched(buf.seg(), (uint16_t)(op.off + span), op.off + span + GUARD, "read");
            if (count < 0) {
                if (r != EXPAND_E_ARGUMENT) finding("op %zu: read(%d) gave %d", i, count, r);
                continue;
            }
            uint64_t want = pos >= length ? 0 : std::min<uint64_t>(span, length - pos);
            if (r >= 0) {
                if ((uint64_t)r != want)
                    finding("op %zu: read(%d) at %llu gave %d bytes, expected %llu", i, count,
                            (unsigned long long)pos, r, (unsigned long long)want);
                if (r > 0 && pos + (uint64_t)r > whole.size())
                    finding("op %zu: read delivered bytes %llu..%llu, the copy made only %zu", i,
                            (unsigned long long)pos, (unsigned long long)(pos + r), whole.size());
                if (r && far_bytes(buf.seg(), op.off, (uint16_t)r) != slice(whole, pos, (size_t)r))
                    finding("op %zu: read at %llu differs from the copy", i, (unsigned long long)pos);
                check_untouched(buf.seg(), (uint16_t)(op.off + r), op.off + span, "read past its count");
                pos += (uint64_t)r;
                continue;
            }
            // Only a file that the copy could not expand either may fail,
            // with a data error; the bytes before the failure are still right.
            if (r != EXPAND_E_DATA || copied >= 0)
                finding("op %zu: read(%d) at %llu failed (%d); the copy gave %d", i, count,
                        (unsigned long long)pos, r, copied);
            int32_t now = ExpandSeek(h, 0, 1);
            if (now < 0 || (uint64_t)now < pos || (uint64_t)now > pos + want)
                finding("op %zu: after a failed read the position is %d (was %llu)", i, now,
                        (unsigned long long)pos);
            uint16_t got = (uint16_t)(now - pos);
            if ((got && (uint64_t)now > whole.size()) ||
                far_bytes(buf.seg(), op.off, got) != slice(whole, pos, got))
                finding("op %zu: a failed read delivered bytes unlike the copy's", i);
            pos = (uint64_t)now;
        }
        ExpandClose(h);
    });
}

void expand_stream_seeds(std::vector<std::string>& out) {
    // Operation lists: reading through, reading backwards, seeks from the
    // end and out of range, odd counts and origins.
    std::vector<std::string> scripts;
    auto op_read = [](int16_t n, uint8_t place) {
        std::string s(1, (char)(place << 2));
        s += (char)(n & 0xFF);
        s += (char)((n >> 8) & 0xFF);
        return s;
    };
    auto op_seek = [](int32_t off, int16_t origin) {
        std::string s(1, (char)(2 | ((origin + 1) & 7) << 2));
        for (int i = 0; i < 4; i++) s += (char)((off >> (8 * i)) & 0xFF);
        return s;
    };
    auto script = [](std::initializer_list<std::string> ops) {
        std::string s(1, (char)ops.size());
        for (const auto& o : ops) s += o;
        return s;
    };
    scripts.push_back(script({op_read(100, 0), op_read(1000, 3), op_read(32767, 5)}));
    scripts.push_back(script({op_seek(-20, 2), op_read(50, 1), op_seek(10, 0), op_read(5, 2), op_seek(-3, 1),
                              op_read(200, 0)}));
    scripts.push_back(script({op_seek(-1, 0), op_seek(0x7FFFFFFF, 0), op_seek(0x7FFFFFFF, 1), op_read(10, 0),
                              op_seek(5, 3), op_seek(0, -1), op_read(-1, 0), op_seek(1000, 2), op_read(10, 0)}));
    scripts.push_back(script({op_seek(1100, 0), op_read(300, 0), op_seek(0, 0), op_read(3000, 9),
                              op_seek(-2000, 1), op_read(1, 0)}));
    scripts.push_back(std::string(1, '\0'));
    for (const std::string& f : szdd::sample_files())
        for (const std::string& s : scripts) out.push_back(s + f);
}

}  // namespace q7fuzz
