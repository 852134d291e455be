// The simulated adapter as a VGA, driven through ports and the A000 window
// the way program code drives it: the write modes, set/reset, the logical
// functions, rotation and the bit mask over the latches; reads through the
// read map and the colour compare; the attribute controller's palette over
// the DAC; the settings the model refuses; the BIOS's characters in
// graphics modes; mode 12h through both mode calls.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/vga.h"
#include "sim/bios/console_font.h"
#include "sim/hardware/q7.h"
#include "tests/q7_fixture.h"
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;

void gc(uint8_t index, uint8_t v) {
    pc::outb(0x3CE, index);
    pc::outb(0x3CF, v);
}
void seq(uint8_t index, uint8_t v) {
    pc::outb(0x3C4, index);
    pc::outb(0x3C5, v);
}
// The attribute controller: the flip-flop reset, index, data; the index
// written again with bit 5 set so that the display reads the palette.
void attr(uint8_t index, uint8_t v) {
    (void)pc::inb(0x3DA);
    pc::outb(0x3C0, index);
    pc::outb(0x3C0, v);
    pc::outb(0x3C0, 0x20);
}

class SimVgaTest : public BareQ7Test {
protected:
    void SetUp() override {
        BareQ7Test::SetUp();
        video(0x0012);
    }
    // The four plane bytes of planar address p.
    std::array<uint8_t, 4> planes(uint32_t p) {
        return {q7().memory()[p * 4], q7().memory()[p * 4 + 1], q7().memory()[p * 4 + 2], q7().memory()[p * 4 + 3]};
    }
    void set_planes(uint32_t p, std::array<uint8_t, 4> v) {
        for (int i = 0; i < 4; i++) q7().memory()[p * 4 + i] = v[i];
    }
    // Every pixel of the screen one colour, straight into the planes.
    void paint(uint8_t colour) {
        for (uint32_t p = 0; p < 38400; p++)
            for (int i = 0; i < 4; i++) q7().memory()[p * 4 + i] = (colour >> i & 1) ? 0xFF : 0x00;
    }
    static std::array<uint8_t, 3> rgb6(int r, int g, int b) {
        return {static_cast<uint8_t>(r * 255 / 63), static_cast<uint8_t>(g * 255 / 63),
                static_cast<uint8_t>(b * 255 / 63)};
    }
};

// --- The write path ----------------------------------------------------------------

// Each case loads the latches from byte 0 (planes `latched`), then writes
// `value` to byte 1 (planes `before`) with the registers given.
struct WriteCase {
    const char* what;
    uint8_t map_mask, set_reset, enable, rotate, mode, bit_mask, value;
    std::array<uint8_t, 4> latched, before, after;
};

const WriteCase WRITES[] = {
    {"mode 0, the CPU byte", 0x0F, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xA5, {0, 0, 0, 0}, {1, 2, 3, 4}, {0xA5, 0xA5, 0xA5, 0xA5}},
    {"set/reset on all planes", 0x0F, 0x05, 0x0F, 0x00, 0x00, 0xFF, 0x00, {0, 0, 0, 0}, {1, 2, 3, 4}, {0xFF, 0x00, 0xFF, 0x00}},
    {"set/reset on planes 0-1", 0x0F, 0x01, 0x03, 0x00, 0x00, 0xFF, 0x3C, {0, 0, 0, 0}, {1, 2, 3, 4}, {0xFF, 0x00, 0x3C, 0x3C}},
    {"bit mask over the latches", 0x0F, 0x00, 0x00, 0x00, 0x00, 0x0F, 0xFF, {0xAA, 0xAA, 0xAA, 0xAA}, {0, 0, 0, 0}, {0xAF, 0xAF, 0xAF, 0xAF}},
    {"set/reset under the bit mask", 0x0F, 0x0A, 0x0F, 0x00, 0x00, 0x81, 0x00, {0xFF, 0x00, 0xFF, 0x00}, {0, 0, 0, 0}, {0x7E, 0x81, 0x7E, 0x81}},
    {"AND", 0x0F, 0x00, 0x00, 0x08, 0x00, 0xFF, 0x3C, {0xF0, 0x0F, 0xFF, 0x00}, {0, 0, 0, 0}, {0x30, 0x0C, 0x3C, 0x00}},
    {"OR", 0x0F, 0x00, 0x00, 0x10, 0x00, 0xFF, 0x3C, {0xF0, 0x0F, 0xFF, 0x00}, {0, 0, 0, 0}, {0xFC, 0x3F, 0xFF, 0x3C}},
    {"XOR", 0x0F, 0x00, 0x00, 0x18, 0x00, 0xFF, 0x3C, {0xF0, 0x0F, 0xFF, 0x00}, {0, 0, 0, 0}, {0xCC, 0x33, 0xC3, 0x3C}},
    {"rotate by 1", 0x0F, 0x00, 0x00, 0x01, 0x00, 0xFF, 0x01, {0, 0, 0, 0}, {0, 0, 0, 0}, {0x80, 0x80, 0x80, 0x80}},
    {"rotate by 4", 0x0F, 0x00, 0x00, 0x04, 0x00, 0xFF, 0x12, {0, 0, 0, 0}, {0, 0, 0, 0}, {0x21, 0x21, 0x21, 0x21}},
    {"rotate, then XOR", 0x0F, 0x00, 0x00, 0x1F, 0x00, 0xFF, 0x81, {0x03, 0x00, 0xFF, 0x0F}, {0, 0, 0, 0}, {0x00, 0x03, 0xFC, 0x0C}},
    {"rotation spares set/reset", 0x0F, 0x01, 0x01, 0x03, 0x00, 0xFF, 0x08, {0, 0, 0, 0}, {0, 0, 0, 0}, {0xFF, 0x01, 0x01, 0x01}},
    {"map mask keeps planes", 0x05, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x99, {0, 0, 0, 0}, {1, 2, 3, 4}, {0x99, 0x02, 0x99, 0x04}},
    {"mode 1, the latches", 0x0F, 0x0F, 0x0F, 0x18, 0x01, 0x00, 0x00, {0x12, 0x34, 0x56, 0x78}, {0, 0, 0, 0}, {0x12, 0x34, 0x56, 0x78}},
    {"mode 2, a colour", 0x0F, 0x00, 0x00, 0x00, 0x02, 0xFF, 0x05, {0, 0, 0, 0}, {1, 2, 3, 4}, {0xFF, 0x00, 0xFF, 0x00}},
    {"mode 2 under the bit mask", 0x0F, 0x00, 0x00, 0x00, 0x02, 0x81, 0x06, {0x00, 0xFF, 0x00, 0xFF}, {0, 0, 0, 0}, {0x00, 0xFF, 0x81, 0x7E}},
    {"mode 2 is not rotated", 0x0F, 0x00, 0x00, 0x01, 0x02, 0xFF, 0x01, {0, 0, 0, 0}, {0, 0, 0, 0}, {0xFF, 0x00, 0x00, 0x00}},
    {"mode 2 with XOR", 0x0F, 0x00, 0x00, 0x18, 0x02, 0xFF, 0x0F, {0xF0, 0xF0, 0xF0, 0xF0}, {0, 0, 0, 0}, {0x0F, 0x0F, 0x0F, 0x0F}},
    {"mode 3, the byte as a mask", 0x0F, 0x06, 0x00, 0x00, 0x03, 0xFF, 0xF0, {0xAA, 0xAA, 0xAA, 0xAA}, {0, 0, 0, 0}, {0x0A, 0xFA, 0xFA, 0x0A}},
    {"mode 3, rotated and masked", 0x0F, 0x0F, 0x00, 0x04, 0x03, 0x3C, 0xF0, {0x00, 0x00, 0x00, 0x00}, {0, 0, 0, 0}, {0x0C, 0x0C, 0x0C, 0x0C}},
};

TEST_F(SimVgaTest, WritesFollowTheGraphicsControllerOverTheLatches) {
    for (const WriteCase& c : WRITES) {
        SCOPED_TRACE(c.what);
        video(0x0012);
        set_planes(0, c.latched);
        set_planes(1, c.before);
        (void)pc::peek8(0xA000, 0);
        EXPECT_EQ(q7().latches(), c.latched);
        seq(2, c.map_mask);
        gc(0, c.set_reset);
        gc(1, c.enable);
        gc(3, c.rotate);
        gc(5, c.mode);
        gc(8, c.bit_mask);
        pc::poke8(0xA000, 1, c.value);
        EXPECT_EQ(planes(1), c.after);
        EXPECT_EQ(planes(0), c.latched);  // the write leaves the byte read
    }
}

// Read mode 0 gives the plane of the read map; read mode 1 a 1 where the
// planes that colour don't care keeps match colour compare.
TEST_F(SimVgaTest, ReadsGiveThePlaneOfTheReadMapOrTheColourCompare) {
    set_planes(7, {0x0F, 0x33, 0x55, 0xFF});
    for (uint8_t map = 0; map < 4; map++) {
        gc(4, map);
        EXPECT_EQ(pc::peek8(0xA000, 7), planes(7)[map]) << int(map);
    }
    gc(4, 0x06);  // bits above 1-0 do not count
    EXPECT_EQ(pc::peek8(0xA000, 7), 0x55);
    // Pixels from left: colours 14, 14, 12, 12, 10, 10, 8, 8 (planes per bit).
    set_planes(9, {0x00, 0xCC, 0xF0, 0xFF});
    struct {
        uint8_t compare, dont_care, want;
    } compares[] = {
        {0x0E, 0x0F, 0xC0}, {0x0C, 0x0F, 0x30}, {0x08, 0x0F, 0x03}, {0x08, 0x08, 0xFF},
        {0x0A, 0x0A, 0xCC}, {0x00, 0x00, 0xFF}, {0x01, 0x01, 0x00}, {0x00, 0x01, 0xFF},
    };
    gc(5, 0x08);
    for (const auto& c : compares) {
        gc(2, c.compare);
        gc(7, c.dont_care);
        EXPECT_EQ(pc::peek8(0xA000, 9), c.want) << int(c.compare) << " " << int(c.dont_care);
    }
    EXPECT_EQ(q7().latches(), planes(9));
}

TEST_F(SimVgaTest, WindowAccessesAreCounted) {
    q7().clear_window_counts();
    (void)pc::peek8(0xA000, 0);
    pc::poke8(0xA000, 0, 1);
    pc::fill_far(0xA000, 100, 0xFF, 80);
    (void)pc::peek16(0xA000, 4);
    EXPECT_EQ(q7().window_counts().reads, 3u);
    EXPECT_EQ(q7().window_counts().writes, 81u);
    (void)pc::peek8(0xB800, 0);
    pc::poke8(0x9000, 0, 1);
    EXPECT_EQ(q7().window_counts().reads, 3u);
    EXPECT_EQ(q7().window_counts().writes, 81u);
    q7().clear_window_counts();
    EXPECT_EQ(q7().window_counts().writes, 0u);
}

// --- What the model refuses ----------------------------------------------------------

TEST_F(SimVgaTest, SettingsTheModelDoesNotCarryOutAreFaults) {
    struct {
        const char* what;
        uint16_t mode;  // set first (through 4F02h when above FFh)
        std::function<void()> act;
        bool faults;
    } cases[] = {
        {"graphics controller index 9", 0x12, [] { gc(9, 0); }, true},
        {"odd/even addressing", 0x12, [] { gc(5, 0x10); }, true},
        {"256-colour shifting", 0x12, [] { gc(5, 0x40); }, true},
        {"write and read modes", 0x12, [] { gc(5, 0x0B); }, false},
        {"memory map B800", 0x12, [] { gc(6, 0x0D); }, true},
        {"memory map as the mode has it", 0x12, [] { gc(6, 0x05); }, false},
        {"sequencer reset", 0x12, [] { seq(0, 0x01); }, true},
        {"screen off", 0x12, [] { seq(1, 0x21); }, true},
        {"clocking as the mode has it", 0x12, [] { seq(1, 0x01); }, false},
        {"character map", 0x12, [] { seq(3, 0x05); }, true},
        {"chain 4", 0x12, [] { seq(4, 0x0E); }, true},
        {"sequencer index 5", 0x12, [] { seq(5, 0x00); }, true},
        {"palette while the display reads it",
         0x12,
         [] {
             (void)pc::inb(0x3DA);
             pc::outb(0x3C0, 0x21);
             pc::outb(0x3C0, 0x3F);
         },
         true},
        {"palette with the display off", 0x12, [] { attr(0x01, 0x3F); }, false},
        {"blinking in a graphics mode", 0x12, [] { attr(0x10, 0x09); }, true},
        {"text in a graphics mode", 0x12, [] { attr(0x10, 0x00); }, true},
        {"256 colours in a 16-colour mode", 0x12, [] { attr(0x10, 0x41); }, true},
        {"palette bits 5-4 select", 0x12, [] { attr(0x10, 0x81); }, false},
        {"panning in a graphics mode", 0x12, [] { attr(0x13, 0x01); }, true},
        {"panning in a text mode", 0x03, [] { attr(0x13, 0x00); }, false},
        {"blinking in a text mode", 0x03, [] { attr(0x10, 0x08); }, false},
        {"attribute index 15h", 0x12, [] { attr(0x15, 0x00); }, true},
        {"set/reset in a 256-colour mode", 0x101,
         [] {
             gc(1, 0x0F);
             pc::poke8(0xA000, 0, 1);
         },
         true},
        {"bit mask in a 256-colour mode", 0x101,
         [] {
             gc(8, 0x0F);
             (void)pc::peek8(0xA000, 0);
         },
         true},
        {"map mask in a 256-colour mode", 0x101,
         [] {
             seq(2, 0x01);
             pc::poke8(0xA000, 0, 1);
         },
         true},
        {"read map in a 256-colour mode", 0x101,
         [] {
             gc(4, 0x02);
             pc::poke8(0xA000, 0, 1);
         },
         false},
        {"a 256-colour mode as set", 0x101,
         [] {
             gc(5, 0x40);
             attr(0x10, 0x41);
             pc::poke8(0xA000, 0, 1);
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.mode > 0xFF)
            ASSERT_EQ(video(0x4F02, c.mode).ax, 0x004F);
        else
            video(c.mode);
        if (c.faults)
            EXPECT_THROW(c.act(), sim::Fault);
        else
            EXPECT_NO_THROW(c.act());
    }
}

// --- The attribute controller ------------------------------------------------------------

TEST_F(SimVgaTest, AttributeIndexAndDataAlternateUntilInputStatusIsRead) {
    EXPECT_EQ(q7().attr_index(), 0x20);
    EXPECT_FALSE(q7().attr_expects_data());
    (void)pc::inb(0x3DA);
    pc::outb(0x3C0, 0x03);
    EXPECT_TRUE(q7().attr_expects_data());
    EXPECT_FALSE(q7().display_enabled());
    pc::outb(0x3C0, 0x2A);
    EXPECT_EQ(q7().attr(3), 0x2A);
    pc::outb(0x3C0, 0x05);  // an index again
    EXPECT_EQ(pc::inb(0x3C0), 0x05);
    (void)pc::inb(0x3DA);   // back to the index: 0Ch is taken as one
    pc::outb(0x3C0, 0x0C);
    pc::outb(0x3C0, 0x3F);
    EXPECT_EQ(q7().attr(5), 0x05);
    EXPECT_EQ(q7().attr(0x0C), 0x3F);
    EXPECT_EQ(pc::inb(0x3C1), 0x3F);
    pc::outb(0x3C0, 0x34);  // index 14h with the palette source bit
    EXPECT_EQ(pc::inb(0x3C1), 0x00);
    EXPECT_TRUE(q7().display_enabled());
    // Six bits of a palette register are kept.
    attr(0x02, 0xFF);
    EXPECT_EQ(q7().attr(2), 0x3F);
    // A mode set puts everything back.
    video(0x0012);
    EXPECT_EQ(q7().attr(2), 0x02);
    EXPECT_EQ(q7().attr(6), 0x14);
    EXPECT_EQ(q7().attr(0x10), 0x01);
    EXPECT_EQ(q7().attr(0x12), 0x0F);
    EXPECT_TRUE(q7().display_enabled());
}

// What a pixel value shows: the 16 colours after a mode set, then the
// registers that reroute it.
TEST_F(SimVgaTest, PixelValuesShowThroughThePaletteAndTheDac) {
    const std::array<uint8_t, 3> standard[16] = {
        rgb6(0, 0, 0),    rgb6(0, 0, 42),   rgb6(0, 42, 0),   rgb6(0, 42, 42),
        rgb6(42, 0, 0),   rgb6(42, 0, 42),  rgb6(42, 21, 0),  rgb6(42, 42, 42),
        rgb6(21, 21, 21), rgb6(21, 21, 63), rgb6(21, 63, 21), rgb6(21, 63, 63),
        rgb6(63, 21, 21), rgb6(63, 21, 63), rgb6(63, 63, 21), rgb6(63, 63, 63),
    };
    for (uint16_t mode : {0x03, 0x12, 0x106}) {
        if (mode > 0xFF)
            video(0x4F02, mode);
        else
            video(mode);
        for (int v = 0; v < 16; v++) EXPECT_EQ(q7().rgb_of(static_cast<uint8_t>(v)), standard[v]) << mode << " " << v;
    }
    video(0x0012);
    struct {
        const char* what;
        std::function<void()> set;
        uint8_t pixel;
        std::array<uint8_t, 3> shows;
    } cases[] = {
        {"a palette register", [] { attr(1, 0x3F); }, 1, rgb6(63, 63, 63)},
        {"the DAC entry it names", [] {
             attr(2, 0x30);
             pc::outb(0x3C8, 0x30);
             for (uint8_t v : {1, 2, 3}) pc::outb(0x3C9, v);
         }, 2, rgb6(1, 2, 3)},
        {"colour plane enable", [] { attr(0x12, 0x03); }, 0x0E, rgb6(0, 42, 0)},
        {"colour select bits 3-2", [] {
             attr(0x14, 0x04);
             pc::outb(0x3C8, 0x47);
             for (uint8_t v : {9, 8, 7}) pc::outb(0x3C9, v);
         }, 7, rgb6(9, 8, 7)},
        {"colour select bits 1-0 with mode control bit 7", [] {
             attr(0x10, 0x81);
             attr(0x14, 0x02);
             pc::outb(0x3C8, 0x25);
             for (uint8_t v : {4, 5, 6}) pc::outb(0x3C9, v);
         }, 5, rgb6(4, 5, 6)},
        {"the DAC's pixel mask", [] { pc::outb(0x3C6, 0x03); }, 0x0F, rgb6(0, 42, 42)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        video(0x0012);
        c.set();
        EXPECT_EQ(q7().rgb_of(c.pixel), c.shows);
    }
    // 256 colours go to the DAC as they are.
    video(0x4F02, 0x101);
    EXPECT_EQ(q7().rgb_of(0x06), rgb6(42, 21, 0));
    EXPECT_EQ(q7().rgb_of(0x28), rgb6(63, 0, 0));
}

// The picture a PNG shows goes through the same path, and is black while
// the palette is being loaded.
TEST_F(SimVgaTest, ThePictureShowsThePaletteAndIsBlackWhileItLoads) {
    paint(6);
    std::vector<uint8_t> rgb = q7().rgb_picture();
    ASSERT_EQ(rgb.size(), 640u * 480u * 3u);
    EXPECT_EQ((std::array<uint8_t, 3>{rgb[0], rgb[1], rgb[2]}), rgb6(42, 21, 0));
    EXPECT_EQ((std::array<uint8_t, 3>{rgb[rgb.size() - 3], rgb[rgb.size() - 2], rgb[rgb.size() - 1]}),
              rgb6(42, 21, 0));
    (void)pc::inb(0x3DA);
    pc::outb(0x3C0, 0x06);
    rgb = q7().rgb_picture();
    EXPECT_TRUE(std::all_of(rgb.begin(), rgb.end(), [](uint8_t b) { return b == 0; }));
    pc::outb(0x3C0, 0x3F);
    pc::outb(0x3C0, 0x20);
    rgb = q7().rgb_picture();
    EXPECT_EQ((std::array<uint8_t, 3>{rgb[0], rgb[1], rgb[2]}), rgb6(63, 63, 63));
}

// --- Mode 12h and the BIOS's characters in it -------------------------------------------

TEST_F(SimVgaTest, Mode12hThroughBothModeCalls) {
    for (bool vbe : {false, true}) {
        SCOPED_TRACE(vbe);
        video(0x0003);
        if (vbe)
            EXPECT_EQ(video(0x4F02, 0x0012).ax, 0x004F);
        else
            video(0x0012);
        EXPECT_EQ(q7().mode().number, 0x12);
        EXPECT_EQ(q7().mode().width, 640);
        EXPECT_EQ(q7().mode().model, sim::MemoryModel::PLANAR);
        pc::Regs r = video(0x0F00);
        EXPECT_EQ(r.al, 0x12);
        EXPECT_EQ(r.ah, 80);
        EXPECT_EQ(r.bh, 0);
        EXPECT_EQ(q7().seq(2), 0x0F);
        EXPECT_EQ(q7().gc(5), 0x00);
        EXPECT_EQ(q7().gc(6), 0x05);
        EXPECT_EQ(q7().gc(7), 0x0F);
        EXPECT_EQ(q7().gc(8), 0xFF);
    }
}

class SimVgaTeletypeTest : public SimVgaTest {
protected:
    void cursor_to(int row, int col) { video(0x0200, 0, 0, static_cast<uint16_t>(row << 8 | col)); }
    sim::CursorPos cursor() { return machine().cursor(); }
    void tty(uint8_t c, uint8_t colour) { video(static_cast<uint16_t>(0x0E00 | c), colour); }
    // The cell's pixels: the glyph's in `fg`, the rest `bg`.
    std::string cell_differences(int row, int col, uint8_t c, uint8_t fg, uint8_t bg) {
        const uint8_t* g = sim::ConsoleFont::standard().glyph(c);
        std::string out;
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 8; x++) {
                uint8_t want = (g[y] & (0x80 >> x)) ? fg : bg;
                int px = col * 8 + x, py = row * 16 + y;
                if (q7().pixel(px, py) != want)
                    out += "(" + std::to_string(px) + "," + std::to_string(py) + ") ";
            }
        return out;
    }
};

TEST_F(SimVgaTeletypeTest, GlyphsInTheColourOfBlOnCellsOfColourZero) {
    paint(9);
    cursor_to(2, 5);
    tty('A', 14);
    EXPECT_EQ(cell_differences(2, 5, 'A', 14, 0), "");
    EXPECT_EQ(cursor().row, 2);
    EXPECT_EQ(cursor().col, 6);
    EXPECT_EQ(q7().pixel(48, 32), 9);  // the next cell untouched
    EXPECT_EQ(q7().pixel(39, 32), 9);  // and the one before
    // Bit 7: XORed onto the cell, the rest of it kept.
    tty('W', 0x8F);
    EXPECT_EQ(cell_differences(2, 6, 'W', 9 ^ 15, 9), "");
    // The registers a program set are the program's.
    seq(2, 0x03);
    gc(8, 0x11);
    tty('B', 0x01);
    EXPECT_EQ(cell_differences(2, 7, 'B', 1, 0), "");
    EXPECT_EQ(q7().seq(2), 0x03);
    EXPECT_EQ(q7().gc(8), 0x11);
}

TEST_F(SimVgaTeletypeTest, ControlCharactersWrappingAndScrolling) {
    paint(0);
    struct {
        int row, col;
        uint8_t c;
        int row_after, col_after;
        bool draws;
    } cases[] = {
        {4, 10, '\r', 4, 0, false}, {4, 10, '\n', 5, 10, false}, {4, 10, '\b', 4, 9, false},
        {4, 0, '\b', 4, 0, false},  {4, 10, 0x07, 4, 10, false}, {4, 79, 'x', 5, 0, true},
        {29, 3, 'y', 29, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.c));
        paint(0);
        cursor_to(c.row, c.col);
        unsigned beeps = machine().beeps();
        tty(c.c, 12);
        EXPECT_EQ(cursor().row, c.row_after);
        EXPECT_EQ(cursor().col, c.col_after);
        EXPECT_EQ(machine().beeps(), beeps + (c.c == 0x07 ? 1 : 0));
        std::vector<uint8_t> pic = q7().picture();
        bool any = std::any_of(pic.begin(), pic.end(), [](uint8_t v) { return v != 0; });
        EXPECT_EQ(any, c.draws);
        if (c.draws) {
            EXPECT_EQ(cell_differences(c.row, c.col, c.c, 12, 0), "");
        }
    }
    // A line feed on the last row moves the picture up one character row.
    paint(0);
    cursor_to(0, 0);
    tty('T', 4);
    cursor_to(29, 1);
    tty('Z', 5);
    cursor_to(29, 79);
    tty('E', 6);  // the last cell: on to a new line, which scrolls
    EXPECT_EQ(cursor().row, 29);
    EXPECT_EQ(cursor().col, 0);
    EXPECT_EQ(cell_differences(28, 1, 'Z', 5, 0), "");
    EXPECT_EQ(cell_differences(28, 79, 'E', 6, 0), "");
    for (int y = 464; y < 480; y++)
        for (int x = 0; x < 640; x++) ASSERT_EQ(q7().pixel(x, y), 0) << x << "," << y;
    // Row 0's 'T' went off the top: row 0 now holds row 1's (nothing).
    for (int y = 0; y < 16; y++)
        for (int x = 0; x < 8; x++) ASSERT_EQ(q7().pixel(x, y), 0);
}

TEST_F(SimVgaTeletypeTest, OtherCharacterCallsAndModes) {
    // 09h: CX copies in BL from the cursor, which stays.
    paint(3);
    cursor_to(7, 78);
    video(0x0900 | 'k', 10, 3);
    EXPECT_EQ(cell_differences(7, 78, 'k', 10, 0), "");
    EXPECT_EQ(cell_differences(7, 79, 'k', 10, 0), "");
    EXPECT_EQ(cell_differences(8, 0, 'k', 10, 0), "");
    EXPECT_EQ(cursor().row, 7);
    EXPECT_EQ(cursor().col, 78);
    // 13h: a string in BL, the cursor moved on (AL bit 0).
    pc::Far x = pc::xfer();
    pc::copy_to_far(x.seg, x.off, "ok", 2);
    pc::Regs r = regs();
    r.ax = 0x1301;
    r.bx = 0x000D;
    r.cx = 2;
    r.dx = 0x0A03;
    r.es = x.seg;
    r.bp = x.off;
    pc::intcall(0x10, &r, &r);
    EXPECT_EQ(cell_differences(10, 3, 'o', 13, 0), "");
    EXPECT_EQ(cell_differences(10, 4, 'k', 13, 0), "");
    EXPECT_EQ(cursor().col, 5);
    // A 256-colour VBE mode: the glyph in the full byte of BL.
    ASSERT_EQ(video(0x4F02, 0x101).ax, 0x004F);
    video(0x0200, 0, 0, 0x0102);
    tty('Q', 0xC3);
    const uint8_t* g = sim::ConsoleFont::standard().glyph('Q');
    int wrong = 0;
    for (int y = 0; y < 16; y++)
        for (int xx = 0; xx < 8; xx++)
            if (q7().pixel(16 + xx, 16 + y) != ((g[y] & (0x80 >> xx)) ? 0xC3 : 0)) wrong++;
    EXPECT_EQ(wrong, 0);
    // A graphics mode with another cell size: the model has no such font.
    video(0x000D);
    EXPECT_THROW(tty('A', 1), sim::Fault);
    EXPECT_NO_THROW(tty('\a', 1));
}

}  // namespace
