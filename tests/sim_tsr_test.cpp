// Terminate and stay resident on the simulated PC: what 21h/31h keeps, and
// host routines that go with the memory they were registered in.
#include "tests/pc_fixture.h"
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;

[[noreturn]] void stay_resident(uint16_t paragraphs, uint8_t code) {
    pc::Regs r = regs();
    r.ah = 0x31;
    r.al = code;
    r.dx = paragraphs;
    pc::intcall(0x21, &r, &r);
    std::abort();
}

class SimTsrTest : public BarePcTest {
protected:
    const sim::McbInfo* block(uint16_t seg) {
        chain_ = machine().dos().mcb_chain();
        for (const sim::McbInfo& b : chain_)
            if (b.seg() == seg) return &b;
        return nullptr;
    }
    uint16_t env_of(uint16_t psp) { return machine().read16(psp, 0x2C); }
    std::vector<sim::McbInfo> chain_;
};

// 31h keeps DX paragraphs of the PSP's block (at least 6; a block that
// cannot grow that far stays as it is) and everything else: the
// environment, other blocks, open files.  4Dh tells a resident end.
TEST_F(SimTsrTest, KeepsDxParagraphsAndTheRest) {
    struct {
        uint16_t dx, kept;
    } cases[] = {{0x120, 0x120}, {0x300, 0x300}, {3, 6}, {0xFFFF, 0x300}};
    size_t files = machine().dos().open_file_count();
    for (auto& c : cases) {
        uint16_t psp_seg = 0;
        int32_t other = 0;
        int code = native([&] {
            psp_seg = psp();
            ASSERT_EQ(resize(psp_seg, 0x300), 0);
            // The other block at the top of memory, out of the way of the
            // next run's PSP.
            pc::Regs r = regs();
            r.ax = 0x5801;
            r.bx = 2;
            pc::intcall(0x21, &r, &r);
            other = alloc(0x20);
            r = regs();
            r.ax = 0x5801;
            r.bx = 0;
            pc::intcall(0x21, &r, &r);
            ASSERT_GT(other, 0);
            ASSERT_GE(dos_create("KEPT.DAT"), 0);
            stay_resident(c.dx, 7);
        });
        EXPECT_EQ(code, 7);
        EXPECT_EQ(machine().depth(), 0);
        pc::Regs r = regs();
        r.ah = 0x4D;
        pc::intcall(0x21, &r, &r);
        EXPECT_EQ(r.ax, 0x0307) << "resident end, code 7";

        const sim::McbInfo* b = block(psp_seg);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->owner, psp_seg);
        EXPECT_EQ(b->size, c.kept) << c.dx;
        EXPECT_EQ(b->name, "TEST");
        const sim::McbInfo* e = block(env_of(psp_seg));
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->owner, psp_seg);
        const sim::McbInfo* o = block(static_cast<uint16_t>(other));
        ASSERT_NE(o, nullptr);
        EXPECT_EQ(o->owner, psp_seg);
        EXPECT_EQ(o->size, 0x20);
        EXPECT_EQ(machine().dos().open_file_count(), ++files) << "the file stays open";
    }
    // Later programs run beside the resident ones; the chain holds.
    EXPECT_EQ(native([] {}), 0);
    EXPECT_TRUE(machine().dos().mcb_chain_intact());
}

// A routine registered inside a block goes when the block is freed, when
// its owner ends, and when 31h or 4Ah gives that part back.
TEST_F(SimTsrTest, FreedMemoryTakesItsRoutinesAlong) {
    auto noop = [](pc::Regs&) {};
    pc::Far in_block{}, in_block_end{}, in_psp{}, kept{}, given_back{};
    native([&] {
        int32_t b = alloc(0x10);
        ASSERT_GT(b, 0);
        in_block = pc::Far{0x0000, static_cast<uint16_t>(b)};
        in_block_end = pc::Far{0x00FF, static_cast<uint16_t>(b)};
        in_psp = pc::Far{0x0040, psp()};
        for (pc::Far f : {in_block, in_block_end, in_psp}) machine().set_callback(f, noop);
        ASSERT_EQ(free_block(static_cast<uint16_t>(b)), 0);
        EXPECT_FALSE(machine().has_callback(in_block));
        EXPECT_FALSE(machine().has_callback(in_block_end));
        EXPECT_TRUE(machine().has_callback(in_psp));
    });
    EXPECT_FALSE(machine().has_callback(in_psp));

    // Resident: the kept part keeps its routine.
    native([&] {
        uint16_t p = psp();
        ASSERT_EQ(resize(p, 0x200), 0);
        kept = pc::Far{0x0000, static_cast<uint16_t>(p + 0xFF)};
        given_back = pc::Far{0x0000, static_cast<uint16_t>(p + 0x100)};
        machine().set_callback(kept, noop);
        machine().set_callback(given_back, noop);
        stay_resident(0x100, 0);
    });
    EXPECT_TRUE(machine().has_callback(kept));
    EXPECT_FALSE(machine().has_callback(given_back));

    // Shrinking a block with 4Ah gives the rest back too.
    native([&] {
        uint16_t p = psp();
        ASSERT_EQ(resize(p, 0x100), 0);
        pc::Far tail{0x0000, static_cast<uint16_t>(p + 0x80)};
        machine().set_callback(tail, noop);
        ASSERT_EQ(resize(p, 0x80), 0);
        EXPECT_FALSE(machine().has_callback(tail));
    });
    // Routines outside the DOS arena (the BIOS's) are not touched.
    EXPECT_TRUE(machine().has_callback(machine().builtin_vector(0x21)));
}

// A resident timer handler, installed and then removed the way a TSR
// removes itself: vector back, PSP and environment freed.  It never runs
// again, and a vector left pointing at it leads nowhere instead of into
// memory that is gone.
TEST_F(SimTsrTest, RemovedHandlerNeverRunsAgain) {
    int ticks = 0;
    uint16_t tsr = 0;
    pc::Far old1c = machine().vector(0x1C);
    native([&] {
        tsr = psp();
        ASSERT_EQ(resize(tsr, 0x40), 0);
        pc::Far entry{0x0300, tsr};
        machine().set_callback(entry, [&](pc::Regs& r) {
            ++ticks;
            machine().call_far(old1c, r);
        });
        pc::Regs r = regs();
        r.ax = 0x251C;
        r.ds = entry.seg;
        r.dx = entry.off;
        pc::intcall(0x21, &r, &r);
        stay_resident(0x40, 0);
    });
    machine().advance_ticks(3);
    EXPECT_EQ(ticks, 3);

    native([&] {
        pc::Regs r = regs();
        r.ax = 0x251C;
        r.ds = old1c.seg;
        r.dx = old1c.off;
        pc::intcall(0x21, &r, &r);
        uint16_t env = env_of(tsr);
        EXPECT_EQ(free_block(tsr), 0);
        EXPECT_EQ(free_block(env), 0);
    });
    machine().advance_ticks(3);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(machine().has_callback(pc::Far{0x0300, tsr}));

    // The same removal without putting the vector back.
    native([&] {
        tsr = psp();
        pc::Far entry{0x0100, tsr};
        machine().set_callback(entry, [&](pc::Regs&) { ++ticks; });
        machine().set_vector(0x1C, entry);
        stay_resident(0x20, 0);
    });
    machine().advance_ticks(1);
    EXPECT_EQ(ticks, 4);
    native([&] { EXPECT_EQ(free_block(tsr), 0); });
    EXPECT_THROW(machine().advance_ticks(1), sim::Fault);
    EXPECT_EQ(ticks, 4);
}

}  // namespace
