// The simulated Q7 adapter, its video BIOS and the mouse driver, driven
// through the pc:: interface the way program code drives them; the q7pc
// options of the adapter and the mouse.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <tuple>

#include "sim/hardware/mouse.h"
#include "sim/hardware/png.h"
#include "sim/hardware/q7.h"
#include "sim/shell/shell.h"
#include "tests/png_read.h"
#include "tests/q7_fixture.h"
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;

// --- Register access as a program makes it ------------------------------------

void crtc_out(uint8_t index, uint8_t v) {
    pc::outb(0x3D4, index);
    pc::outb(0x3D5, v);
}
uint8_t crtc_in(uint8_t index) {
    pc::outb(0x3D4, index);
    return pc::inb(0x3D5);
}
void unlock() {
    pc::outw(0x3D4, 0x4838);
    pc::outw(0x3D4, 0xA539);
}
void lock() {
    pc::outw(0x3D4, 0x0038);
    pc::outw(0x3D4, 0x0039);
}
// Bank b onto the window, as a program selects it.
void select_bank(uint8_t b) {
    unlock();
    crtc_out(0x31, static_cast<uint8_t>(crtc_in(0x31) | 0x09));
    crtc_out(0x35, static_cast<uint8_t>((crtc_in(0x35) & 0xF0) | (b & 0x0F)));
    crtc_out(0x51, static_cast<uint8_t>((crtc_in(0x51) & 0xF3) | ((b & 0x30) >> 2)));
    lock();
}

class SimQ7Test : public BareQ7Test {
protected:
    std::vector<sim::Event> events_of(sim::EventKind kind) {
        std::vector<sim::Event> out;
        for (const sim::Event& e : machine().events())
            if (e.kind == kind) out.push_back(e);
        return out;
    }
    std::vector<std::string> crtc_writes() {
        std::vector<std::string> out;
        for (const sim::Event& e : events_of(sim::EventKind::CRTC_WRITE)) out.push_back(sim::describe(e));
        return out;
    }
};

TEST_F(SimQ7Test, ExtendedRegistersTakeWritesOnlyWhileBothLocksAreOpen) {
    // Standard registers are always writable; the locks read back whatever
    // was written to them.
    crtc_out(0x13, 0x50);
    EXPECT_EQ(crtc_in(0x13), 0x50);
    crtc_out(0x38, 0x12);
    crtc_out(0x39, 0x34);
    EXPECT_EQ(crtc_in(0x38), 0x12);
    EXPECT_EQ(crtc_in(0x39), 0x34);

    struct {
        uint8_t cr38, cr39;
        bool open;
    } cases[] = {
        {0x00, 0x00, false}, {0x48, 0x00, false}, {0x00, 0xA5, false},
        {0x48, 0xA4, false}, {0x49, 0xA5, false}, {0x48, 0xA5, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.cr38) << "/" << int(c.cr39));
        q7().set_crtc(0x52, 0x00);
        q7().set_crtc(0x6F, 0x00);
        crtc_out(0x38, c.cr38);
        crtc_out(0x39, c.cr39);
        machine().clear_events();
        crtc_out(0x52, 0xA0);
        crtc_out(0x6F, 0x3C);
        EXPECT_EQ(q7().crtc(0x52), c.open ? 0xA0 : 0x00);
        EXPECT_EQ(q7().crtc(0x6F), c.open ? 0x3C : 0x00);
        // While locked a read gives FFh; the log shows the write ignored.
        EXPECT_EQ(crtc_in(0x52), c.open ? 0xA0 : 0xFF);
        EXPECT_EQ(crtc_writes(), (std::vector<std::string>{c.open ? "CR52 = A0h" : "CR52 = A0h ignored",
                                                            c.open ? "CR6F = 3Ch" : "CR6F = 3Ch ignored"}));
    }
}

TEST_F(SimQ7Test, IdentificationRegistersAreReadOnlyAndComeFromTheConfiguration) {
    struct {
        const char* what;
        sim::Q7Config config;
        uint8_t cr30, cr2e, cr36;
    } cases[] = {
        {"2 MB board", sim::Q7Config::q7_2mb(), 0xD1, 0x00, 0x8E},
        {"1 MB board", sim::Q7Config::q7_1mb(), 0xD1, 0x00, 0xCE},
        {"other chip", [] { sim::Q7Config c; c.chip_id = 0xE1; c.ext_chip_id = 0x11; return c; }(), 0xE1, 0x11, 0x8E},
        {"CR36 given", [] { sim::Q7Config c; c.memory_kb = 1024; c.cr36 = 0x5A; return c; }(), 0xD1, 0x00, 0x5A},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        attach_q7(c.config);
        EXPECT_EQ(crtc_in(0x30), 0xFF);  // locked
        unlock();
        EXPECT_EQ(crtc_in(0x30), c.cr30);
        EXPECT_EQ(crtc_in(0x2E), c.cr2e);
        EXPECT_EQ(crtc_in(0x36), c.cr36);
        crtc_out(0x30, 0x00);
        crtc_out(0x2E, 0x55);
        crtc_out(0x36, 0x00);
        EXPECT_EQ(crtc_in(0x30), c.cr30);
        EXPECT_EQ(crtc_in(0x2E), c.cr2e);
        EXPECT_EQ(crtc_in(0x36), c.cr36);
        lock();
        EXPECT_EQ(q7().memory_size(), c.config.memory_kb * 1024u);
    }
    // The 1 MB preset reports 110b in CR36 bits 7-5, the 2 MB one does not.
    EXPECT_EQ(sim::Q7Config::q7_1mb().cr36_value() & 0xE0, 0xC0);
    EXPECT_NE(sim::Q7Config::q7_2mb().cr36_value() & 0xE0, 0xC0);
}

TEST_F(SimQ7Test, SixteenBitWritesSelectAndSetInOneAccess) {
    machine().clear_events();
    pc::outw(0x3D4, 0x4838);
    pc::outw(0x3D4, 0xA539);
    pc::outw(0x3D4, 0xB15B);
    EXPECT_EQ(q7().crtc(0x5B), 0xB1);
    EXPECT_EQ(pc::inb(0x3D4), 0x5B);  // the index stays on the register set
    EXPECT_EQ(pc::inw(0x3D4), 0xB15B);
    std::vector<std::string> log;
    for (const sim::Event& e : machine().events()) log.push_back(sim::describe(e));
    EXPECT_EQ(log, (std::vector<std::string>{"out 3D4h, 4838h (16-bit)", "CR38 = 48h", "out 3D4h, A539h (16-bit)",
                                             "CR39 = A5h", "out 3D4h, B15Bh (16-bit)", "CR5B = B1h"}));
    // Port reads are logged only when asked for.
    machine().set_log_port_reads(true);
    machine().clear_events();
    pc::inw(0x3D4);
    pc::inb(0x3C4);
    ASSERT_EQ(machine().events().size(), 2u);
    EXPECT_EQ(sim::describe(machine().events()[0]), "in 3D4h = B15Bh (16-bit)");
    EXPECT_EQ(sim::describe(machine().events()[1]), "in 3C4h = 00h");
}

TEST_F(SimQ7Test, FlagRegistersDecodeToTheRateOfTheNextModeSet) {
    struct {
        uint8_t cr52, cr5b;
        const char* rates[4];
    } cases[] = {
        {0x00, 0x00, {"60 Hz", "56 Hz", "43i Hz", "43i Hz"}},
        {0xA0, 0xB1, {"75 Hz", "75 Hz", "75 Hz", "72 Hz"}},
        {0x10, 0x00, {"72 Hz", "56 Hz", "43i Hz", "43i Hz"}},
        {0x20, 0x00, {"75 Hz", "56 Hz", "43i Hz", "43i Hz"}},
        {0x30, 0x00, {"undefined (field 3)", "56 Hz", "43i Hz", "43i Hz"}},
        // 800x600's field straddles the two registers.
        {0x80, 0x00, {"60 Hz", "60 Hz", "43i Hz", "43i Hz"}},
        {0x00, 0x01, {"60 Hz", "72 Hz", "43i Hz", "43i Hz"}},
        {0x80, 0x01, {"60 Hz", "75 Hz", "43i Hz", "43i Hz"}},
        {0x00, 0x02, {"60 Hz", "undefined (field 4)", "43i Hz", "43i Hz"}},
        {0x00, 0x04, {"60 Hz", "56 Hz", "undefined (field 1)", "43i Hz"}},
        {0x00, 0x08, {"60 Hz", "56 Hz", "60 Hz", "43i Hz"}},
        {0x00, 0x0C, {"60 Hz", "56 Hz", "70 Hz", "43i Hz"}},
        {0x00, 0x10, {"60 Hz", "56 Hz", "75 Hz", "43i Hz"}},
        {0x00, 0x40, {"60 Hz", "56 Hz", "43i Hz", "45i Hz"}},
        {0x00, 0x80, {"60 Hz", "56 Hz", "43i Hz", "60 Hz"}},
        {0x00, 0xC0, {"60 Hz", "56 Hz", "43i Hz", "75 Hz"}},
        {0x00, 0xE0, {"60 Hz", "56 Hz", "43i Hz", "undefined (field 7)"}},
        // Bits 0-3 of CR52 belong to no resolution.
        {0x0F, 0x00, {"60 Hz", "56 Hz", "43i Hz", "43i Hz"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.cr52) << "/" << int(c.cr5b));
        unlock();
        crtc_out(0x52, c.cr52);
        crtc_out(0x5B, c.cr5b);
        lock();
        for (int r = 0; r < 4; r++) EXPECT_EQ(q7().bios_refresh_rate(r).label(), c.rates[r]) << "resolution " << r;
    }
    sim::RefreshRate r = sim::decode_refresh_rate(0x00, 0x40, 3);
    EXPECT_EQ(r.hz, 45);
    EXPECT_TRUE(r.interlaced);
    EXPECT_TRUE(r.known);
    EXPECT_EQ(r.field, 2);
    EXPECT_THROW(sim::decode_refresh_rate(0, 0, 4), sim::Fault);
}

TEST_F(SimQ7Test, BanksPutTheWindowOntoDisplayMemory) {
    ASSERT_EQ(video(0x4F02, 0x101).ax, 0x004F);
    struct {
        uint8_t bank;
        uint32_t at;  // where A000:1234 lands, or ~0 when past the memory
    } cases[] = {
        {0, 0x01234}, {1, 0x11234}, {15, 0xF1234}, {16, 0x101234}, {31, 0x1F1234}, {32, ~0u}, {63, ~0u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.bank));
        std::fill(q7().memory().begin(), q7().memory().end(), 0);
        select_bank(c.bank);
        EXPECT_EQ(q7().bank(), c.bank);
        uint32_t dropped = q7().dropped_writes();
        pc::poke8(0xA000, 0x1234, 0x5A);
        if (c.at == ~0u) {
            // Past 2 MB: nothing is there.
            EXPECT_EQ(q7().dropped_writes(), dropped + 1);
            EXPECT_EQ(pc::peek8(0xA000, 0x1234), 0xFF);
            EXPECT_EQ(std::count(q7().memory().begin(), q7().memory().end(), 0x5A), 0);
        } else {
            EXPECT_EQ(q7().memory()[c.at], 0x5A);
            EXPECT_EQ(pc::peek8(0xA000, 0x1234), 0x5A);
            EXPECT_EQ(std::count(q7().memory().begin(), q7().memory().end(), 0x5A), 1);
        }
    }
    // Banking needs both CR31 bits; without them the window shows bank 0.
    for (uint8_t cr31 : {0x00, 0x01, 0x08}) {
        select_bank(5);
        unlock();
        crtc_out(0x31, cr31);
        lock();
        EXPECT_EQ(q7().bank(), 0u) << int(cr31);
        pc::poke8(0xA000, 0x0010, cr31 | 0x80);
        EXPECT_EQ(q7().memory()[0x10], cr31 | 0x80);
    }
    // A mode set puts the bank back to 0.
    select_bank(7);
    video(0x4F02, 0x101);
    EXPECT_EQ(q7().bank(), 0u);
    // The ordinary memory under the window is not what programs see.
    pc::poke8(0xA000, 0, 0x77);
    EXPECT_EQ(machine().memory()[0xA0000], 0x00);
}

TEST_F(SimQ7Test, BlockMovesAndViewsOfTheWindow) {
    ASSERT_EQ(video(0x4F02, 0x105).ax, 0x004F);
    select_bank(2);
    const char text[] = "through the window";
    pc::copy_to_far(0xA000, 0xFFF8, text, sizeof text);  // wraps inside the segment
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&q7().memory()[0x2FFF8]), 8), "through ");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(&q7().memory()[0x20000])), "the window");
    char back[sizeof text];
    pc::copy_from_far(back, 0xA000, 0xFFF8, sizeof text);
    EXPECT_STREQ(back, text);
    pc::fill_far(0xA000, 0x100, 0xEE, 16);
    EXPECT_EQ(q7().memory()[0x2010F], 0xEE);
    // A move from ordinary memory into the window crosses A0000h byte by
    // byte: the part below goes to memory, the rest to the adapter.
    pc::fill_far(0x9FFF, 0x0008, 0x11, 16);
    EXPECT_EQ(machine().memory()[0x9FFFF], 0x11);
    EXPECT_EQ(q7().memory()[0x20007], 0x11);
    EXPECT_EQ(q7().memory()[0x20008], 'o');

    // A byte view keeps the bank it was made in.
    pc::FarBytes view(0xA000, 0x10000);
    view.set(5, 0x42);
    select_bank(3);
    view.set(6, 0x43);
    EXPECT_EQ(q7().memory()[0x20005], 0x42);
    EXPECT_EQ(q7().memory()[0x20006], 0x43);
    EXPECT_THROW(machine().host_pointer(0x9FFF, 0x0000, 64), sim::Fault);  // across the window's edge
    select_bank(40);
    EXPECT_THROW(pc::FarBytes(0xA000, 16), sim::Fault);  // past the memory
    video(0x0012);
    EXPECT_THROW(pc::FarBytes(0xA000, 16), sim::Fault);  // planar

    // The ROM keeps its bytes.
    pc::poke8(0xC000, 0x7FF0, 'X');
    pc::fill_far(0xC000, 0, 0, 4);
    EXPECT_EQ(pc::peek8(0xC000, 0x7FF0), Q7_BOARD_SIGNATURE[0]);
    EXPECT_EQ(pc::peek16(0xC000, 0), 0xAA55);
}

TEST_F(SimQ7Test, PlanarWritesGoToThePlanesOfTheMapMask) {
    ASSERT_EQ(video(0x4F02, 0x106).ax, 0x004F);
    EXPECT_EQ(q7().mode().width, 1280);
    // Map mask = colour, FFh written: eight pixels of that colour.
    for (uint8_t colour = 0; colour < 16; colour++) {
        pc::outb(0x3C4, 2);
        pc::outb(0x3C5, colour);
        pc::poke8(0xA000, colour, 0xFF);
    }
    for (int x = 0; x < 128; x++) EXPECT_EQ(q7().pixel(x, 0), x / 8) << x;
    EXPECT_EQ(q7().pixel(128, 0), 0);
    // A byte that is not all ones sets only its pixels (left pixel = bit 7).
    pc::outb(0x3C5, 0x0A);
    pc::poke8(0xA000, 160, 0x81);  // row 1
    std::vector<int> row1;
    for (int x = 0; x < 8; x++) row1.push_back(q7().pixel(x, 1));
    EXPECT_EQ(row1, (std::vector<int>{10, 0, 0, 0, 0, 0, 0, 10}));
    // Four banks make one 64 KB window of planar addresses.
    select_bank(4);
    pc::outb(0x3C4, 2);
    pc::outb(0x3C5, 0x09);
    pc::poke8(0xA000, 0, 0xFF);
    // planar address 65536: row 409, byte 96.
    EXPECT_EQ(q7().pixel(768, 409), 9);
    EXPECT_EQ(q7().pixel(767, 409), 0);
    // Reads give the plane that GR4 selects.
    select_bank(0);
    for (uint8_t plane = 0; plane < 4; plane++) {
        pc::outb(0x3CE, 4);
        pc::outb(0x3CF, plane);
        EXPECT_EQ(pc::peek8(0xA000, 5), (5 >> plane) & 1 ? 0xFF : 0x00) << int(plane);
    }
    // Bit mask with the latches: a read, then a write that changes only
    // the masked pixels.
    pc::outb(0x3C4, 2);
    pc::outb(0x3C5, 0x0F);
    pc::outb(0x3CE, 8);
    pc::outb(0x3CF, 0x0F);
    (void)pc::peek8(0xA000, 5);
    pc::poke8(0xA000, 5, 0x00);
    for (int x = 40; x < 48; x++) EXPECT_EQ(q7().pixel(x, 0), x < 44 ? 5 : 0) << x;
    // Set/reset: colour 3 wherever the bit mask allows, whatever is written.
    pc::outb(0x3CF, 0xFF);
    pc::outb(0x3CE, 0);
    pc::outb(0x3CF, 0x03);
    pc::outb(0x3CE, 1);
    pc::outb(0x3CF, 0x0F);
    pc::poke8(0xA000, 200, 0x00);
    EXPECT_EQ(q7().pixel(320, 1), 3);
    EXPECT_EQ(q7().pixel(327, 1), 3);
    EXPECT_THROW(q7().pixel(1280, 0), sim::Fault);
}

TEST_F(SimQ7Test, DacEntriesAdvanceAfterEachTriple) {
    pc::outb(0x3C8, 254);
    for (uint8_t v : {1, 2, 3, 4, 5, 6, 0x7F, 0x40, 0x3F}) pc::outb(0x3C9, v);
    EXPECT_EQ(q7().palette(254), (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(q7().palette(255), (std::array<uint8_t, 3>{4, 5, 6}));
    EXPECT_EQ(q7().palette(0), (std::array<uint8_t, 3>{0x3F, 0x00, 0x3F}));  // wrapped; six bits kept
    EXPECT_EQ(pc::inb(0x3C8), 1);
    pc::outb(0x3C7, 255);
    std::vector<int> read;
    for (int i = 0; i < 6; i++) read.push_back(pc::inb(0x3C9));
    EXPECT_EQ(read, (std::vector<int>{4, 5, 6, 0x3F, 0, 0x3F}));
    // A new index starts a new triple.
    pc::outb(0x3C8, 9);
    pc::outb(0x3C9, 7);
    pc::outb(0x3C8, 9);
    for (uint8_t v : {8, 9, 10}) pc::outb(0x3C9, v);
    EXPECT_EQ(q7().palette(9), (std::array<uint8_t, 3>{8, 9, 10}));
    pc::outb(0x3CD, 0x5C);
    EXPECT_EQ(q7().port_3cd(), 0x5C);
    EXPECT_EQ(pc::inb(0x3CD), 0x5C);
}

TEST_F(SimQ7Test, GeneralInputPortFollowsTheOutputPort) {
    // With CR55 bit 2 set, 3C8h reads the DDC lines (bit 0 data, bit 1
    // clock); without a monitor only the adapter's own drivers pull them.
    pc::outb(0x3C8, 0x21);
    unlock();
    crtc_out(0x55, 0x04);
    struct {
        uint8_t cr5c, lines;
    } cases[] = {{0x00, 3}, {0x10, 2}, {0x20, 1}, {0x30, 0}};
    for (const auto& c : cases) {
        crtc_out(0x5C, c.cr5c);
        EXPECT_EQ(pc::inb(0x3C8) & 3, c.lines) << int(c.cr5c);
    }
    crtc_out(0x55, 0x00);
    EXPECT_EQ(pc::inb(0x3C8), 0x21);
    lock();
    // Vertical retrace comes round once a frame of port accesses (here
    // status reads alone).
    int starts = 0;
    bool before = true;
    for (uint32_t i = 0; i < 3 * sim::Q7::FRAME_ACCESSES; i++) {
        bool now = pc::inb(0x3DA) & 0x08;
        if (now && !before) starts++;
        before = now;
    }
    EXPECT_EQ(starts, 3);
}

TEST_F(SimQ7Test, VbeModesAcceptedOrRefusedPerMemory) {
    struct {
        uint16_t bx;
        bool one_mb;
        uint16_t ax;
        int width, height, bpp;
    } cases[] = {
        {0x101, false, 0x004F, 640, 480, 8},    {0x103, false, 0x004F, 800, 600, 8},
        {0x105, false, 0x004F, 1024, 768, 8},   {0x106, false, 0x004F, 1280, 1024, 4},
        {0x107, false, 0x004F, 1280, 1024, 8},  {0x207, false, 0x004F, 1152, 864, 8},
        {0x120, false, 0x004F, 1600, 1200, 8},  {0x106, true, 0x004F, 1280, 1024, 4},
        {0x207, true, 0x004F, 1152, 864, 8},    {0x107, true, 0x014F, 0, 0, 0},
        {0x120, true, 0x014F, 0, 0, 0},         {0x102, false, 0x014F, 0, 0, 0},
        {0x4101, false, 0x014F, 0, 0, 0},  // linear frame buffer
        {0x0012, false, 0x004F, 640, 480, 4},   {0x0003, false, 0x004F, 720, 400, 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.bx << (c.one_mb ? " 1 MB" : " 2 MB"));
        sim::Q7Config config = c.one_mb ? sim::Q7Config::q7_1mb() : sim::Q7Config::q7_2mb();
        attach_q7(config);
        machine().clear_events();
        EXPECT_EQ(video(0x4F02, c.bx).ax, c.ax);
        auto sets = events_of(sim::EventKind::MODE_SET);
        ASSERT_EQ(sets.size(), 1u);
        EXPECT_EQ(sets[0].ok, c.ax == 0x004F);
        EXPECT_EQ(sets[0].vbe, true);
        pc::Regs cur = video(0x4F03);
        EXPECT_EQ(cur.ax, 0x004F);
        if (c.ax == 0x004F) {
            EXPECT_EQ(cur.bx, c.bx);
            EXPECT_EQ(q7().mode().width, c.width);
            EXPECT_EQ(q7().mode().height, c.height);
            EXPECT_EQ(q7().mode().bpp, c.bpp);
        } else {
            EXPECT_EQ(cur.bx, 0x0003);  // the power-on mode stays
        }
    }
    // A function this BIOS lacks leaves AL not 4Fh.
    EXPECT_NE(video(0x4F0A).al, 0x4F);
}

TEST_F(SimQ7Test, ModeSetAppliesTheRateOfTheFlagRegisters) {
    unlock();
    crtc_out(0x52, 0xA0);
    crtc_out(0x5B, 0xB1);
    lock();
    machine().clear_events();
    for (uint16_t mode : {0x101, 0x103, 0x105, 0x106, 0x107, 0x207, 0x120}) video(0x4F02, mode);
    video(0x0012);
    video(0x0014);  // not in the table: ignored
    std::vector<std::string> log;
    for (const sim::Event& e : events_of(sim::EventKind::MODE_SET)) log.push_back(sim::describe(e));
    EXPECT_EQ(log, (std::vector<std::string>{
                       "mode 101h (VBE) 640x480x8 set, 75 Hz",
                       "mode 103h (VBE) 800x600x8 set, 75 Hz",
                       "mode 105h (VBE) 1024x768x8 set, 75 Hz",
                       "mode 106h (VBE) 1280x1024x4 set, 72 Hz",
                       "mode 107h (VBE) 1280x1024x8 set, 72 Hz",
                       "mode 207h (VBE) 1152x864x8 set, fixed timing",
                       "mode 120h (VBE) 1600x1200x8 set, fixed timing",
                       "mode 12h 640x480x4 set, fixed timing",
                       "mode 14h refused",
                   }));
    EXPECT_EQ(q7().mode().number, 0x12);
    EXPECT_FALSE(q7().mode_set_by_vbe());
    // The rate is taken at the mode set, not later.
    video(0x4F02, 0x101);
    unlock();
    crtc_out(0x52, 0x00);
    lock();
    EXPECT_EQ(q7().mode_rate().label(), "75 Hz");
    EXPECT_EQ(q7().bios_refresh_rate(0).label(), "60 Hz");
}

TEST_F(SimQ7Test, BiosModeServicesAndMemoryClearing) {
    EXPECT_EQ(pc::peek8(0x40, 0x49), 0x03);  // power-on text mode
    pc::Regs r = video(0x0F00);
    EXPECT_EQ(r.al, 0x03);
    EXPECT_EQ(r.ah, 80);
    pc::poke16(0xB800, 0, 0x1F41);
    video(0x0083);  // bit 7: keep the screen
    EXPECT_EQ(pc::peek16(0xB800, 0), 0x1F41);
    video(0x0003);
    EXPECT_EQ(pc::peek16(0xB800, 0), 0x0720);
    video(0x0012);
    EXPECT_EQ(video(0x0F00).al, 0x12);
    EXPECT_EQ(pc::peek8(0x40, 0x49), 0x12);
    EXPECT_EQ(pc::peek8(0x40, 0x84), 29);

    // Bit 15 of BX keeps display memory, clear clears it.
    video(0x4F02, 0x101);
    pc::poke8(0xA000, 0, 0x99);
    video(0x4F02, 0x8101);
    EXPECT_EQ(q7().pixel(0, 0), 0x99);
    EXPECT_EQ(video(0x4F03).bx, 0x101);
    video(0x4F02, 0x101);
    EXPECT_EQ(q7().pixel(0, 0), 0x00);
    EXPECT_THROW(q7().pixel(640, 0), sim::Fault);
    video(0x0003);
    EXPECT_THROW(q7().pixel(0, 0), sim::Fault);  // text mode has no pixels

    // A mode set loads the standard colours: in a 16-colour mode the 64 of
    // the six bits rgbRGB (capitals 42, small letters 21), the rest of the
    // DAC staying; in a 256-colour mode all 256 (the 16 colours, a grey
    // ramp, the colour wheel of three intensities and saturations, black).
    struct Entry {
        int entry;
        std::array<uint8_t, 3> rgb;
    };
    const Entry sixteen[] = {
        {0x01, {0, 0, 42}},   {0x06, {42, 42, 0}},  {0x07, {42, 42, 42}}, {0x14, {42, 21, 0}},
        {0x38, {21, 21, 21}}, {0x3F, {63, 63, 63}}, {0x2A, {21, 42, 21}}, {0x40, {9, 9, 9}},
        {0xFF, {9, 9, 9}},
    };
    const Entry two_five_six[] = {
        {0x06, {42, 21, 0}}, {0x10, {0, 0, 0}},  {0x1F, {63, 63, 63}}, {0x20, {0, 0, 63}},  {0x28, {63, 0, 0}},
        {0x30, {0, 63, 0}},  {0x38, {31, 31, 63}}, {0x68, {0, 0, 28}}, {0xB0, {0, 0, 16}}, {0xF7, {11, 12, 16}},
        {0xF8, {0, 0, 0}},   {0xFF, {0, 0, 0}},
    };
    for (const auto& [mode, vbe, table, n] :
         {std::tuple{0x12, false, sixteen, std::size(sixteen)}, std::tuple{0x101, true, two_five_six, std::size(two_five_six)}}) {
        SCOPED_TRACE(mode);
        pc::outb(0x3C8, 0);
        for (int i = 0; i < 256 * 3; i++) pc::outb(0x3C9, 9);
        video(vbe ? 0x4F02 : mode, vbe ? mode : 0);
        for (size_t i = 0; i < n; i++) EXPECT_EQ(q7().palette(table[i].entry), table[i].rgb) << table[i].entry;
    }
}

TEST_F(SimQ7Test, RomSignaturePresentAbsentOrGiven) {
    struct {
        const char* what;
        std::string signature;
        const char bytes[5];
    } cases[] = {
        {"default", sim::Q7_DEFAULT_SIGNATURE, Q7_BOARD_SIGNATURE},
        {"other", "ABCD", "ABCD"},
        {"none", "", {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::Q7Config config;
        config.signature = c.signature;
        attach_q7(config);
        for (uint16_t i = 0; i < 4; i++) EXPECT_EQ(pc::peek8(0xC000, 0x7FF0 + i), static_cast<uint8_t>(c.bytes[i]));
        EXPECT_EQ(pc::peek16(0xC000, 0), 0xAA55);
    }
    sim::Q7Config bad;
    bad.signature = "TOO LONG";
    EXPECT_THROW(attach_q7(bad), sim::Fault);
    bad = sim::Q7Config();
    bad.memory_kb = 1000;
    EXPECT_THROW(attach_q7(bad), sim::Fault);
}

TEST_F(SimQ7Test, WithoutAnAdapterNothingAnswers) {
    new_machine();
    EXPECT_EQ(machine().q7(), nullptr);
    for (uint16_t port : {0x3D4, 0x3D5, 0x3C5, 0x3C9, 0x3DA}) EXPECT_EQ(pc::inb(port), 0xFF) << port;
    pc::outw(0x3D4, 0x4838);
    pc::outw(0x3D4, 0xA539);
    EXPECT_EQ(crtc_in(0x30), 0xFF);
    for (uint16_t i = 0; i < 4; i++) EXPECT_EQ(pc::peek8(0xC000, 0x7FF0 + i), 0);
    pc::poke8(0xA000, 0, 0x12);  // plain memory
    EXPECT_EQ(machine().memory()[0xA0000], 0x12);
    // A plain VGA BIOS: the standard modes, no VBE (AX comes back as it
    // went in).
    EXPECT_EQ(video(0x4F02, 0x101).ax, 0x4F02);
    EXPECT_EQ(video(0x4F10, 0x0001).ax, 0x4F10);
    video(0x0012);
    EXPECT_EQ(video(0x0F00).al, 0x12);
    video(0x0020);  // no such mode: ignored
    EXPECT_EQ(video(0x0F00).al, 0x12);
    video(0x0001);
    EXPECT_EQ(video(0x0F00).ax, 0x2801);
    // Port writes are logged all the same.
    EXPECT_EQ(sim::describe(machine().events().back()), "out 3D4h, 30h");
    sim::Q7Config c;
    machine().attach_q7(c);
    EXPECT_THROW(machine().attach_q7(c), sim::Fault);
}

// The whole screen of a 256-colour mode as HZTUNE draws it: byte by byte
// through the window, a bank switch at each wrap.
TEST_F(SimQ7Test, StreamThroughTheBanksFillsTheScreenInOrder) {
    ASSERT_EQ(video(0x4F02, 0x120).ax, 0x004F);
    uint8_t bank = 0;
    uint16_t offset = 0;
    for (int y = 0; y < 1200; y++)
        for (int x = 0; x < 1600; x++) {
            pc::poke8(0xA000, offset, static_cast<uint8_t>(x + 3 * y));
            if (++offset == 0) select_bank(++bank);
        }
    EXPECT_EQ(q7().dropped_writes(), 0u);
    std::vector<uint8_t> pic = q7().picture();
    ASSERT_EQ(pic.size(), 1600u * 1200u);
    size_t wrong = 0;
    for (int y = 0; y < 1200; y++)
        for (int x = 0; x < 1600; x++)
            if (pic[static_cast<size_t>(y) * 1600 + x] != static_cast<uint8_t>(x + 3 * y)) wrong++;
    EXPECT_EQ(wrong, 0u);
    EXPECT_EQ(q7().pixel(1599, 1199), static_cast<uint8_t>(1599 + 3 * 1199));
}

// --- PNG capture ----------------------------------------------------------------

TEST_F(SimQ7Test, PngCaptureOfTheScreen) {
    video(0x4F02, 0x101);
    pc::outb(0x3C8, 0);
    for (uint8_t v : {0, 0, 0, 63, 0, 0, 0, 63, 0}) pc::outb(0x3C9, v);
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) q7().memory()[static_cast<size_t>(y) * 640 + x] = static_cast<uint8_t>((x / 320) + (y / 240));
    std::string path = host("shot.png");
    ASSERT_TRUE(q7().write_png(path));
    simtest::PngPicture png = simtest::read_png(path);
    ASSERT_EQ(png.error, "");
    EXPECT_EQ(png.format, static_cast<uint32_t>(PNG_FORMAT_RGB));
    EXPECT_EQ(png.width, 640u);
    EXPECT_EQ(png.height, 480u);
    ASSERT_EQ(png.rgb.size(), 480u * 640 * 3);
    auto px = [&](int x, int y) {
        std::array<uint8_t, 3> c = png.at(static_cast<uint32_t>(x), static_cast<uint32_t>(y));
        return std::array<int, 3>{c[0], c[1], c[2]};
    };
    EXPECT_EQ(px(0, 0), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(px(639, 0), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(px(639, 479), (std::array<int, 3>{0, 255, 0}));
    EXPECT_FALSE(q7().write_png(host("no/such/dir/shot.png")));
    video(0x0003);
    EXPECT_THROW(q7().write_png(path), sim::Fault);
}

// --- Mouse ------------------------------------------------------------------------

class SimMouseTest : public BarePcTest {};

TEST_F(SimMouseTest, WithoutADriverEveryRegisterComesBack) {
    for (uint16_t ax : {0x0000, 0x0021, 0x0003, 0x0005}) {
        pc::Regs r = mouse(ax, 0x1234, 0x5678, 0x9ABC);
        EXPECT_EQ(r.ax, ax);
        EXPECT_EQ(r.bx, 0x1234);
        EXPECT_EQ(r.cx, 0x5678);
        EXPECT_EQ(r.dx, 0x9ABC);
    }
}

TEST_F(SimMouseTest, ResetsAndTheCursorCount) {
    sim::Mouse& ms = machine().attach_mouse(3);
    EXPECT_THROW(machine().attach_mouse(), sim::Fault);
    for (uint16_t ax : {0x0000, 0x0021}) {
        pc::Regs r = mouse(ax);
        EXPECT_EQ(r.ax, 0xFFFF);
        EXPECT_EQ(r.bx, 3);
    }
    EXPECT_EQ(ms.resets(), 2);
    EXPECT_FALSE(ms.cursor_shown());
    mouse(1);
    mouse(1);  // shown at 0, no higher
    EXPECT_EQ(ms.cursor_count(), 0);
    mouse(2);
    mouse(2);
    mouse(1);
    EXPECT_FALSE(ms.cursor_shown());
    mouse(1);
    EXPECT_TRUE(ms.cursor_shown());
    mouse(0);
    EXPECT_FALSE(ms.cursor_shown());
    // Position at the centre of the text-mode range; 0004h clamps.
    pc::Regs r = mouse(3);
    EXPECT_EQ(r.cx, 320);
    EXPECT_EQ(r.dx, 100);
    mouse(4, 0, 5000, 50);
    r = mouse(3);
    EXPECT_EQ(r.cx, 639);
    EXPECT_EQ(r.dx, 50);
    mouse(7, 0, 100, 10);  // reversed range
    mouse(8, 0, 20, 30);
    r = mouse(3);
    EXPECT_EQ(r.cx, 100);
    EXPECT_EQ(r.dx, 30);
}

TEST_F(SimMouseTest, ScriptedButtonsOneStepPerPoll) {
    sim::Mouse& ms = machine().attach_mouse();
    mouse(0);
    ms.script({sim::move_to(10, 20), sim::press_left, sim::hold(sim::MOUSE_LEFT, 2), sim::release,
               sim::move_to(30, 40, sim::MOUSE_RIGHT), sim::press_left, sim::press_middle});
    struct {
        uint16_t ax, bx;
        uint16_t state, count, x, y;
    } polls[] = {
        {3, 0, 0, 0, 10, 20},  // moved, nothing held
        {5, 0, 1, 1, 10, 20},  // left pressed: one press at 10,20
        {5, 0, 1, 0, 10, 20},  // held: no new press since the last call
        {3, 0, 1, 0, 10, 20},  // still held (the step lasts two polls)
        {5, 1, 0, 0, 0, 0},    // released; no right presses yet
        {5, 1, 2, 1, 30, 40},  // right pressed where it moved
        {5, 0, 1, 1, 30, 40},  // left again, pressed where the mouse is now
        {5, 0, 0, 0, 0, 0},    // a 2-button mouse has no middle button: all released
        {5, 0, 0, 0, 0, 0},    // script used up: released
    };
    for (const auto& p : polls) {
        SCOPED_TRACE(&p - polls);
        pc::Regs r = mouse(p.ax, p.bx);
        EXPECT_EQ(r.ax == 3 ? r.bx : r.ax, p.state);
        if (p.ax == 3) {
            EXPECT_EQ(r.cx, p.x);
            EXPECT_EQ(r.dx, p.y);
        } else {
            EXPECT_EQ(r.bx, p.count);
            if (p.count) {
                EXPECT_EQ(r.cx, p.x);
                EXPECT_EQ(r.dx, p.y);
            }
        }
    }
    EXPECT_EQ(ms.steps_left(), 0u);
    // Releases: two of the left button, at 10,20 and at 30,40.
    pc::Regs r = mouse(6, 0);
    EXPECT_EQ(r.bx, 2);
    EXPECT_EQ(r.cx, 30);
}

TEST_F(SimMouseTest, PollingWhileHeldEndsAndAnEmptyScriptEndsTheRun) {
    sim::Mouse& ms = machine().attach_mouse();
    ms.script({sim::hold(sim::MOUSE_LEFT, 500)});
    int polls = 0;
    while (mouse(5).ax & 7) polls++;
    EXPECT_EQ(polls, 500);
    // Nothing more will come: a program waiting for a click is stopped.
    uint32_t empty_polls = 0;
    bool stopped = false;
    try {
        for (; empty_polls < 2 * sim::Machine::POLL_LIMIT; empty_polls++) mouse(3);
    } catch (const sim::Fault& f) {
        stopped = true;
        EXPECT_NE(std::string(f.what()).find("mouse poll"), std::string::npos) << f.what();
    }
    EXPECT_TRUE(stopped);
    EXPECT_LT(empty_polls, sim::Machine::POLL_LIMIT + 1);
    // A step taken starts the count afresh.
    machine().input_activity();
    for (uint32_t i = 0; i < sim::Machine::POLL_LIMIT - 10; i++) mouse(3);
    ms.script({sim::press_right});
    EXPECT_EQ(mouse(3).bx, sim::MOUSE_RIGHT);
    for (uint32_t i = 0; i < sim::Machine::POLL_LIMIT - 10; i++) mouse(3);
}

TEST_F(SimMouseTest, RangeFollowsTheGraphicsMode) {
    machine().attach_q7(sim::Q7Config::q7_2mb());
    machine().attach_mouse();
    video(0x4F02, 0x105);
    mouse(0);
    pc::Regs r = mouse(3);
    EXPECT_EQ(r.cx, 512);
    EXPECT_EQ(r.dx, 384);
    mouse(4, 0, 2000, 2000);
    r = mouse(3);
    EXPECT_EQ(r.cx, 1023);
    EXPECT_EQ(r.dx, 767);
}

// --- Keys typed later -------------------------------------------------------------

class SimLaterKeysTest : public BarePcTest {};

TEST_F(SimLaterKeysTest, HeldBackFromPollsGivenAtOnceToAWait) {
    auto key_waiting = [] {
        pc::Regs r = regs();
        r.ah = 0x0B;
        pc::intcall(0x21, &r, &r);
        return r.al == 0xFF;
    };
    auto read_key = [] {
        pc::Regs r = regs();
        r.ah = 0x08;
        pc::intcall(0x21, &r, &r);
        return static_cast<char>(r.al);
    };
    native([&] {
        machine().feed_input("a");
        machine().feed_input_later("b", 2);
        machine().feed_input("c");  // after "b"
        EXPECT_TRUE(key_waiting());
        EXPECT_EQ(read_key(), 'a');
        // A program that empties the keyboard first finds nothing...
        EXPECT_FALSE(key_waiting());
        EXPECT_FALSE(key_waiting());
        // ...and then the key it waits for.
        EXPECT_TRUE(key_waiting());
        EXPECT_EQ(read_key(), 'b');
        EXPECT_EQ(read_key(), 'c');
        machine().feed_input_later("d", 1000);
        EXPECT_EQ(read_key(), 'd');  // a wait takes it at once
        EXPECT_FALSE(key_waiting());
    });
}

// --- q7pc ----------------------------------------------------------------------------

class SimQ7ShellTest : public SimQ7Test {};

TEST_F(SimQ7ShellTest, Q7pcAdapterAndMouseOptions) {
    struct {
        std::string args;
        std::string says;
    } cases[] = {
        {"", "CR52 = 00h  CR5B = 00h"},
        {"--adapter q7-1mb", "CR52 = 00h"},
        {"--adapter=chip=E1,ext=11,mem=1,sig=none", "CR52 = 00h"},
        {"--adapter none", "No Q7 display adapter in this PC"},
        {"--mouse off", "CR52 = 00h"},  // accepted (nothing at the prompt shows the mouse)
    };
    for (const auto& c : cases) {
        Q7pcRun r = run_q7pc("--drive C=" + dir() + " " + c.args, "q7regs\n");
        EXPECT_EQ(r.status, 0) << c.args;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
    }
    struct {
        const char* args;
        const char* says;
    } bad[] = {
        {"--adapter q7-4mb", "unknown adapter 'q7-4mb'"},
        {"--adapter chip=XY", "chip= wants a hexadecimal byte"},
        {"--adapter mem=3", "mem= wants 1 or 2"},
        {"--adapter sig=ABC", "sig= wants four characters"},
        {"--adapter q7-2mb,speed=9", "unknown adapter setting 'speed'"},
        {"--adapter none,mem=1", "'none' takes no settings"},
        {"--mouse maybe", "--mouse wants on or off"},
    };
    for (const auto& c : bad) {
        Q7pcRun r = run_q7pc("--drive C=" + dir() + " " + c.args, "");
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
    }
    Q7pcRun help = run_q7pc("--help", "");
    for (const char* word : {"--adapter ADAPTER", "q7-1mb", "sig=none", "--mouse on|off", "Q7REGS"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
}

}  // namespace
