// DOS memory blocks, the control block chain and memory bounds.
#include "tests/pc_fixture.h"
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;

class SimMemory : public BarePcTest {};

sim::McbInfo block_at(sim::Machine& m, uint16_t seg) {
    for (const sim::McbInfo& b : m.dos().mcb_chain())
        if (b.seg() == seg) return b;
    ADD_FAILURE() << "no block at " << seg;
    return {};
}

TEST_F(SimMemory, AllocateResizeFree) {
    native([&] {
        int32_t a = alloc(100);
        ASSERT_GT(a, 0);
        uint16_t seg = static_cast<uint16_t>(a);
        sim::McbInfo b = block_at(machine(), seg);
        EXPECT_EQ(b.owner, psp());
        EXPECT_EQ(b.size, 100);
        EXPECT_EQ(b.type, 'M');
        // The block is usable all the way to its end.
        pc::FarBytes view(seg, 1600);
        view.set(1599, 0xAB);
        EXPECT_EQ(pc::peek8(seg, 1599), 0xAB);

        EXPECT_EQ(resize(seg, 50), 0);
        EXPECT_EQ(block_at(machine(), seg).size, 50);
        uint16_t maxp = 0;
        EXPECT_EQ(resize(seg, 0xFFFF, &maxp), -8);
        EXPECT_EQ(maxp, 50 + 1 + machine().dos().largest_free_block());
        EXPECT_EQ(resize(seg, maxp), 0);  // grows into the free block after it
        EXPECT_EQ(resize(seg, 100), 0);

        uint16_t largest = 0;
        EXPECT_EQ(alloc(0xFFFF, &largest), -8);
        EXPECT_EQ(largest, machine().dos().largest_free_block());
        int32_t all = alloc(largest);
        ASSERT_GT(all, 0);
        EXPECT_EQ(alloc(1), -8);
        EXPECT_EQ(free_block(static_cast<uint16_t>(all)), 0);

        EXPECT_EQ(free_block(seg), 0);
        EXPECT_EQ(free_block(seg), -9);  // already free
        EXPECT_EQ(free_block(0x1234), -9);  // no block starts there
        EXPECT_EQ(resize(0x1234, 10), -9);
    });
}

TEST_F(SimMemory, AllocationStrategies) {
    native([&] {
        // Three blocks, free the first and the last: first fit takes the low
        // hole, last fit the top of memory, best fit the smaller hole.
        int32_t a = alloc(300), b = alloc(10), c = alloc(100), d = alloc(10);
        ASSERT_GT(d, 0);
        free_block(static_cast<uint16_t>(a));
        free_block(static_cast<uint16_t>(c));
        auto with_strategy = [&](uint16_t s) {
            pc::Regs r = regs();
            r.ax = 0x5801;
            r.bx = s;
            EXPECT_EQ(status(r), 0);
            int32_t got = alloc(50);
            free_block(static_cast<uint16_t>(got));
            return got;
        };
        EXPECT_EQ(with_strategy(0), a);
        EXPECT_EQ(with_strategy(1), c);
        int32_t last = with_strategy(2);
        EXPECT_EQ(last + 50, sim::Machine::ARENA_END);
        with_strategy(0);
        free_block(static_cast<uint16_t>(b));
        free_block(static_cast<uint16_t>(d));
    });
}

TEST_F(SimMemory, ProcessEndFreesEverythingItOwned) {
    std::vector<std::string> before = chain_summary(machine());
    uint32_t free_before = machine().dos().free_paragraphs_total();
    uint16_t child_psp = 0;
    native([&] {
        child_psp = psp();
        ASSERT_GT(alloc(10), 0);
        ASSERT_GT(alloc(2000), 0);
        int32_t c = alloc(7);
        ASSERT_GT(c, 0);
        resize(static_cast<uint16_t>(c), 70);
    });
    for (const sim::McbInfo& b : machine().dos().mcb_chain()) EXPECT_NE(b.owner, child_psp);
    EXPECT_EQ(chain_summary(machine()), before);
    EXPECT_EQ(machine().dos().free_paragraphs_total(), free_before);
}

TEST_F(SimMemory, FreeMemoryCanBeLimited) {
    std::vector<std::string> before = chain_summary(machine());
    machine().dos().set_free_paragraphs(1000);
    for (int run = 0; run < 2; ++run) {
        native([&] {
            uint16_t largest = 0;
            EXPECT_EQ(alloc(1001, &largest), -8);
            EXPECT_EQ(largest, 1000);
            int32_t got = alloc(1000);
            EXPECT_GT(got, 0);
            EXPECT_EQ(alloc(1), -8);
        });
    }
    EXPECT_EQ(chain_summary(machine()), before);
    machine().dos().set_free_paragraphs(-1);
    native([&] {
        uint16_t largest = 0;
        alloc(0xFFFF, &largest);
        EXPECT_GT(largest, 30000);
    });
}

TEST_F(SimMemory, DamagedChainEndsTheRunLoudly) {
    EXPECT_THROW(
        {
            try {
                native([&] {
                    int32_t seg = alloc(16);
                    ASSERT_GT(seg, 0);
                    // Past the end of the block lies the next control block.
                    pc::poke8(static_cast<uint16_t>(seg + 16), 0, 'X');
                });
            } catch (const sim::Fault& f) {
                EXPECT_NE(std::string(f.what()).find("memory control block chain damaged"), std::string::npos)
                    << f.what();
                throw;
            }
        },
        sim::Fault);
    EXPECT_EQ(machine().depth(), 0);
}

// --- Bounds of real-mode memory ---------------------------------------------

class SimBounds : public BarePcTest {};

TEST_F(SimBounds, AccessesOutsideMemoryOrBlockFault) {
    native([&] {
        int32_t a = alloc(16);  // 256 bytes
        ASSERT_GT(a, 0);
        uint16_t seg = static_cast<uint16_t>(a);
        pc::Far x = pc::xfer();
        uint8_t buf[4] = {};
        struct {
            const char* what;
            std::function<void()> access;
        } cases[] = {
            {"peek past 1 MB", [] { pc::peek8(0xFFFF, 0x0010); }},
            {"poke past 1 MB", [] { pc::poke16(0xFFFF, 0x00FF, 1); }},
            {"view longer than its block", [&] { pc::FarBytes v(seg, 257); }},
            {"view byte past its length", [&] { pc::FarBytes v(seg, 256); v.get(256); }},
            {"host pointer past the block", [&] { pc::host_pointer(seg, 200, 57); }},
            {"peek past the block", [&] { pc::peek8(seg, 256); }},
            {"copy past the transfer buffer",
             [&] { pc::copy_to_far(x.seg, static_cast<uint16_t>(x.off + pc::XFER_SIZE - 2), buf, 3); }},
            {"DOS write from memory past 1 MB",
             [&] {
                 pc::Regs r = regs();
                 r.ah = 0x40;
                 r.bx = 1;
                 r.cx = 0x20;
                 r.ds = 0xFFFF;
                 r.dx = 0xFFF0;
                 pc::intcall(0x21, &r, &r);
             }},
        };
        for (auto& c : cases) EXPECT_THROW(c.access(), sim::Fault) << c.what;
        // Just inside is fine.
        pc::FarBytes v(seg, 256);
        v.set(255, 1);
        EXPECT_EQ(pc::host_pointer(seg, 200, 56)[55], 1);
        pc::copy_to_far(x.seg, static_cast<uint16_t>(x.off + pc::XFER_SIZE - 3), buf, 3);
        EXPECT_EQ(pc::peek8(0xFFFF, 0x000F), 0);
    });
}

// A block move between views (FarBytes::copy_to) checks each range, as a
// whole, against its own view, which may be shorter than its block, and
// copies nothing when either is out; it moves bytes upwards one at a time
// as the string move on DOS does, so a destination just above its
// overlapping source repeats the first bytes.
TEST_F(SimBounds, ViewCopiesCheckBothRangesAndMoveUpwards) {
    native([&] {
        int32_t a = alloc(16), b = alloc(16);  // 256 bytes each
        ASSERT_GT(b, 0);
        pc::FarBytes va(static_cast<uint16_t>(a), 256), vb(static_cast<uint16_t>(b), 100), none;
        auto fill = [&] {
            for (uint16_t i = 0; i < 256; i++) va.set(i, static_cast<uint8_t>(i));
            for (uint16_t i = 0; i < 100; i++) vb.set(i, 0xEE);
        };
        struct {
            const char* what;
            std::function<void()> copy;
        } faults[] = {
            {"source past its view", [&] { va.copy_to(200, vb, 0, 57); }},
            {"destination past its view", [&] { va.copy_to(0, vb, 99, 2); }},
            {"destination past a view shorter than its block", [&] { va.copy_to(0, vb, 0, 101); }},
            {"inside one view, past its end", [&] { va.copy_to(0, va, 250, 7); }},
            {"into an empty view", [&] { va.copy_to(0, none, 0, 1); }},
        };
        for (auto& c : faults) {
            fill();
            try {
                c.copy();
                ADD_FAILURE() << c.what << ": no fault";
            } catch (const sim::Fault& f) {
                EXPECT_NE(std::string(f.what()).find("view"), std::string::npos) << c.what << ": " << f.what();
            }
            bool untouched = true;
            for (uint16_t i = 0; i < 256; i++) untouched = untouched && va.get(i) == i;
            for (uint16_t i = 0; i < 100; i++) untouched = untouched && vb.get(i) == 0xEE;
            EXPECT_TRUE(untouched) << c.what;
        }

        fill();
        va.copy_to(156, vb, 0, 100);  // both ranges end at their view's end
        EXPECT_EQ(pc::peek8(static_cast<uint16_t>(b), 0), 156);
        EXPECT_EQ(pc::peek8(static_cast<uint16_t>(b), 99), 255);
        va.copy_to(256, vb, 100, 0);  // nothing to move, nothing to check
        va.copy_to(10, va, 12, 6);  // upwards over itself: 10 11 10 11 10 11
        std::string up;
        for (uint16_t i = 10; i < 18; i++) up += static_cast<char>('0' + va.get(i) % 10);
        EXPECT_EQ(up, "01010101");
        va.copy_to(31, va, 30, 5);  // downwards over itself: a plain move
        std::string down;
        for (uint16_t i = 30; i < 36; i++) down += static_cast<char>('0' + va.get(i) % 10);
        EXPECT_EQ(down, "123455");
    });
}

// DOS finds a handle through the table the PSP points at (PSP:34h, 20
// entries by default); a program may move it, but not past the first
// megabyte, which this machine does not have.
TEST_F(SimBounds, AHandleTablePastTheFirstMegabyteFaults) {
    struct {
        const char* what;
        uint16_t ah;
    } cases[] = {{"write to a handle", 0x40}, {"close a handle", 0x3E}, {"duplicate a handle", 0x45}};
    for (auto& c : cases) {
        try {
            native([&] {
                pc::poke16(psp(), 0x34, 0x0100);
                pc::poke16(psp(), 0x36, 0xFFFF);
                pc::Regs r = regs();
                r.ah = static_cast<uint8_t>(c.ah);
                r.bx = 19;
                pc::intcall(0x21, &r, &r);
            });
            ADD_FAILURE() << c.what << ": no fault";
        } catch (const sim::Fault& f) {
            EXPECT_NE(std::string(f.what()).find("first megabyte"), std::string::npos) << c.what << ": " << f.what();
        }
        EXPECT_EQ(machine().depth(), 0);
    }
}

TEST_F(SimBounds, AFaultInsideAProgramReachesTheCallerAndCleansUp) {
    std::vector<std::string> before = chain_summary(machine());
    put("OPEN.TXT", "x");
    try {
        native([&] {
            ASSERT_GE(dos_open("OPEN.TXT", 0), 0);
            ASSERT_GT(alloc(50), 0);
            pc::FarBytes v(static_cast<uint16_t>(pc::xfer().seg), 0x900);
            v.get(0x900);
        });
        FAIL() << "no fault";
    } catch (const sim::Fault& f) {
        EXPECT_NE(std::string(f.what()).find("view"), std::string::npos) << f.what();
    }
    EXPECT_EQ(machine().depth(), 0);
    EXPECT_EQ(chain_summary(machine()), before);
    // The machine goes on working.
    EXPECT_EQ(native([] { exit_with(3); }), 3);
}

// --- The bounds as the chain has them, whatever changes it -------------------

// The rule of the bounds check applied to memory as it is now: the chain
// walked from the first control block while its headers are intact; a
// segment that starts an allocated block of it is bounded by that block.
// Paragraphs by segment, -1 where no bound applies.
std::vector<int32_t> bounds_by_rule(const sim::Machine& m, std::vector<uint16_t>* headers = nullptr) {
    std::vector<int32_t> size(sim::Machine::ARENA_END + 1, -1);
    const uint8_t* mem = m.memory();
    uint32_t mcb = sim::Machine::FIRST_MCB;
    while (mcb < sim::Machine::ARENA_END) {
        const uint8_t* p = mem + mcb * 16;
        if (headers) headers->push_back(static_cast<uint16_t>(mcb));  // the damaged one too
        if (p[0] != 'M' && p[0] != 'Z') break;
        uint16_t owner = static_cast<uint16_t>(p[1] | p[2] << 8), paras = static_cast<uint16_t>(p[3] | p[4] << 8);
        if (owner) size[mcb + 1] = paras;
        if (p[0] == 'Z') break;
        mcb += 1u + paras;
    }
    return size;
}

bool faults(sim::Machine& m, uint32_t seg, uint32_t len) {
    try {
        m.check_range(static_cast<uint16_t>(seg), 0, len);
        return false;
    } catch (const sim::Fault&) {
        return true;
    }
}

// Segments of the arena where the machine's check and the rule differ.
std::string bounds_differences(sim::Machine& m) {
    std::vector<int32_t> want = bounds_by_rule(m);
    std::ostringstream diff;
    int n = 0;
    for (uint32_t seg = sim::Machine::FIRST_MCB + 1; seg < sim::Machine::ARENA_END; ++seg) {
        int32_t s = want[seg];
        bool same = s < 0 ? !faults(m, seg, 0x10000)
                          : !faults(m, seg, static_cast<uint32_t>(s) * 16) && faults(m, seg, static_cast<uint32_t>(s) * 16 + 1);
        if (!same && n++ < 5) diff << std::hex << "segment " << seg << ": the rule gives " << std::dec << s << " paragraphs; ";
    }
    return diff.str();
}

// Past the last byte of a block a view, a byte access or a block move
// faults; a segment that starts no allocated block has no bound.
void expect_bound(uint16_t seg, int32_t paras, const char* what) {
    SCOPED_TRACE(what);
    if (paras < 0) {
        EXPECT_NO_THROW(pc::peek8(seg, 0xFFFF));
        EXPECT_NO_THROW(pc::FarBytes(seg, 0x10000));
        return;
    }
    uint32_t end = static_cast<uint32_t>(paras) * 16;
    EXPECT_TRUE(faults(sim::Machine::current(), seg, end + 1));
    if (end > 0xFFFF) {
        EXPECT_NO_THROW(pc::FarBytes(seg, 0x10000));  // no offset reaches past it
        return;
    }
    if (end) {
        EXPECT_NO_THROW(pc::peek8(seg, static_cast<uint16_t>(end - 1)));
    }
    EXPECT_THROW(pc::peek8(seg, static_cast<uint16_t>(end)), sim::Fault);
    EXPECT_THROW(pc::FarBytes(seg, end + 1), sim::Fault);
    uint8_t two[2] = {};
    EXPECT_THROW(pc::copy_to_far(seg, static_cast<uint16_t>(end - 1), two, 2), sim::Fault);
}

// One program changes the chain in every way it can, through DOS and by
// writing control block headers itself (byte and word pokes, block moves,
// fills, a view it took earlier, a DOS read into the header); after each
// change every segment of the arena is bounded exactly as the chain in
// memory says.  The headers it damages are put back at the end.
TEST_F(SimBounds, EveryChangeOfTheChainMovesTheBounds) {
    put("HDR.BIN", std::string("MZ\x00\x00\x10\x00\x01\x00", 8));
    native([&] {
        int32_t h = dos_open("HDR.BIN", 0);
        ASSERT_GE(h, 0);
        const uint8_t* mem = machine().memory();
        const uint32_t arena_lo = sim::Machine::FIRST_MCB * 16u, arena_len = (sim::Machine::ARENA_END - sim::Machine::FIRST_MCB) * 16u;
        std::vector<uint8_t> saved(mem + arena_lo, mem + arena_lo + arena_len);
        // Everything from the free block after this program's PSP on is
        // fair game; the blocks before it are left alone.
        std::vector<uint16_t> headers;
        bounds_by_rule(machine(), &headers);
        const uint16_t region = headers.back();
        ASSERT_EQ(region, sim::Machine::ARENA_END - 1 - machine().dos().largest_free_block());

        uint32_t seed = 12345;
        auto rnd = [&](uint32_t n) {
            seed = seed * 1103515245u + 12345u;
            return (seed >> 8) % n;
        };
        std::vector<uint16_t> mine;
        pc::FarBytes view;
        auto restore = [&] {
            for (uint32_t done = 0; done < arena_len; done += 0x8000)
                pc::copy_to_far(static_cast<uint16_t>((arena_lo + done) >> 4), 0, saved.data() + done,
                                static_cast<uint16_t>(std::min<uint32_t>(0x8000, arena_len - done)));
            mine.clear();
        };
        for (int step = 0; step < 400; ++step) {
            std::vector<uint16_t> now;
            bounds_by_rule(machine(), &now);
            std::vector<uint16_t> targets;
            for (uint16_t p : now)
                if (p >= region) targets.push_back(p);
            targets.push_back(static_cast<uint16_t>(region + rnd(0x400)));
            uint16_t mcb = targets[rnd(static_cast<uint32_t>(targets.size()))];
            // A header field and what goes into it.
            uint16_t field = static_cast<uint16_t>(rnd(3) == 0 ? 0 : 1 + 2 * rnd(2));
            uint16_t value;
            const uint8_t* hp = mem + mcb * 16u;
            if (field == 0) {
                const char types[] = "MZMZX";
                value = static_cast<uint8_t>(types[rnd(5)]);
            } else if (field == 1) {
                const uint16_t owners[] = {0, psp(), 8, 0x1234};
                value = owners[rnd(4)];
            } else {
                uint16_t old = static_cast<uint16_t>(hp[3] | hp[4] << 8);
                value = static_cast<uint16_t>(rnd(2) ? old + rnd(5) - 2 : rnd(0x40));
            }
            uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
            uint16_t width = field == 0 ? 1 : 2;
            std::string what;
            switch (rnd(17)) {
            case 0:
            case 1:
            case 15:
            case 16: {
                what = "allocate";
                int32_t s = alloc(static_cast<uint16_t>(rnd(8) ? 1 + rnd(0x40) : 0x800 + rnd(0x800)));
                if (s > 0) mine.push_back(static_cast<uint16_t>(s));
                break;
            }
            case 2:
                what = "free";
                if (!mine.empty()) {
                    size_t i = rnd(static_cast<uint32_t>(mine.size()));
                    free_block(mine[i]);
                    mine.erase(mine.begin() + static_cast<std::ptrdiff_t>(i));
                }
                break;
            case 3:
                what = "resize";
                if (!mine.empty()) resize(mine[rnd(static_cast<uint32_t>(mine.size()))], static_cast<uint16_t>(rnd(0x80)));
                break;
            case 4: {
                what = "strategy";
                pc::Regs r = regs();
                r.ax = 0x5801;
                r.bx = static_cast<uint16_t>(rnd(3));
                pc::intcall(0x21, &r, &r);
                break;
            }
            case 5:
                what = "poke8";
                for (uint16_t i = 0; i < width; ++i) pc::poke8(mcb, static_cast<uint16_t>(field + i), bytes[i]);
                break;
            case 6:
                what = "poke16";
                if (width == 2) pc::poke16(mcb, field, value);
                else pc::poke8(mcb, field, bytes[0]);
                break;
            case 7:
                what = "copy_to_far";
                pc::copy_to_far(mcb, field, bytes, width);
                break;
            case 8:
                what = "fill_far";
                pc::fill_far(mcb, field, bytes[0], width);
                break;
            case 9:
            case 14: {
                // Through a view taken at an earlier step, at a header
                // inside it if there is one.
                what = "a view taken before";
                uint32_t from = static_cast<uint32_t>(view.seg()) * 16, to = from + view.size();
                std::vector<uint16_t> inside;
                for (uint16_t p : now)
                    if (p * 16u >= from && p * 16u + 5 <= to) inside.push_back(p);
                if (inside.empty()) break;
                mcb = inside[rnd(static_cast<uint32_t>(inside.size()))];
                for (uint16_t i = 0; i < width; ++i) view.set(static_cast<uint16_t>(mcb * 16u + field - from + i), bytes[i]);
                break;
            }
            case 12:
                what = "a new view";
                try {
                    view = pc::FarBytes(static_cast<uint16_t>(std::max<int>(region, mcb - static_cast<int>(rnd(4)))), 0x100 + rnd(0x3000));
                } catch (const sim::Fault&) {
                    // it started an allocated block and ran past it
                }
                break;
            case 10: {
                what = "DOS read";
                pc::Regs r = regs();
                r.ax = 0x4200;
                r.bx = static_cast<uint16_t>(h);
                pc::intcall(0x21, &r, &r);
                r = regs();
                r.ah = 0x3F;
                r.bx = static_cast<uint16_t>(h);
                r.cx = static_cast<uint16_t>(1 + rnd(8));
                r.ds = mcb;
                r.dx = field;
                try {
                    pc::intcall(0x21, &r, &r);
                } catch (const sim::Fault&) {
                    // into a block too short for it
                }
                break;
            }
            case 11:
                what = "restore";
                if (rnd(3) == 0) restore();
                break;
            case 13: {
                what = "a program started and ended";
                if (!machine().dos().mcb_chain_intact() || machine().dos().largest_free_block() < 0x400) break;
                ASSERT_EQ(machine().run_native("C:\\CHILD.EXE", "", [&] {
                    int32_t s = alloc(static_cast<uint16_t>(1 + rnd(0x40)));
                    if (s > 0) {
                        EXPECT_EQ(bounds_differences(machine()), "") << "in the child";
                    }
                }), 0);
                break;
            }
            }
            ASSERT_EQ(bounds_differences(machine()), "") << "step " << step << ": " << what << " at " << std::hex << mcb;
            // A damaged chain leaves DOS unable to allocate; put it back now and then.
            if (!machine().dos().mcb_chain_intact() && rnd(2) == 0) restore();
        }
        restore();
        EXPECT_EQ(bounds_differences(machine()), "");
    });
}

// The blocks of other processes bound accesses as well: a parent's block in
// its child, a child's blocks until it ends, the blocks DOS puts in front of
// free memory while a program runs with little of it, and what 21h/31h
// keeps after the end.
TEST_F(SimBounds, BlocksOfProcessesBoundAccessesAcrossExecExitAndStayingResident) {
    const uint16_t psp_paras = 0x10 + pc::XFER_SIZE / 16;
    uint16_t child_psp = 0, child_block = 0, resident_psp = 0;
    native([&] {
        int32_t a = alloc(16);
        ASSERT_GT(a, 0);
        uint16_t mine = static_cast<uint16_t>(a);
        machine().dos().set_free_paragraphs(0x100);
        ASSERT_EQ(machine().run_native("C:\\CHILD.EXE", "", [&] {
            child_psp = psp();
            int32_t b = alloc(8);
            ASSERT_GT(b, 0);
            child_block = static_cast<uint16_t>(b);
            expect_bound(mine, 16, "the parent's block in the child");
            expect_bound(child_block, 8, "the child's own block");
            expect_bound(child_psp, psp_paras, "the child's PSP and transfer buffer");
            int fillers = 0;
            for (const sim::McbInfo& f : machine().dos().mcb_chain())
                if (f.owner == 8 && f.name == "SD") {
                    expect_bound(f.seg(), f.size, "a block DOS holds while memory is limited");
                    ++fillers;
                }
            EXPECT_GT(fillers, 0);
        }), 0);
        machine().dos().set_free_paragraphs(-1);
        expect_bound(child_block, -1, "the ended child's block");
        expect_bound(child_psp, -1, "the ended child's PSP");
        expect_bound(mine, 16, "the parent's block after the child");
        EXPECT_EQ(machine().run_native("C:\\TSR.EXE", "", [&] {
            resident_psp = psp();
            pc::Regs r = regs();
            r.ax = 0x3100;
            r.dx = 0x20;
            pc::intcall(0x21, &r, &r);
        }), 0);
        expect_bound(resident_psp, 0x20, "what 21h/31h kept");
        EXPECT_EQ(free_block(resident_psp), 0);
        expect_bound(resident_psp, -1, "the resident block freed");
    });
    expect_bound(child_block, -1, "after the parent");
}

// Every change of the chain reaches the bounds check; a write into a header
// that bypasses the machine (host code writing its memory directly without
// telling it) would leave the check with an old chain, and the end of the
// next program says so instead of going on with wrong bounds.
TEST_F(SimBounds, AWriteIntoTheChainThatBypassedTheMachineEndsTheNextProgram) {
    std::vector<sim::McbInfo> chain = machine().dos().mcb_chain();
    ASSERT_GE(chain.size(), 2u);
    uint8_t* owner = machine().memory() + chain[0].mcb * 16u + 1;
    uint8_t was = owner[0];
    owner[0] = static_cast<uint8_t>(was ^ 0x40);  // still owned, by another PSP
    try {
        native([] { ASSERT_GT(alloc(4), 0); });
        FAIL() << "no fault";
    } catch (const sim::Fault& f) {
        EXPECT_NE(std::string(f.what()).find("a write the bounds check did not see"), std::string::npos) << f.what();
    }
    // Told, the machine goes on.
    machine().memory_written(chain[0].mcb * 16u + 1, 1);
    owner[0] = was;
    machine().memory_written(chain[0].mcb * 16u + 1, 1);
    EXPECT_EQ(native([] { exit_with(2); }), 2);
}

}  // namespace
