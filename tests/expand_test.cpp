// The expander library on the simulated PC: whole-file copies, streams,
// names, memory and disk faults.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sys/stat.h>
#include <vector>

#include "expand/expand.h"
#include "rt/dos.h"
#include "rt/string.h"
#include "tests/pc_fixture.h"
#include "tests/szdd_builder.h"
#include "tools/pakr/pakr.h"

using testing_szdd::Builder;

namespace {

class ExpandTest : public PcTest {
protected:
    // Runs ExpandCopy from `in` to a freshly created `out`; returns its result.
    // With attach false the input goes in as a plain DOS handle.
    int32_t copy(const std::string& in, const std::string& out, bool attach = true) {
        int32_t result = 0;
        native([&] {
            ExpandResetState();
            int16_t h = attach ? ExpandOpenFile(in.c_str(), 0) : rt::dos_open(in.c_str(), 0);
            int16_t o = rt::dos_create(out.c_str(), 0);
            ASSERT_GE(o, 0);
            result = h < 0 ? h : ExpandCopy(h, o);
            if (h >= 0) ExpandClose(h);
            ExpandClose(o);
        });
        return result;
    }

    // Compresses `data` with the reference compressor; returns the SZDD file.
    std::string mscompress(const std::string& data) {
        std::string p = dir() + "/MSC.TMP";
        { std::ofstream(p, std::ios::binary) << data; }
        std::string cmd = "mscompress '" + p + "' >/dev/null 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        std::string packed = read_host(p + "_");
        std::remove(p.c_str());
        std::remove((p + "_").c_str());
        return packed;
    }

    // Compresses `data` with the project's compressor (any size).
    static std::string pack(const std::string& data) {
        std::vector<uint8_t> out;
        pakr::compress((const uint8_t*)data.data(), data.size(), out);
        return std::string(out.begin(), out.end());
    }

    // Reads `n` bytes from an open expander handle into a string (or the
    // error code as a negative size).
    static std::string read_n(int16_t h, int16_t n, int16_t* result) {
        uint16_t seg = 0;
        EXPECT_TRUE(rt::dos_alloc(0x800, &seg));
        *result = ExpandRead(h, pc::Far{0, seg}, n);
        std::string s;
        if (*result > 0) {
            s.resize(*result);
            pc::copy_from_far(&s[0], seg, 0, (uint16_t)*result);
        }
        rt::dos_free(seg);
        return s;
    }
};

std::string sample_text(size_t n) {
    std::string s;
    std::mt19937 rng(7);
    const char* words[] = {"refresh ", "rate ", "monitor ", "640x480 ", "75 Hz ", "\r\n", "the ", "adapter "};
    while (s.size() < n) s += words[rng() % 8];
    s.resize(n);
    return s;
}

std::string random_bytes(size_t n, unsigned seed) {
    std::string s(n, '\0');
    std::mt19937 rng(seed);
    for (auto& c : s) c = (char)(rng() & 0xFF);
    return s;
}

// A stream of `lead` literals, then `count` items a group at a time of one
// kind: literals and matches mixed, literals only, matches of 18 bytes only
// (a group's most input and output), or matches of any length only.  A
// match comes from anywhere in the window or, one in four, from just
// behind the write position, repeating what it writes.  After each item
// `ends` gets the expanded size so far and `cuts` the size of the body,
// where the stream may end.
Builder random_items(size_t lead, size_t count, unsigned seed, std::vector<uint32_t>* ends,
                     std::vector<size_t>* cuts) {
    Builder b;
    std::mt19937 rng(seed);
    uint32_t made = 0;
    unsigned kind = 1;
    for (size_t i = 0; i < lead + count; i++) {
        if (i >= lead && i % 8 == 0) kind = rng() % 4;
        if (i < lead || kind == 1 || (kind == 0 && rng() % 2)) {
            b.literal((uint8_t)rng());
            made += 1;
        } else {
            uint8_t len = kind == 2 ? 18 : (uint8_t)(3 + rng() % 16);
            uint16_t wpos = (uint16_t)((4080 + made) & 4095);
            uint16_t pos = rng() % 4 ? (uint16_t)(rng() % 4096) : (uint16_t)((wpos - 1 - rng() % 4) & 4095);
            b.match(pos, len);
            made += len;
        }
        ends->push_back(made);
        cuts->push_back(b.body().size());
    }
    return b;
}

TEST_F(ExpandTest, FilesFromTheReferenceCompressorExpandByteExactly) {
    std::string all256;
    for (int i = 0; i < 256; i++) all256 += (char)i;
    std::string self = read_host("/proc/self/exe").substr(0, 300000);
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        // (Debian's mscompress writes wrong data for 1 to 15 bytes.)
        {"sixteen bytes", "0123456789ABCDEF"},
        {"all byte values", all256 + all256},
        {"long run", std::string(70000, 'a')},
        {"text", sample_text(50000)},
        {"binary", self},
        {"random", random_bytes(5000, 1)},
    };
    for (const auto& [what, data] : cases) {
        SCOPED_TRACE(what);
        put("IN.BI_", mscompress(data));
        set_mtime("IN.BI_", 1700000000);
        EXPECT_EQ(copy("C:\\IN.BI_", "C:\\OUT.BIN"), (int32_t)data.size());
        EXPECT_TRUE(get("OUT.BIN") == data);
        // DOS keeps times to two seconds; the stamp above is even.
        EXPECT_EQ(mtime("OUT.BIN"), 1700000000);
    }
}

TEST_F(ExpandTest, PlainFilesAreCopiedWithTheirDateAndTime) {
    std::string data = random_bytes(100000, 3);
    put("PLAIN.DAT", data);
    set_mtime("PLAIN.DAT", 1600000001);  // odd second: DOS rounds down
    EXPECT_EQ(copy("C:\\PLAIN.DAT", "C:\\OUT.DAT"), 100000);
    EXPECT_TRUE(get("OUT.DAT") == data);
    EXPECT_EQ(mtime("OUT.DAT"), 1600000000);
}

TEST_F(ExpandTest, ShortFilesArePlainEvenWithTheMagic) {
    for (size_t n : {0, 1, 8, 13}) {
        SCOPED_TRACE(n);
        std::string data = Builder::header(5).substr(0, n);
        put("SHORT.BIN", data);
        EXPECT_EQ(copy("C:\\SHORT.BIN", "C:\\OUT.BIN"), (int32_t)n);
        EXPECT_EQ(get("OUT.BIN"), data);
    }
}

TEST_F(ExpandTest, EmptyCompressedFileGivesEmptyOutput) {
    put("EMPTY.BI_", Builder::header(0));
    put("OUT.BIN", "old contents");
    EXPECT_EQ(copy("C:\\EMPTY.BI_", "C:\\OUT.BIN"), 0);
    EXPECT_EQ(get("OUT.BIN"), "");
}

TEST_F(ExpandTest, CutOrLyingStreamsGiveDataErrorAndKeepWhatWasWritten) {
    std::string text = sample_text(40000);
    std::string packed = mscompress(text);
    struct Case {
        const char* what;
        std::string file;
    } cases[] = {
        {"cut in the middle", packed.substr(0, packed.size() / 2)},
        {"header larger than data", Builder::header(text.size() + 1) + packed.substr(14)},
        {"header smaller than data", Builder::header(text.size() - 1) + packed.substr(14)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        put("CUT.BI_", c.file);
        EXPECT_EQ(copy("C:\\CUT.BI_", "C:\\OUT.BIN"), EXPAND_E_DATA);
        std::string out = get("OUT.BIN");
        EXPECT_EQ(out, text.substr(0, out.size()));
    }
    // A cut after 40 000 bytes of output has flushed at least one 32 KB buffer.
    put("CUT.BI_", packed.substr(0, packed.size() - 10));
    EXPECT_EQ(copy("C:\\CUT.BI_", "C:\\OUT.BIN"), EXPAND_E_DATA);
    EXPECT_GE(get("OUT.BIN").size(), 32768u);
}

TEST_F(ExpandTest, GroupsCutInsideGiveDataError) {
    Builder flag_only;
    flag_only.literals("abc");
    std::string f1 = flag_only.file(4) + std::string(1, '\0');  // a new flag byte, no items
    Builder half_match;
    half_match.literals("abcd");
    half_match.match(4080, 3);
    std::string f2 = half_match.file(7);
    f2.pop_back();  // the match loses its second byte
    for (const auto& f : {f1, f2}) {
        put("CUT.BI_", f);
        EXPECT_EQ(copy("C:\\CUT.BI_", "C:\\OUT.BIN"), EXPAND_E_DATA);
    }
    // A stream may end after any complete item, even inside a group.
    Builder whole;
    whole.literals("abcde");
    put("OK.BI_", whole.file(5));
    EXPECT_EQ(copy("C:\\OK.BI_", "C:\\OUT.BIN"), 5);
    EXPECT_EQ(get("OUT.BIN"), "abcde");
}

TEST_F(ExpandTest, OverlappingMatchRepeatsWhatItWrites) {
    Builder b;
    b.literals("xy");
    b.match(4081, 18);  // starts one behind the write position
    put("RUN.BI_", b.file(20));
    EXPECT_EQ(copy("C:\\RUN.BI_", "C:\\OUT.BIN"), 20);
    EXPECT_EQ(get("OUT.BIN"), "x" + std::string(19, 'y'));
}

TEST_F(ExpandTest, UnwrittenWindowTailReadsAsBlanks) {
    Builder b;
    b.match(4090, 8);  // 4090..4095, then 0 and 1 (blank as well)
    b.literal('!');
    put("TAIL.BI_", b.file(9));
    EXPECT_EQ(copy("C:\\TAIL.BI_", "C:\\OUT.BIN"), 9);
    EXPECT_EQ(get("OUT.BIN"), "        !");
    // The reference expander agrees.
    std::string cmd = "msexpand < '" + dir() + "/TAIL.BI_' > '" + dir() + "/REF.BIN'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(get("REF.BIN"), get("OUT.BIN"));
}

// The limit is tested between items only: a header size that ends inside
// an item lets that item finish and no more, wherever the item lies in its
// group, and a size at the end of an item stops right there.
TEST_F(ExpandTest, AHeaderSizeShortOfTheDataStopsAtTheEndOfItsItem) {
    std::vector<uint32_t> ends;
    std::vector<size_t> cuts;
    Builder b = random_items(0, 1200, 5, &ends, &cuts);
    const std::string all = testing_szdd::reference_expand(b.body());
    ASSERT_EQ(all.size(), ends.back());
    std::vector<uint32_t> sizes;
    for (uint32_t size = 1; size <= 40; size++) sizes.push_back(size);
    for (uint32_t size = 5000; size <= 6500; size++) sizes.push_back(size);  // some twenty groups
    for (uint32_t size : sizes) {
        SCOPED_TRACE(size);
        uint32_t stop = *std::lower_bound(ends.begin(), ends.end(), size);
        put("L.BI_", b.file(size));
        EXPECT_EQ(copy("C:\\L.BI_", "C:\\OUT.BIN", false), stop == size ? (int32_t)size : EXPAND_E_DATA);
        EXPECT_TRUE(get("OUT.BIN") == all.substr(0, stop)) << "stopped at " << get("OUT.BIN").size() << ", not " << stop;
    }
}

// Groups meet the ends of the input and output buffers, and the end of the
// data, at every offset: items of every kind behind a lead of 0 to 16
// literals, cut after each of the last items, expand as byte by byte
// through 1 KB and 32 KB buffers of a copy and through a stream read in
// pieces.
TEST_F(ExpandTest, GroupsMeetingTheEndsOfBuffersAndDataExpandByteExactly) {
    for (int lead = 0; lead <= 16; lead++) {
        std::vector<uint32_t> ends;
        std::vector<size_t> cuts;
        Builder b = random_items((size_t)lead, 1500, 40 + lead, &ends, &cuts);
        for (size_t k = cuts.size() - 12; k <= cuts.size(); k++) {
            std::string body = k == cuts.size() ? b.body() : b.body().substr(0, cuts[k - 1]);
            std::string expect = testing_szdd::reference_expand(body);
            std::string file = Builder::header((uint32_t)expect.size()) + body;
            put("G.BI_", file);
            SCOPED_TRACE("lead " + std::to_string(lead) + ", " + std::to_string(expect.size()) + " bytes");
            // Room for the window and two 1 KB buffers only.
            set_free_paragraphs(257 + 2 * 65 + 40);
            EXPECT_EQ(copy("C:\\G.BI_", "C:\\OUT.BIN", false), (int32_t)expect.size());
            EXPECT_TRUE(get("OUT.BIN") == expect) << "1 KB buffers";
            clear_faults();
            EXPECT_EQ(copy("C:\\G.BI_", "C:\\OUT.BIN", false), (int32_t)expect.size());
            EXPECT_TRUE(get("OUT.BIN") == expect) << "32 KB buffers";
            std::string read;
            native([&] {
                ExpandResetState();
                int16_t h = ExpandOpenFile("C:\\G.BI_", 0);
                ASSERT_GE(h, EXPAND_HANDLE_BASE);
                std::mt19937 rng(lead);
                for (int16_t n = 1; n > 0;) read += read_n(h, (int16_t)(1 + rng() % 1500), &n);
                ExpandClose(h);
            });
            EXPECT_TRUE(read == expect) << "stream";
        }
    }
}

TEST_F(ExpandTest, MethodOtherThanAIsRefused) {
    Builder b;
    b.literals("abc");
    put("METH.BI_", b.file(3, 'B'));
    EXPECT_EQ(copy("C:\\METH.BI_", "C:\\OUT.BIN"), EXPAND_E_METHOD);
    native([&] {
        ExpandResetState();
        int16_t h = rt::dos_open("C:\\METH.BI_", 0);
        EXPECT_EQ(ExpandAttach(h), EXPAND_E_METHOD);
        rt::dos_close(h);
        EXPECT_EQ(ExpandOpenFile("C:\\METH.BI_", 0), EXPAND_E_METHOD);
    });
    EXPECT_EQ(open_handles_after_last_run(), 0);
}

TEST_F(ExpandTest, OpenFallsBackToTheCompressedName) {
    put("HZTUNE.EX_", pack("program bytes"));
    native([&] {
        ExpandResetState();
        int16_t h = ExpandOpenFile("C:\\HZTUNE.EXE", 0);
        EXPECT_GE(h, EXPAND_HANDLE_BASE);
        int16_t n;
        EXPECT_EQ(read_n(h, 100, &n), "program bytes");
        ExpandClose(h);
        // Any access but reading gets the DOS handle of the compressed file.
        int16_t w = ExpandOpenFile("C:\\HZTUNE.EXE", 1);
        EXPECT_GE(w, 0);
        EXPECT_LT(w, EXPAND_HANDLE_BASE);
        ExpandClose(w);
        // Sharing bits do not count as access.
        int16_t s = ExpandOpenFile("C:\\HZTUNE.EXE", 0x40);
        EXPECT_GE(s, EXPAND_HANDLE_BASE);
        ExpandClose(s);
        EXPECT_EQ(ExpandOpenFile("C:\\NONE.EXE", 0), EXPAND_E_INPUT);
        // Only "file not found" tries the other name.
        EXPECT_EQ(ExpandOpenFile("C:\\NODIR\\HZTUNE.EXE", 0), EXPAND_E_INPUT);
    });
}

TEST_F(ExpandTest, SixteenStreamsAtOnceAndSlotsSearchedCyclically) {
    // DOS gives a program 15 handles of its own, so the streams share one.
    put("A.BI_", pack("stream"));
    native([&] {
        ExpandResetState();
        int16_t dos = rt::dos_open("C:\\A.BI_", 0);
        for (int i = 0; i < 16; i++) EXPECT_EQ(ExpandAttach(dos), EXPAND_HANDLE_BASE + i);
        EXPECT_EQ(ExpandAttach(dos), EXPAND_E_MEMORY);
        ExpandClose(EXPAND_HANDLE_BASE + 3);  // closes the shared DOS handle too
        ExpandClose(EXPAND_HANDLE_BASE + 9);
        // The search starts after the slot handed out last (15): 3 comes first.
        EXPECT_EQ(ExpandOpenFile("C:\\A.BI_", 0), EXPAND_HANDLE_BASE + 3);
        EXPECT_EQ(ExpandOpenFile("C:\\A.BI_", 0), EXPAND_HANDLE_BASE + 9);
        int16_t n;
        EXPECT_EQ(read_n(EXPAND_HANDLE_BASE + 9, 10, &n), "stream");
        for (int i = 0; i < 16; i++) ExpandClose(EXPAND_HANDLE_BASE + i);
    });
    EXPECT_EQ(open_handles_after_last_run(), 0);
}

TEST_F(ExpandTest, SeekFromTheEndAndReadPastIt) {
    std::string text = sample_text(3000);
    put("T.BI_", mscompress(text));
    native([&] {
        ExpandResetState();
        int16_t h = ExpandOpenFile("C:\\T.BI_", 0);
        EXPECT_EQ(ExpandSeek(h, -1, 2), 2999);
        int16_t n;
        EXPECT_EQ(read_n(h, 10, &n), text.substr(2999));
        EXPECT_EQ(n, 1);
        EXPECT_EQ(read_n(h, 10, &n), "");
        EXPECT_EQ(n, 0);
        EXPECT_EQ(ExpandSeek(h, 5000, 0), 5000);  // beyond the end is allowed
        EXPECT_EQ(read_n(h, 10, &n), "");
        EXPECT_EQ(ExpandSeek(h, -10, 1), 4990);
        EXPECT_EQ(ExpandSeek(h, -5000, 1), EXPAND_E_ARGUMENT);
        EXPECT_EQ(ExpandSeek(h, 0, 1), 4990);  // a failed seek leaves the position
        EXPECT_EQ(ExpandSeek(h, 0, 3), EXPAND_E_ARGUMENT);
        EXPECT_EQ(read_n(h, -1, &n), "");
        EXPECT_EQ(n, EXPAND_E_ARGUMENT);
        ExpandClose(h);
        EXPECT_EQ(ExpandSeek(h, 0, 0), EXPAND_E_INPUT);
        EXPECT_EQ(read_n(h, 1, &n), "");
        EXPECT_EQ(n, EXPAND_E_INPUT);
        EXPECT_EQ(ExpandSeek(2000, 0, 0), EXPAND_E_INPUT);
    });
}

TEST_F(ExpandTest, RandomSeeksAndReadsDeliverTheExpandedBytes) {
    std::string text = sample_text(20000) + random_bytes(3000, 9) + std::string(5000, 'z');
    put("R.BI_", mscompress(text));
    native([&] {
        ExpandResetState();
        int16_t h = ExpandOpenFile("C:\\R.BI_", 0);
        std::mt19937 rng(11);
        uint32_t pos = 0;
        for (int i = 0; i < 400; i++) {
            if (rng() % 3 == 0) pos = rng() % (text.size() + 20);
            ASSERT_EQ(ExpandSeek(h, (int32_t)pos, 0), (int32_t)pos);
            int16_t want = (int16_t)(rng() % 3000), n;
            std::string got = read_n(h, want, &n);
            std::string expect = pos < text.size() ? text.substr(pos, want) : "";
            ASSERT_EQ(got, expect) << "at " << pos << " reading " << want;
            pos += expect.size();
        }
        ExpandClose(h);
    });
}

TEST_F(ExpandTest, ReadsWhereTheLastMatchOfAStepRunsPastItsTarget) {
    // Items placed so that an 18-byte match starts exactly where a decoding
    // step would stop, for every offset around the 1 KB buffer size.
    for (int lead = 990; lead < 1030; lead++) {
        Builder b;
        std::string lits = sample_text(lead);
        b.literals(lits);
        b.match(4080, 18);
        b.literals(sample_text(3000));
        std::string expect = testing_szdd::reference_expand(b.body());
        put("S.BI_", b.file(expect.size()));
        native([&] {
            ExpandResetState();
            int16_t h = ExpandOpenFile("C:\\S.BI_", 0);
            for (uint32_t at : {0u, (uint32_t)lead + 16, (uint32_t)lead + 17, 1023u, 1024u, 1040u}) {
                ASSERT_EQ(ExpandSeek(h, (int32_t)at, 0), (int32_t)at);
                int16_t n;
                ASSERT_EQ(read_n(h, 2048, &n), expect.substr(at, 2048)) << "lead " << lead << " at " << at;
            }
            ExpandClose(h);
        });
    }
}

TEST_F(ExpandTest, ReadingBackwardsRestartsAndGivesTheSameBytes) {
    std::string text = sample_text(9000);
    put("B.BI_", mscompress(text));
    native([&] {
        ExpandResetState();
        int16_t h = ExpandOpenFile("C:\\B.BI_", 0);
        int16_t n;
        std::string first = read_n(h, 8000, &n);
        EXPECT_EQ(ExpandSeek(h, 0, 0), 0);
        EXPECT_EQ(read_n(h, 8000, &n), first);
        EXPECT_EQ(first, text.substr(0, 8000));
        ExpandClose(h);
    });
}

TEST_F(ExpandTest, CopyOfAnAttachedStreamStartsFromTheBeginning) {
    std::string text = sample_text(5000);
    put("C.BI_", mscompress(text));
    native([&] {
        ExpandResetState();
        int16_t h = ExpandOpenFile("C:\\C.BI_", 0);
        int16_t n;
        read_n(h, 1234, &n);
        int16_t o = rt::dos_create("C:\\OUT.BIN", 0);
        EXPECT_EQ(ExpandCopy(h, o), 5000);
        ExpandClose(h);
        ExpandClose(o);
        EXPECT_EQ(ExpandCopy(EXPAND_HANDLE_BASE + 5, 1), EXPAND_E_INPUT);  // empty slot
        EXPECT_EQ(ExpandCopy(-3, 1), EXPAND_E_INPUT);
    });
    EXPECT_EQ(get("OUT.BIN"), text);
}

// A copy moves the stream's file to its end; reading the stream afterwards
// (from where it was, further on, or from the start; before or after reads
// of its own) delivers the expanded bytes as if no copy had been made.
TEST_F(ExpandTest, AStreamReadsOnAfterACopyOfIt) {
    std::string text = sample_text(9000);
    put("R.BI_", mscompress(text));
    struct Case {
        const char* what;
        int16_t read_before;  // bytes read before the copy (0: none)
        int32_t seek_after;   // -1: stay where the stream is
    } cases[] = {
        {"copy of a fresh stream, then a read", 0, -1},
        {"read, copy, read on", 1234, -1},
        {"read past the first step, copy, read on", 4000, -1},
        {"read, copy, read from the start", 1234, 0},
        {"read, copy, read further on", 1234, 7000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        native([&] {
            ExpandResetState();
            int16_t h = ExpandOpenFile("C:\\R.BI_", 0);
            ASSERT_GE(h, EXPAND_HANDLE_BASE);
            int16_t n = 0;
            if (c.read_before) {
                EXPECT_TRUE(read_n(h, c.read_before, &n) == text.substr(0, c.read_before));
            }
            int16_t o = rt::dos_create("C:\\OUT.BIN", 0);
            EXPECT_EQ(ExpandCopy(h, o), 9000);
            ExpandClose(o);
            uint32_t from = c.read_before;
            if (c.seek_after >= 0) {
                EXPECT_EQ(ExpandSeek(h, c.seek_after, 0), c.seek_after);
                from = (uint32_t)c.seek_after;
            }
            // To the end: more than the stream's buffers held at the copy.
            int16_t rest = (int16_t)(text.size() - from);
            EXPECT_TRUE(read_n(h, rest, &n) == text.substr(from));
            EXPECT_EQ(n, rest);
            ExpandClose(h);
        });
        EXPECT_TRUE(get("OUT.BIN") == text);
    }
}

TEST_F(ExpandTest, BuffersShrinkWhenMemoryIsShortAndFailWithoutAny) {
    std::string text = sample_text(100000);
    put("M.BI_", mscompress(text));
    // Room for the window and two 8 KB buffers, not for 32 KB ones.
    set_free_paragraphs(257 + 2 * 513 + 40);
    EXPECT_EQ(copy("C:\\M.BI_", "C:\\OUT.BIN", false), 100000);
    EXPECT_TRUE(get("OUT.BIN") == text);
    EXPECT_TRUE(all_memory_freed_after_last_run());
    // Room for the window only.
    set_free_paragraphs(257 + 60);
    EXPECT_EQ(copy("C:\\M.BI_", "C:\\OUT.BIN", false), EXPAND_E_MEMORY);
    // A stream needs its own 6 KB block.
    EXPECT_EQ(copy("C:\\M.BI_", "C:\\OUT.BIN"), EXPAND_E_MEMORY);
    EXPECT_TRUE(all_memory_freed_after_last_run());
}

TEST_F(ExpandTest, StartupCountsUsesAndTheLastShutdownFrees) {
    native([&] {
        ExpandResetState();
        uint16_t before = largest_free_block();
        EXPECT_EQ(ExpandStartup(), 1);
        EXPECT_EQ(ExpandStartup(), 1);
        uint16_t during = largest_free_block();
        EXPECT_LT(during, before);
        ExpandShutdown();
        EXPECT_EQ(largest_free_block(), during);
        ExpandShutdown();
        EXPECT_EQ(largest_free_block(), before);
        ExpandShutdown();  // no use left: nothing happens
        EXPECT_EQ(largest_free_block(), before);
    });
}

TEST_F(ExpandTest, DiskFaultsGiveTheirCodes) {
    std::string text = sample_text(100000);
    put("F.BI_", mscompress(text));
    put("P.DAT", text);
    for (const char* in : {"C:\\F.BI_", "C:\\P.DAT"}) {
        SCOPED_TRACE(in);
        std::remove(host("OUT.BIN").c_str());  // no space to give back
        disk_full_after(50000);
        EXPECT_EQ(copy(in, "C:\\OUT.BIN"), EXPAND_E_WRITE);
        clear_faults();
        write_error_on("OUT.BIN");
        EXPECT_EQ(copy(in, "C:\\OUT.BIN"), EXPAND_E_OUTPUT);
        clear_faults();
        read_error_on(in + 3, 2000);
        EXPECT_EQ(copy(in, "C:\\OUT.BIN"), EXPAND_E_INPUT);
        clear_faults();
    }
}

TEST_F(ExpandTest, NameRules) {
    struct {
        const char* name;
        const char* packed;
    } packed[] = {
        {"HZTUNE.EXE", "HZTUNE.EX_"}, {"FILE.C", "FILE.C_"},   {"README", "README._"},
        {"A:\\DIR.X\\README", "A:\\DIR.X\\README._"},           {"C:FILE.AB", "C:FILE.AB_"},
        {"X.TAR.GZ", "X.TAR.G_"},
    };
    for (const auto& c : packed) {
        char out[EXPAND_NAME_MAX];
        ASSERT_EQ(ExpandCompressedName(c.name, out), 1) << c.name;
        EXPECT_STREQ(out, c.packed);
    }
    struct {
        const char* name;
        char stored;
        const char* expanded;
    } expanded[] = {
        {"HZTUNE.EX_", 'E', "HZTUNE.EXE"}, {"hztune.ex_", 'E', "hztune.exe"},
        {"a:\\UTIL\\X.EX_", 'E', "a:\\UTIL\\X.EXe"}, {"README._", 0, "README"},
        {"123.45_", 'e', "123.45e"},      {"FILE.TXT", 'Q', "FILE.TXT"},
        {"NOEXT", 'Q', "NOEXT"},          {"A.B_", '9', "A.B9"},
    };
    for (const auto& c : expanded) {
        char out[EXPAND_NAME_MAX];
        ASSERT_EQ(ExpandExpandedName(c.name, (uint8_t)c.stored, out), 1) << c.name;
        EXPECT_STREQ(out, c.expanded);
    }
    // 127 characters fit; the compressed form of a full name does not.
    std::string longest(123, 'N');
    char out[EXPAND_NAME_MAX + 8];
    std::memset(out, '#', sizeof out);
    EXPECT_EQ(ExpandCompressedName((longest + ".EXE").c_str(), out), 1);
    EXPECT_EQ(ExpandCompressedName((longest + "NNNN").c_str(), out), 0);
    EXPECT_EQ(ExpandCompressedName((longest + "N.E").c_str(), out), 1);  // 127 with the "_"
    EXPECT_EQ(ExpandCompressedName((longest + "NN.E").c_str(), out), 0);
    EXPECT_EQ(out[EXPAND_NAME_MAX], '#');
}

TEST_F(ExpandTest, OverlongNamesAreInputErrors) {
    std::string name = "C:\\" + std::string(200, 'A');
    native([&] {
        ExpandResetState();
        EXPECT_EQ(ExpandOpenFile(name.c_str(), 0), EXPAND_E_INPUT);
        char dest[EXPAND_NAME_MAX];
        EXPECT_EQ(ExpandGetName(name.c_str(), dest), EXPAND_E_INPUT);
    });
}

TEST_F(ExpandTest, GetNameAndCopyByName) {
    std::string text = sample_text(3000);
    std::string packed = mscompress(text);
    packed[9] = 'T';  // the stored last character
    put("NOTES.TX_", packed);
    put("PLAIN.TXT", "plain");
    native([&] {
        ExpandResetState();
        char name[EXPAND_NAME_MAX];
        EXPECT_EQ(ExpandGetName("C:\\NOTES.TX_", name), 1);
        EXPECT_STREQ(name, "C:\\NOTES.TXT");
        EXPECT_EQ(ExpandGetName("C:\\PLAIN.TXT", name), 1);
        EXPECT_STREQ(name, "C:\\PLAIN.TXT");
        EXPECT_EQ(ExpandGetName("C:\\MISSING.TXT", name), EXPAND_E_INPUT);

        EXPECT_EQ(ExpandStartup(), 1);
        static int calls;
        static int16_t kinds[4];
        calls = 0;
        auto agree = [](const char*, char*, int16_t kind) -> int16_t {
            kinds[calls++] = kind;
            return 1;
        };
        auto decline = [](const char*, char*, int16_t) -> int16_t { return 0; };
        auto rename = [](const char*, char* dest, int16_t) -> int16_t {
            rt::strcpy(dest, "C:\\RENAMED.TXT");
            return 1;
        };
        EXPECT_EQ(ExpandCopyByName(agree, "C:\\NOTES.TX_", "C:\\NOTES.TX_", 1), 1);
        EXPECT_EQ(ExpandCopyByName(agree, "C:\\PLAIN.TXT", "C:\\COPY.TXT", 1), 1);
        EXPECT_EQ(kinds[0], 1);
        EXPECT_EQ(kinds[1], 2);
        EXPECT_EQ(ExpandCopyByName(decline, "C:\\NOTES.TX_", "C:\\NEVER.TXT", 0), 0);
        EXPECT_EQ(ExpandCopyByName(rename, "C:\\NOTES.TX_", "C:\\X.TXT", 0), 1);
        EXPECT_EQ(ExpandCopyByName(agree, "C:\\MISSING.TXT", "C:\\X.TXT", 0), EXPAND_E_INPUT);
        EXPECT_EQ(ExpandCopyByName(agree, "C:\\PLAIN.TXT", "C:\\NODIR\\X.TXT", 0), EXPAND_E_OUTPUT);
        ExpandShutdown();
        // Without the shared buffers held there is nothing to copy with.
        EXPECT_EQ(ExpandCopyByName(agree, "C:\\PLAIN.TXT", "C:\\Y.TXT", 0), EXPAND_E_MEMORY);
    });
    EXPECT_EQ(get("NOTES.TXT"), text);
    EXPECT_EQ(get("COPY.TXT"), "plain");
    EXPECT_FALSE(exists("NEVER.TXT"));
    EXPECT_EQ(get("RENAMED.TXT"), text);
    EXPECT_EQ(open_handles_after_last_run(), 0);
}

}  // namespace
