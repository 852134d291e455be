// The video BIOS's text services on the simulated PC, with and without the
// Q7 adapter, the screen as tests read it, DOS output on the screen, and
// the Q7 BIOS's VBE mode information (4F01h) and power management (4F10h).
#include <cstring>

#include "sim/bios/console_font.h"
#include "sim/hardware/events.h"
#include "sim/hardware/q7.h"
#include "tests/pc_fixture.h"
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;

// Text services: the same with the Q7's BIOS and with the plain VGA one.
class SimTextBiosTest : public BarePcTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        BarePcTest::SetUp();
        if (GetParam()) machine().attach_q7(sim::Q7Config{});
    }
    std::string line(int row) { return machine().screen_line(row); }
    uint16_t word(int row, int col) { return pc::peek16(0xB800, static_cast<uint16_t>((row * 80 + col) * 2)); }
};

TEST_P(SimTextBiosTest, ModeSetCursorAndShape) {
    pc::poke16(0xB800, 0, 0x1F41);
    video(0x0200, 0, 0, 0x0A05);
    video(0x0003);
    EXPECT_EQ(word(0, 0), 0x0720);
    EXPECT_EQ(word(24, 79), 0x0720);
    EXPECT_EQ(pc::peek8(0x40, 0x49), 0x03);
    EXPECT_EQ(pc::peek16(0x40, 0x4A), 80);
    EXPECT_EQ(pc::peek8(0x40, 0x84), 24);
    EXPECT_EQ(machine().cursor().row, 0);
    EXPECT_EQ(machine().cursor().col, 0);
    EXPECT_EQ(machine().cursor_shape(), 0x0607);
    pc::Regs r = video(0x0F00);
    EXPECT_EQ(r.al, 0x03);
    EXPECT_EQ(r.ah, 80);
    EXPECT_EQ(r.bh, 0);

    // Shape and position are kept; row 25, below the screen, too.
    video(0x0100, 0, 0x2000);
    video(0x0200, 0, 0, 0x1900);
    r = video(0x0300);
    EXPECT_EQ(r.dx, 0x1900);
    EXPECT_EQ(r.cx, 0x2000);
    EXPECT_EQ(pc::peek16(0x40, 0x50), 0x1900);
    EXPECT_EQ(pc::peek16(0x40, 0x60), 0x2000);
    EXPECT_EQ(machine().cursor().row, 25);
    // Page 1's cursor is its own.
    video(0x0200, 0x0100, 0, 0x0304);
    EXPECT_EQ(video(0x0300, 0x0100).dx, 0x0304);
    EXPECT_EQ(video(0x0300, 0x0000).dx, 0x1900);
}

TEST_P(SimTextBiosTest, WriteAndReadCharacters) {
    video(0x0200, 0, 0, 0x0403);
    video(0x0941, 0x001E, 3);  // 'A' on yellow-on-blue, three times
    EXPECT_EQ(line(4), "   AAA");
    EXPECT_EQ(machine().cell(4, 5).attr, 0x1E);
    EXPECT_EQ(machine().cursor().col, 3);  // the cursor stays
    pc::Regs r = video(0x0800);
    EXPECT_EQ(r.ax, 0x1E41);
    video(0x0A42, 0x0070, 2);  // 'B' keeping the attributes
    EXPECT_EQ(word(4, 3), 0x1E42);
    EXPECT_EQ(word(4, 5), 0x1E41);
    // Along the row and on to the next.
    video(0x0200, 0, 0, 0x064E);
    video(0x09C4, 0x0007, 4);
    EXPECT_EQ(machine().screen_bytes(6).substr(78), "\xC4\xC4");
    EXPECT_EQ(machine().screen_bytes(7).substr(0, 3), "\xC4\xC4 ");
    EXPECT_EQ(line(7), "──");
    // Cells of another page are not on the active one.
    video(0x0200, 0x0100, 0, 0x0000);
    video(0x0958, 0x0107, 1);
    EXPECT_EQ(line(0), "");
    EXPECT_EQ(pc::peek16(0xB800, 0x1000), 0x0758);
    video(0x0501);
    EXPECT_EQ(line(0), "X");
    video(0x0500);
}

TEST_P(SimTextBiosTest, TeletypeControlsWrapAndScroll) {
    for (char c : std::string("ab\bc\rd\nx\ay")) video(static_cast<uint16_t>(0x0E00 | static_cast<uint8_t>(c)));
    EXPECT_EQ(line(0), "dc");
    EXPECT_EQ(line(1), " xy");
    EXPECT_EQ(machine().beeps(), 1u);
    EXPECT_EQ(machine().cursor().row, 1);
    EXPECT_EQ(machine().cursor().col, 3);
    // Teletype keeps the cell's attribute.
    video(0x0200, 0, 0, 0x0200);
    video(0x0920, 0x004F, 1);
    video(0x0E5A);
    EXPECT_EQ(word(2, 0), 0x4F5A);
    // At the last column the cursor goes to the next row.
    video(0x0200, 0, 0, 0x034F);
    video(0x0E31);
    EXPECT_EQ(machine().cursor().row, 4);
    EXPECT_EQ(machine().cursor().col, 0);
    // Below the last row the screen scrolls; the new line takes the
    // attribute under the cursor.
    video(0x0200, 0, 0, 0x1800);
    video(0x0920, 0x0017, 80);
    video(0x0E7A);
    video(0x0E0A);
    EXPECT_EQ(line(0), " xy");
    EXPECT_EQ(line(23), "z");
    EXPECT_EQ(line(24), "");
    EXPECT_EQ(machine().cell(24, 10).attr, 0x17);
    EXPECT_EQ(machine().cursor().row, 24);
    // A line feed from the hidden row 25 scrolls as from the last row.
    video(0x0200, 0, 0, 0x1900);
    video(0x0E0A);
    EXPECT_EQ(machine().cursor().row, 24);
    EXPECT_EQ(line(22), "z");
}

TEST_P(SimTextBiosTest, ScrollWindows) {
    for (int row = 0; row < 25; ++row) {
        video(0x0200, 0, 0, static_cast<uint16_t>(row << 8));
        video(static_cast<uint16_t>(0x0900 | ('A' + row)), 0x0007, 80);
    }
    // Up two lines inside rows 2..5, columns 10..19, blank on 1Fh.
    video(0x0602, 0x1F00, 0x020A, 0x0513);
    EXPECT_EQ(machine().screen_bytes(2).substr(9, 12), "CEEEEEEEEEEC");
    EXPECT_EQ(machine().screen_bytes(3).substr(10, 10), "FFFFFFFFFF");
    EXPECT_EQ(machine().screen_bytes(4).substr(9, 12), "E          E");
    EXPECT_EQ(machine().cell(5, 15).attr, 0x1F);
    EXPECT_EQ(machine().cell(5, 20).attr, 0x07);
    // Down one line in rows 10..12.
    video(0x0701, 0x7000, 0x0A00, 0x0C4F);
    EXPECT_EQ(line(10), "");
    EXPECT_EQ(machine().cell(10, 0).attr, 0x70);
    EXPECT_EQ(line(11).substr(0, 1), "K");
    EXPECT_EQ(line(12).substr(0, 1), "L");
    EXPECT_EQ(line(13).substr(0, 1), "N");
    // AL = 0 blanks the window; corners past the screen are cut to it.
    video(0x0600, 0x0200, 0x1600, 0xFFFF);
    for (int row = 22; row < 25; ++row) {
        EXPECT_EQ(line(row), "") << row;
        EXPECT_EQ(machine().cell(row, 79).attr, 0x02);
    }
    EXPECT_EQ(line(21).substr(0, 1), "V");
    // A window turned inside out does nothing.
    video(0x0600, 0x0700, 0x0505, 0x0404);
    EXPECT_EQ(line(5).substr(0, 1), "F");
}

TEST_P(SimTextBiosTest, WriteString) {
    pc::Far x = pc::xfer();
    const char text[] = "Hi\r\nyo";
    pc::copy_to_far(x.seg, x.off, text, 6);
    const uint8_t pairs[] = {'P', 0x4E, 'Q', 0x2F};
    pc::copy_to_far(x.seg, static_cast<uint16_t>(x.off + 16), pairs, 4);
    auto write_string = [&](uint8_t mode, uint16_t at, uint16_t n, uint16_t off, uint8_t attr) {
        pc::Regs r = regs();
        r.ah = 0x13;
        r.al = mode;
        r.bl = attr;
        r.cx = n;
        r.dx = at;
        r.es = x.seg;
        r.bp = static_cast<uint16_t>(x.off + off);
        pc::intcall(0x10, &r, &r);
    };
    video(0x0200, 0, 0, 0x0101);
    write_string(0, 0x0A05, 6, 0, 0x1E);
    EXPECT_EQ(line(10), "     Hi");
    EXPECT_EQ(line(11), "yo");
    EXPECT_EQ(machine().cell(10, 5).attr, 0x1E);
    EXPECT_EQ(machine().cell(11, 1).attr, 0x1E);
    EXPECT_EQ(machine().cursor().row, 1);  // mode 0: the cursor returns
    write_string(1, 0x0F4E, 2, 0, 0x70);
    EXPECT_EQ(machine().screen_bytes(15).substr(78), "Hi");
    EXPECT_EQ(machine().cursor().row, 16);  // mode 1: it stays after the string
    EXPECT_EQ(machine().cursor().col, 0);
    write_string(2, 0x1400, 2, 16, 0);
    EXPECT_EQ(word(20, 0), 0x4E50);
    EXPECT_EQ(word(20, 1), 0x2F51);
    EXPECT_EQ(machine().cursor().row, 16);
    write_string(3, 0x1500, 2, 16, 0);
    EXPECT_EQ(machine().cursor().row, 21);
    EXPECT_EQ(machine().cursor().col, 2);
}

// What programs print through DOS lands on the screen, tabs to the next
// multiple of eight columns; the screen reads back in UTF-8.
TEST_P(SimTextBiosTest, DosOutputOnTheScreen) {
    native([] {
        print("one\r\n\ttab\r\n");
        print("\xC9\xCD\xBB \x18\x19\r\n");
        pc::Regs r = regs();
        r.ah = 0x02;
        r.dl = 0x07;
        pc::intcall(0x21, &r, &r);
    });
    EXPECT_EQ(line(0), "one");
    EXPECT_EQ(line(1), "        tab");
    EXPECT_EQ(line(2), "╔═╗ ↑↓");
    EXPECT_EQ(machine().beeps(), 1u);
    EXPECT_EQ(machine().screen_text().substr(0, 4), "one\n");
    EXPECT_EQ(machine().screen_lines().size(), 25u);
    EXPECT_THROW(machine().cell(25, 0), sim::Fault);
    EXPECT_THROW(machine().cell(0, 80), sim::Fault);
    // The front end's own text goes on the screen but not into the output.
    machine().clear_output();
    machine().screen_write("C:\\>dir\r\n");
    EXPECT_EQ(line(3), "C:\\>dir");
    EXPECT_EQ(machine().output(), "");
}

// In a graphics mode the text functions move the cursor and leave the B800
// buffer alone.
TEST_P(SimTextBiosTest, GraphicsModesDrawNoText) {
    video(0x0012);
    EXPECT_EQ(video(0x0F00).al, 0x12);
    pc::poke16(0xB800, 0, 0x1234);
    video(0x0E41);
    video(0x0942, 0x0007, 3);
    EXPECT_EQ(pc::peek16(0xB800, 0), 0x1234);
    EXPECT_EQ(machine().cursor().col, 1);
    video(0x0003);
    EXPECT_EQ(pc::peek16(0xB800, 0), 0x0720);
}

TEST_P(SimTextBiosTest, AdapterIdentification) {
    pc::Regs r = video(0x1A00);
    EXPECT_EQ(r.al, 0x1A);
    EXPECT_EQ(r.bx, 0x0008);
    r = video(0x1200, 0x0010);
    EXPECT_EQ(r.bh, 0x00);
    EXPECT_EQ(r.bl, 0x03);
}

INSTANTIATE_TEST_SUITE_P(Adapters, SimTextBiosTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Q7" : "PlainVga"; });

// --- VBE 4F01h and 4F10h on the Q7 ----------------------------------------------------

class SimVbeTest : public BarePcTest {
protected:
    void attach(sim::Q7Config c = sim::Q7Config{}) { machine().attach_q7(c); }
    // A new machine with this adapter.
    void fresh(const sim::Q7Config& c) {
        new_machine();
        attach(c);
    }
    // The mode information block of `mode` in a 257-byte block whose last
    // byte must stay as it was.
    std::vector<uint8_t> info(uint16_t mode, uint16_t* ax = nullptr) {
        int32_t seg = alloc(17);
        EXPECT_GT(seg, 0);
        auto s = static_cast<uint16_t>(seg);
        pc::fill_far(s, 0, 0xAA, 272);
        pc::Regs r = regs();
        r.ax = 0x4F01;
        r.cx = mode;
        r.es = s;
        r.di = 1;
        pc::intcall(0x10, &r, &r);
        if (ax) *ax = r.ax;
        std::vector<uint8_t> b(258);
        pc::copy_from_far(b.data(), s, 0, 258);
        EXPECT_EQ(b[0], 0xAA);
        EXPECT_EQ(b[257], 0xAA);
        free_block(s);
        return std::vector<uint8_t>(b.begin() + 1, b.begin() + 257);
    }
    static uint16_t w(const std::vector<uint8_t>& b, int at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
};

TEST_F(SimVbeTest, ModeInformationFromTheTable) {
    attach();
    struct {
        uint16_t mode;
        uint16_t attrs, segment, pitch, width, height;
        uint8_t planes, bpp, model, pages;
    } cases[] = {
        {0x101, 0x001F, 0xA000, 640, 640, 480, 1, 8, 4, 5},
        {0x103, 0x001F, 0xA000, 800, 800, 600, 1, 8, 4, 3},
        {0x105, 0x001F, 0xA000, 1024, 1024, 768, 1, 8, 4, 1},
        {0x106, 0x001F, 0xA000, 160, 1280, 1024, 4, 4, 3, 2},
        {0x107, 0x001F, 0xA000, 1280, 1280, 1024, 1, 8, 4, 0},
        {0x120, 0x001F, 0xA000, 1600, 1600, 1200, 1, 8, 4, 0},
        {0x012, 0x001F, 0xA000, 80, 640, 480, 4, 4, 3, 12},
        {0x003, 0x000F, 0xB800, 160, 80, 25, 1, 4, 0, 7},
    };
    for (auto& c : cases) {
        uint16_t ax = 0;
        std::vector<uint8_t> b = info(c.mode, &ax);
        EXPECT_EQ(ax, 0x004F) << std::hex << c.mode;
        EXPECT_EQ(w(b, 0x00), c.attrs) << std::hex << c.mode;
        EXPECT_EQ(b[0x02], 0x07);
        EXPECT_EQ(b[0x03], 0x00);
        EXPECT_EQ(w(b, 0x04), 64);
        EXPECT_EQ(w(b, 0x06), 64);
        EXPECT_EQ(w(b, 0x08), c.segment) << std::hex << c.mode;
        EXPECT_EQ(w(b, 0x10), c.pitch) << std::hex << c.mode;
        EXPECT_EQ(w(b, 0x12), c.width) << std::hex << c.mode;
        EXPECT_EQ(w(b, 0x14), c.height) << std::hex << c.mode;
        EXPECT_EQ(b[0x18], c.planes) << std::hex << c.mode;
        EXPECT_EQ(b[0x19], c.bpp) << std::hex << c.mode;
        EXPECT_EQ(b[0x1B], c.model) << std::hex << c.mode;
        EXPECT_EQ(b[0x1D], c.pages) << std::hex << c.mode;
        for (int i = 0x1F; i < 256; ++i) ASSERT_EQ(b[i], 0) << std::hex << c.mode << " byte " << i;
    }
    uint16_t ax = 0;
    info(0x1FF, &ax);
    EXPECT_EQ(ax, 0x014F);
    // The mode information does not set the mode.
    EXPECT_EQ(machine().q7()->mode().number, 0x03);
}

// The hardware's support bit: clear for a configured mode and for a mode
// that does not fit the display memory; 4F02h still sets the first.
TEST_F(SimVbeTest, ModesTheHardwareDoesNotSupport) {
    sim::Q7Config c = sim::Q7Config::q7_1mb();
    c.unsupported_modes = {0x103};
    attach(c);
    EXPECT_EQ(w(info(0x103), 0) & 1, 0);
    EXPECT_EQ(w(info(0x107), 0) & 1, 0);  // 1280x1024x8 needs 1.25 MB
    EXPECT_EQ(w(info(0x105), 0) & 1, 1);
    EXPECT_EQ(video(0x4F02, 0x103).ax, 0x004F);
    EXPECT_EQ(video(0x4F03).bx, 0x103);
    EXPECT_EQ(video(0x4F02, 0x107).ax, 0x014F);
}

TEST_F(SimVbeTest, PowerManagement) {
    attach();
    pc::Regs r = video(0x4F10, 0x0000);
    EXPECT_EQ(r.ax, 0x004F);
    EXPECT_EQ(r.bh, 0x07);
    EXPECT_EQ(r.bl, 0x10);
    struct {
        uint8_t state;
        uint16_t ax;
        uint8_t after;
    } calls[] = {
        {0x01, 0x004F, 0x01}, {0x02, 0x004F, 0x02}, {0x08, 0x014F, 0x02},
        {0x04, 0x004F, 0x04}, {0x03, 0x014F, 0x04}, {0x00, 0x004F, 0x00},
    };
    for (auto& c : calls) {
        EXPECT_EQ(video(0x4F10, static_cast<uint16_t>(c.state << 8 | 0x01)).ax, c.ax) << int(c.state);
        EXPECT_EQ(machine().q7()->power_state(), c.after);
        r = video(0x4F10, 0x0002);
        EXPECT_EQ(r.ax, 0x004F);
        EXPECT_EQ(r.bh, c.after);
    }
    const auto& log = machine().q7()->power_calls();
    ASSERT_EQ(log.size(), 6u);
    EXPECT_EQ(log[2].asked, 0x08);
    EXPECT_FALSE(log[2].ok);
    EXPECT_EQ(log[2].state, 0x02);
    EXPECT_EQ(log[3].asked, 0x04);
    EXPECT_TRUE(log[3].ok);
    // The event log has them in order.
    std::vector<std::string> power;
    for (const sim::Event& e : machine().events())
        if (e.kind == sim::EventKind::POWER) power.push_back(sim::describe(e));
    EXPECT_EQ(power, (std::vector<std::string>{"power Stand-by (01h)", "power Suspend (02h)",
                                               "power 08h refused, monitor Suspend", "power Off (04h)",
                                               "power 03h refused, monitor Off", "power On (00h)"}));
    // Each call knows the tick it came at.
    machine().advance_ticks(7);
    video(0x4F10, 0x0101);
    EXPECT_EQ(machine().q7()->power_calls().back().tick, 7u);
    // A mode set leaves the monitor's state alone.
    video(0x0003);
    EXPECT_EQ(machine().q7()->power_state(), 0x01);
    // Other subfunctions are not supported.
    EXPECT_EQ(video(0x4F10, 0x0003).ax, 0x014F);
}

// A monitor with fewer states, and a BIOS with no power management.
TEST_F(SimVbeTest, PowerStatesFromTheConfiguration) {
    sim::Q7Config c;
    c.power_states = 0x01;
    attach(c);
    EXPECT_EQ(video(0x4F10, 0x0000).bh, 0x01);
    EXPECT_EQ(video(0x4F10, 0x0101).ax, 0x004F);
    EXPECT_EQ(video(0x4F10, 0x0201).ax, 0x014F);
    EXPECT_EQ(video(0x4F10, 0x0401).ax, 0x014F);
    EXPECT_EQ(machine().q7()->power_state(), 0x01);

    sim::Q7Config none;
    none.power_states = 0;
    fresh(none);
    for (uint16_t bx : {0x0000, 0x0101, 0x0002}) EXPECT_EQ(video(0x4F10, bx).ax, 0x014F);
    EXPECT_EQ(machine().q7()->power_state(), 0x00);
    EXPECT_EQ(machine().q7()->power_calls().size(), 1u);
}

}  // namespace

// The console font the simulated BIOS draws with is console-data's, in code
// page 437 order: a box-drawing glyph where CP437 has one, letters where
// ASCII has them, and a blank space.
TEST(ConsoleFontTest, GlyphsAreInCodePage437Order) {
    const sim::ConsoleFont& f = sim::ConsoleFont::standard();
    for (int row = 0; row < sim::ConsoleFont::HEIGHT; row++) EXPECT_EQ(f.glyph(' ')[row], 0) << row;
    // B3h, the single vertical line: the same column lit in every row.
    const uint8_t* bar = f.glyph(0xB3);
    for (int row = 0; row < sim::ConsoleFont::HEIGHT; row++) EXPECT_EQ(bar[row], bar[0]) << row;
    EXPECT_NE(bar[0], 0);
    // DBh, the full block: every pixel lit.
    for (int row = 0; row < sim::ConsoleFont::HEIGHT; row++) EXPECT_EQ(f.glyph(0xDB)[row], 0xFF) << row;
    // 'A' and 'a' differ, and both have pixels.
    EXPECT_NE(std::memcmp(f.glyph('A'), f.glyph('a'), 16), 0);
}

TEST(ConsoleFontTest, AMissingFileIsAFault) {
    EXPECT_THROW(sim::ConsoleFont("/nonexistent/font.psf.gz"), sim::Fault);
}
