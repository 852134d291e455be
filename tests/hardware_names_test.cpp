// The named hardware of the program side on the simulated PC: the BIOS
// video calls of rt/video.h, the ROM signature check, the register helpers
// of pc/vga.h and the BIOS data area of pc/bda.h.  Ports, register indices,
// BIOS numbers and data area offsets are written out as numbers here: they
// are the hardware's, and the names must lead to them.
#include <cstring>

#include "pc/bda.h"
#include "pc/vga_io.h"
#include "rt/video.h"
#include "sim/hardware/keyboard.h"
#include "sim/hardware/q7.h"
#include "tests/q7_fixture.h"
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;

class NamedHardwareTest : public BareQ7Test {
protected:
    // The port traffic since the last clear, as the event log words it.
    std::vector<std::string> ports() {
        std::vector<std::string> out;
        for (const sim::Event& e : machine().events())
            if (e.kind == sim::EventKind::PORT_OUT || e.kind == sim::EventKind::PORT_IN)
                out.push_back(sim::describe(e));
        return out;
    }
    // The last mode set the BIOS logged: number, VBE or not, taken or not.
    std::string last_mode_set() {
        for (auto it = machine().events().rbegin(); it != machine().events().rend(); ++it)
            if (it->kind == sim::EventKind::MODE_SET) return sim::describe(*it);
        return "";
    }
};

TEST_F(NamedHardwareTest, StandardModeCallsSetAndReportTheMode) {
    rt::video_set_mode(0x12);
    EXPECT_EQ(q7().mode().number, 0x12);
    EXPECT_FALSE(q7().mode_set_by_vbe());
    rt::VideoState s = rt::video_get_mode();
    EXPECT_EQ(s.mode, 0x12);
    EXPECT_EQ(s.columns, 80);
    EXPECT_EQ(s.page, 0);
    // Bit 7 keeps display memory.
    q7().memory()[0] = 0x5A;
    rt::video_set_mode(0x12 | rt::VIDEO_MODE_KEEP_MEMORY);
    EXPECT_EQ(q7().memory()[0], 0x5A);
    rt::video_set_mode(rt::VIDEO_MODE_TEXT_80X25);
    EXPECT_EQ(rt::video_get_mode().mode, 0x03);
    EXPECT_EQ(q7().memory()[0], 0x00);
}

TEST_F(NamedHardwareTest, TeletypeBellRingsAndWritesNothing) {
    rt::video_set_mode(rt::VIDEO_MODE_TEXT_80X25);
    unsigned before = machine().beeps();
    rt::video_teletype(rt::TTY_BELL);
    EXPECT_EQ(machine().beeps(), before + 1);
    EXPECT_EQ(machine().screen_line(0), "");
    rt::video_teletype('Q');
    EXPECT_EQ(machine().screen_line(0), "Q");
    EXPECT_EQ(machine().cursor().col, 1);
}

TEST_F(NamedHardwareTest, VbeCallsGiveTheBiosStatusAndMode) {
    struct {
        const char* what;
        uint16_t mode;
        uint16_t status;
    } cases[] = {
        {"a mode of the table", 0x101, 0x004F},
        {"1280x1024 planar", 0x106, 0x004F},
        {"a mode the BIOS lacks", 0x1FF, 0x014F},
        {"a linear frame buffer", 0x4101, 0x014F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        rt::video_set_mode(rt::VIDEO_MODE_TEXT_80X25);
        EXPECT_EQ(rt::vbe_set_mode(c.mode), c.status);
        uint16_t current = 0xFFFF;
        EXPECT_EQ(rt::vbe_get_mode(&current), 0x004F);
        EXPECT_EQ(current, c.status == rt::VBE_OK ? c.mode : 0x0003);
    }
    // Bit 15 keeps display memory.
    ASSERT_EQ(rt::vbe_set_mode(0x101), rt::VBE_OK);
    q7().memory()[7] = 0x33;
    EXPECT_EQ(rt::vbe_set_mode(0x101 | rt::VBE_MODE_KEEP_MEMORY), rt::VBE_OK);
    EXPECT_EQ(q7().memory()[7], 0x33);
    EXPECT_EQ(rt::vbe_set_mode(0x101), rt::VBE_OK);
    EXPECT_EQ(q7().memory()[7], 0x00);
}

TEST_F(NamedHardwareTest, VbeModeInfoFillsTheBlockAtTheAddressGiven) {
    pc::Far x = pc::xfer();
    uint16_t at = static_cast<uint16_t>(x.off + 16);
    pc::fill_far(x.seg, x.off, 0xEE, 16 + rt::VBE_INFO_SIZE);
    EXPECT_EQ(rt::vbe_mode_info(0x105, x.seg, at), rt::VBE_OK);
    EXPECT_EQ(pc::peek8(x.seg, static_cast<uint16_t>(at - 1)), 0xEE);  // nothing before the block
    EXPECT_EQ(pc::peek16(x.seg, static_cast<uint16_t>(at + rt::VBE_INFO_ATTRIBUTES)) & rt::VBE_ATTR_SUPPORTED,
              rt::VBE_ATTR_SUPPORTED);
    EXPECT_EQ(pc::peek16(x.seg, static_cast<uint16_t>(at + 0x12)), 1024);  // width
    EXPECT_EQ(pc::peek16(x.seg, static_cast<uint16_t>(at + 0x14)), 768);   // height
    // A mode the hardware cannot show: in the table, attribute bit 0 clear.
    sim::Q7Config c;
    c.unsupported_modes = {0x105};
    attach_q7(c);
    x = pc::xfer();
    at = static_cast<uint16_t>(x.off + 16);
    pc::fill_far(x.seg, x.off, 0xEE, 16 + rt::VBE_INFO_SIZE);
    EXPECT_EQ(rt::vbe_mode_info(0x105, x.seg, at), rt::VBE_OK);
    EXPECT_EQ(pc::peek16(x.seg, static_cast<uint16_t>(at + rt::VBE_INFO_ATTRIBUTES)) & rt::VBE_ATTR_SUPPORTED, 0);
    // A mode the BIOS lacks: refused, the block untouched.
    pc::fill_far(x.seg, x.off, 0xEE, 16 + rt::VBE_INFO_SIZE);
    EXPECT_EQ(rt::vbe_mode_info(0x1FF, x.seg, at), 0x014F);
    EXPECT_EQ(pc::peek8(x.seg, at), 0xEE);
}

TEST_F(NamedHardwareTest, WithoutVbeTheCallsComeBackUnanswered) {
    new_machine();  // the plain VGA BIOS has no VBE
    EXPECT_EQ(rt::vbe_set_mode(0x101), 0x4F02);
    uint16_t current = 0xFFFF;
    EXPECT_EQ(rt::vbe_get_mode(&current), 0x4F03);
    EXPECT_EQ(current, 0);  // BX as the helper passed it in
    pc::Far x = pc::xfer();
    EXPECT_EQ(rt::vbe_mode_info(0x101, x.seg, x.off), 0x4F01);
    // The standard services are there.
    rt::video_set_mode(0x13);
    EXPECT_EQ(rt::video_get_mode().mode, 0x13);
}

TEST_F(NamedHardwareTest, RomSignatureMatchesOnlyWhenAllFourBytesDo) {
    const uint8_t* sig = reinterpret_cast<const uint8_t*>(Q7_BOARD_SIGNATURE);
    EXPECT_TRUE(rt::video_rom_has_signature(sig));  // the simulated board's default
    // Each byte counts, and the bytes are compared in their order.
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        sim::Q7Config c;
        c.signature = Q7_BOARD_SIGNATURE;
        c.signature[i] = static_cast<char>(c.signature[i] ^ 0x20);
        attach_q7(c);
        EXPECT_FALSE(rt::video_rom_has_signature(sig));
        uint8_t other[4];
        std::memcpy(other, c.signature.data(), 4);
        EXPECT_TRUE(rt::video_rom_has_signature(other));
    }
    sim::Q7Config reversed;
    reversed.signature = std::string(Q7_BOARD_SIGNATURE).substr(0, 4);
    std::swap(reversed.signature[0], reversed.signature[3]);
    attach_q7(reversed);
    EXPECT_FALSE(rt::video_rom_has_signature(sig));
    new_machine();
    const uint8_t zeros[4] = {0, 0, 0, 0};
    EXPECT_FALSE(rt::video_rom_has_signature(sig));
    EXPECT_TRUE(rt::video_rom_has_signature(zeros));
}

TEST_F(NamedHardwareTest, CrtcModifyWritesBackTheBitsOutsideTheMask) {
    struct {
        uint8_t before, mask, value, after;
    } cases[] = {
        {0x00, 0x09, 0x09, 0x09},  // set bits
        {0xFF, 0x0F, 0x05, 0xF5},  // a field replaced
        {0xA5, 0x0C, 0xFF, 0xAD},  // value bits outside the mask ignored
        {0x5A, 0x00, 0xFF, 0x5A},  // nothing to change
        {0x3C, 0xFF, 0xC3, 0xC3},  // the whole register
    };
    pc::unlock_ext_regs();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.before) << " " << int(c.mask));
        q7().set_crtc(0x35, c.before);
        pc::crtc_modify(0x35, c.mask, c.value);
        EXPECT_EQ(q7().crtc(0x35), c.after);
    }
    // The sequence: select, read, select again, write.
    q7().set_crtc(0x51, 0xF0);
    machine().set_log_port_reads(true);
    machine().clear_events();
    pc::crtc_modify(pc::CR51_BANK_HIGH, pc::CR51_BANK_MASK, 0x04);
    EXPECT_EQ(ports(), (std::vector<std::string>{"out 3D4h, 51h", "in 3D5h = F0h", "out 3D4h, 51h",
                                                 "out 3D5h, F4h"}));
    machine().set_log_port_reads(false);
    pc::lock_ext_regs();
    EXPECT_EQ(q7().crtc(0x38), 0x00);
    EXPECT_EQ(q7().crtc(0x39), 0x00);
}

TEST_F(NamedHardwareTest, RegisterHelpersReachTheHardwarePorts) {
    machine().clear_events();
    pc::unlock_ext_regs();
    EXPECT_TRUE(q7().extended_unlocked());
    pc::crtc_write(0x52, 0xA0);
    EXPECT_EQ(pc::crtc_read(0x52), 0xA0);
    pc::crtc_set16(0x5B, 0xB1);
    pc::seq_write(pc::SEQ_MAP_MASK, 0x05);
    pc::gc_write(pc::GC_BIT_MASK, 0x0F);
    pc::dac_start_write(7);
    pc::dac_write_rgb(1, 2, 3);
    pc::lock_ext_regs();
    EXPECT_FALSE(q7().extended_unlocked());
    EXPECT_EQ(q7().crtc(0x52), 0xA0);
    EXPECT_EQ(q7().crtc(0x5B), 0xB1);
    EXPECT_EQ(q7().seq(2), 0x05);
    EXPECT_EQ(q7().gc(8), 0x0F);
    EXPECT_EQ(q7().palette(7), (std::array<uint8_t, 3>{1, 2, 3}));
    EXPECT_EQ(ports(), (std::vector<std::string>{
                           "out 3D4h, 4838h (16-bit)", "out 3D4h, A539h (16-bit)", "out 3D4h, 52h", "out 3D5h, A0h",
                           "out 3D4h, 52h", "out 3D4h, B15Bh (16-bit)", "out 3C4h, 02h", "out 3C5h, 05h",
                           "out 3CEh, 08h", "out 3CFh, 0Fh", "out 3C8h, 07h", "out 3C9h, 01h", "out 3C9h, 02h",
                           "out 3C9h, 03h", "out 3D4h, 0038h (16-bit)", "out 3D4h, 0039h (16-bit)"}));
}

// The 16-bit register writes: one OUT to the index port, index low and
// value high, for the sequencer and the graphics controller.
TEST_F(NamedHardwareTest, SixteenBitRegisterWritesAreOneOutEach) {
    rt::video_set_mode(0x12);
    machine().clear_events();
    pc::seq_set16(pc::SEQ_MAP_MASK, 0x05);
    pc::gc_set16(pc::GC_BIT_MASK, 0x0F);
    pc::gc_set16(pc::GC_SET_RESET, 0x0C);
    EXPECT_EQ(q7().seq(2), 0x05);
    EXPECT_EQ(q7().gc(8), 0x0F);
    EXPECT_EQ(q7().gc(0), 0x0C);
    EXPECT_EQ(ports(), (std::vector<std::string>{"out 3C4h, 0502h (16-bit)", "out 3CEh, 0F08h (16-bit)",
                                                 "out 3CEh, 0C00h (16-bit)"}));
}

// Teletype with a colour in BL (the graphics modes draw in it) and the
// cursor read back through 03h.
TEST_F(NamedHardwareTest, TeletypeInAColourAndTheCursor) {
    rt::video_set_mode(0x12);
    pc::Regs r = regs();
    r.ah = 0x02;
    r.dh = 4;
    r.dl = 9;
    pc::intcall(0x10, &r, &r);
    rt::CursorPos at = rt::video_cursor();
    EXPECT_EQ(at.row, 4);
    EXPECT_EQ(at.column, 9);
    rt::video_teletype_colour(0xDB, 0x0B);  // the full block: every pixel of the cell
    for (int y = 64; y < 80; y++)
        for (int x = 72; x < 80; x++) ASSERT_EQ(q7().pixel(x, y), 0x0B) << x << "," << y;
    EXPECT_EQ(rt::video_cursor().column, 10);
}

// The text services INSTALL's windows are drawn with: the cursor placed
// and read back, a character repeated in an attribute (the cursor stays),
// a rectangle blanked in an attribute, a string in an attribute at a
// position (the cursor stays) and the cursor shape.
TEST_F(NamedHardwareTest, TextCallsPlaceBlankAndWrite) {
    rt::video_set_mode(rt::VIDEO_MODE_TEXT_80X25);
    rt::video_set_cursor(0, 0, 0);
    rt::video_write_char(0, 'x', 0x07, 80 * 25);
    EXPECT_EQ(machine().cell(24, 79).ch, 'x');

    rt::video_set_cursor(0, 5, 10);
    rt::CursorPos at = rt::video_cursor();
    EXPECT_EQ(at.row, 5);
    EXPECT_EQ(at.column, 10);

    rt::video_write_char(0, 'A', 0x1E, 3);
    for (int col = 10; col < 13; col++) {
        EXPECT_EQ(machine().cell(5, col).ch, 'A') << col;
        EXPECT_EQ(machine().cell(5, col).attr, 0x1E) << col;
    }
    EXPECT_EQ(machine().cell(5, 13).ch, 'x');
    EXPECT_EQ(rt::video_cursor().column, 10);

    rt::video_blank_window(2, 1, 4, 3, 0x70);  // columns 2..4 of rows 1..3
    for (int row = 0; row < 5; row++)
        for (int col = 1; col < 6; col++) {
            bool inside = row >= 1 && row <= 3 && col >= 2 && col <= 4;
            EXPECT_EQ(machine().cell(row, col).ch, inside ? ' ' : 'x') << row << "," << col;
            EXPECT_EQ(machine().cell(row, col).attr, inside ? 0x70 : 0x07) << row << "," << col;
        }

    rt::video_write_string(0, 7, 20, "Hello", 5, 0x4F);
    EXPECT_EQ(machine().screen_line(7).substr(19, 7), "xHellox");
    for (int col = 20; col < 25; col++) EXPECT_EQ(machine().cell(7, col).attr, 0x4F) << col;
    EXPECT_EQ(machine().cell(7, 25).attr, 0x07);
    at = rt::video_cursor();
    EXPECT_EQ(at.row, 5);
    EXPECT_EQ(at.column, 10);

    rt::video_set_cursor_shape(0x0C0D);
    EXPECT_EQ(machine().cursor_shape(), 0x0C0D);
    rt::video_set_cursor_shape(0x2000);
    EXPECT_EQ(machine().cursor_shape(), 0x2000);
}

// Where the simulated BIOS keeps its fields, read at the offsets every PC
// BIOS uses, and the names of pc/bda.h for them.
TEST_F(NamedHardwareTest, BiosDataAreaFieldsAreAtTheirPcOffsets) {
    pc::Regs r = regs();
    r.ax = 0x0003;
    pc::intcall(0x10, &r, &r);
    r = regs();
    r.ah = 0x02;
    r.dh = 3;
    r.dl = 7;
    pc::intcall(0x10, &r, &r);
    r = regs();
    r.ah = 0x01;
    r.cx = 0x0C0D;
    pc::intcall(0x10, &r, &r);
    machine().type_key(sim::key::A);
    machine().press(sim::key::LSHIFT);
    machine().press(sim::key::ALT);
    machine().advance_ticks(5);
    const struct {
        const char* what;
        uint16_t name, offset;
        int bytes;
        uint32_t value;
    } fields[] = {
        {"memory", pc::BDA_MEMORY_KB, 0x13, 2, 640},
        {"shift flags", pc::BDA_KBD_FLAGS, 0x17, 1, 0x0A},  // left Shift, Alt
        {"keys held", pc::BDA_KBD_HELD, 0x18, 1, 0x02},     // Alt
        {"keyboard head", pc::BDA_KBD_HEAD, 0x1A, 2, 0x1E},
        {"keyboard tail", pc::BDA_KBD_TAIL, 0x1C, 2, 0x20},
        {"first key", pc::BDA_KBD_BUFFER, 0x1E, 2, 0x1E61},
        {"buffer start", pc::BDA_KBD_START, 0x80, 2, 0x1E},
        {"buffer end", pc::BDA_KBD_END, 0x82, 2, 0x3E},
        {"video mode", pc::BDA_VIDEO_MODE, 0x49, 1, 0x03},
        {"columns", pc::BDA_COLUMNS, 0x4A, 2, 80},
        {"page size", pc::BDA_PAGE_SIZE, 0x4C, 2, 0x1000},
        {"page 0 cursor", pc::BDA_CURSOR, 0x50, 2, 0x0307},
        {"cursor shape", pc::BDA_CURSOR_SHAPE, 0x60, 2, 0x0C0D},
        {"active page", pc::BDA_ACTIVE_PAGE, 0x62, 1, 0},
        {"rows less one", pc::BDA_ROWS, 0x84, 1, 24},
    };
    for (const auto& f : fields) {
        SCOPED_TRACE(f.what);
        EXPECT_EQ(f.name, f.offset);
        uint32_t v = f.bytes == 1 ? pc::peek8(0x40, f.offset) : pc::peek16(0x40, f.offset);
        EXPECT_EQ(v, f.value);
    }
    EXPECT_EQ(pc::BDA_SEG, 0x40);
    EXPECT_EQ(pc::BDA_KBD_BUFFER_END, 0x3E);
    uint32_t before = pc::peek32(0x40, 0x6C);
    machine().advance_ticks(3);
    EXPECT_EQ(pc::peek32(pc::BDA_SEG, pc::BDA_TICKS), before + 3);
}

}  // namespace
