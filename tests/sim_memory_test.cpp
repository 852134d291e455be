// DOS memory blocks, the control block chain and memory bounds.
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;

class SimMemory : public SimTest {};

sim::McbInfo block_at(sim::Machine& m, uint16_t seg) {
    for (const sim::McbInfo& b : m.mcb_chain())
        if (b.seg() == seg) return b;
    ADD_FAILURE() << "no block at " << seg;
    return {};
}

TEST_F(SimMemory, AllocateResizeFree) {
    native([&] {
        int32_t a = alloc(100);
        ASSERT_GT(a, 0);
        uint16_t seg = static_cast<uint16_t>(a);
        sim::McbInfo b = block_at(m(), seg);
        EXPECT_EQ(b.owner, psp());
        EXPECT_EQ(b.size, 100);
        EXPECT_EQ(b.type, 'M');
        // The block is usable all the way to its end.
        pc::FarBytes view(seg, 1600);
        view.set(1599, 0xAB);
        EXPECT_EQ(pc::peek8(seg, 1599), 0xAB);

        EXPECT_EQ(resize(seg, 50), 0);
        EXPECT_EQ(block_at(m(), seg).size, 50);
        uint16_t maxp = 0;
        EXPECT_EQ(resize(seg, 0xFFFF, &maxp), -8);
        EXPECT_EQ(maxp, 50 + 1 + m().largest_free_block());
        EXPECT_EQ(resize(seg, maxp), 0);  // grows into the free block after it
        EXPECT_EQ(resize(seg, 100), 0);

        uint16_t largest = 0;
        EXPECT_EQ(alloc(0xFFFF, &largest), -8);
        EXPECT_EQ(largest, m().largest_free_block());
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
    std::vector<std::string> before = chain_summary(m());
    uint32_t free_before = m().free_paragraphs_total();
    uint16_t child_psp = 0;
    native([&] {
        child_psp = psp();
        ASSERT_GT(alloc(10), 0);
        ASSERT_GT(alloc(2000), 0);
        int32_t c = alloc(7);
        ASSERT_GT(c, 0);
        resize(static_cast<uint16_t>(c), 70);
    });
    for (const sim::McbInfo& b : m().mcb_chain()) EXPECT_NE(b.owner, child_psp);
    EXPECT_EQ(chain_summary(m()), before);
    EXPECT_EQ(m().free_paragraphs_total(), free_before);
}

TEST_F(SimMemory, FreeMemoryCanBeLimited) {
    std::vector<std::string> before = chain_summary(m());
    m().set_free_paragraphs(1000);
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
    EXPECT_EQ(chain_summary(m()), before);
    m().set_free_paragraphs(-1);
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
    EXPECT_EQ(m().depth(), 0);
}

// --- Bounds of real-mode memory ---------------------------------------------

class SimBounds : public SimTest {};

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

TEST_F(SimBounds, AFaultInsideAProgramReachesTheCallerAndCleansUp) {
    std::vector<std::string> before = chain_summary(m());
    put_file("OPEN.TXT", "x");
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
    EXPECT_EQ(m().depth(), 0);
    EXPECT_EQ(chain_summary(m()), before);
    // The machine goes on working.
    EXPECT_EQ(native([] { exit_with(3); }), 3);
}

}  // namespace
