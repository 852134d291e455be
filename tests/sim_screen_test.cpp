// The display's picture of the current mode (sim/bios/screen.h): text cells in
// their colours with the console font, planar and 256-colour pixels
// through the palette, the mouse cursor drawn over the picture and never
// into display memory, and PNG files read back with libpng.
#include <array>
#include <filesystem>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "sim/bios/console_font.h"
#include "sim/bios/screen.h"
#include "sim/hardware/mouse.h"
#include "sim/hardware/q7.h"
#include "tests/pc_fixture.h"
#include "tests/png_read.h"
#include "tests/q7_fixture.h"
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;
using Rgb = std::array<uint8_t, 3>;

// The VGA's standard colours as a display shows them.
const Rgb BLACK{0, 0, 0}, BLUE{0, 0, 170}, GREEN{0, 170, 0}, CYAN{0, 170, 170}, RED{170, 0, 0}, BROWN{170, 85, 0},
    LIGHT_GREY{170, 170, 170}, DARK_GREY{85, 85, 85}, LIGHT_RED{255, 85, 85}, YELLOW{255, 255, 85},
    WHITE{255, 255, 255};

void int10(uint16_t ax, uint16_t bx = 0) {
    pc::Regs r = regs();
    r.ax = ax;
    r.bx = bx;
    pc::intcall(0x10, &r, &r);
}

pc::Regs mouse(uint16_t ax, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Regs r = regs();
    r.ax = ax;
    r.cx = cx;
    r.dx = dx;
    pc::intcall(0x33, &r, &r);
    return r;
}

// One pixel of mode 12h in colour c, as a program draws it: set/reset with
// all planes enabled, the bit mask on the pixel, a read to load the latches
// and a write.
void planar_pixel(int x, int y, uint8_t c) {
    pc::outw(0x3CE, static_cast<uint16_t>(c << 8 | 0x00));     // set/reset
    pc::outw(0x3CE, 0x0F01);                                    // enable set/reset
    pc::outw(0x3CE, static_cast<uint16_t>((0x80 >> (x & 7)) << 8 | 0x08));  // bit mask
    uint16_t off = static_cast<uint16_t>(y * 80 + x / 8);
    (void)pc::peek8(0xA000, off);
    pc::poke8(0xA000, off, 0xFF);
    pc::outw(0x3CE, 0xFF08);
    pc::outw(0x3CE, 0x0001);
}

// Cell (row, col) of the active page of mode 03h.
void put_cell(int row, int col, uint8_t ch, uint8_t attr) {
    uint16_t off = static_cast<uint16_t>((row * 80 + col) * 2);
    pc::poke8(0xB800, off, ch);
    pc::poke8(0xB800, static_cast<uint16_t>(off + 1), attr);
}

// The cursor of page 0 at (row, col), as int 10h function 02h puts it.
void set_cursor(int row, int col) {
    pc::Regs r = regs();
    r.ah = 0x02;
    r.bh = 0;
    r.dh = static_cast<uint8_t>(row);
    r.dl = static_cast<uint8_t>(col);
    pc::intcall(0x10, &r, &r);
}

// The cursor's shape, as int 10h function 01h sets it.
void set_cursor_shape(uint16_t cx) {
    pc::Regs r = regs();
    r.ah = 0x01;
    r.cx = cx;
    pc::intcall(0x10, &r, &r);
}

class ScreenTest : public BareQ7Test {};

// The text cursor is drawn where it stands, over the lines of its shape
// in the cell's foreground colour (its "on" phase); a shape for 8-line
// cells is stretched as the VGA does, a hidden one draws nothing.
TEST_F(ScreenTest, TheTextCursorIsDrawnWhereItStands) {
    const struct {
        uint16_t shape;
        int first, last;  // the cell's lines that show the cursor; first > last: none
    } cases[] = {
        {0x0607, 13, 14},  // the BIOS's shape after a mode set
        {0x0007, 1, 14},   // a block
        {0x0E0F, 14, 15},  // given in the VGA's 16 lines
        {0x2607, 1, 0},    // bit 5: hidden
        {0x0706, 1, 0},    // start below the end: none
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.shape);
        put_cell(7, 30, ' ', 0x1E);  // yellow on blue, no dots of its own
        set_cursor(7, 30);
        set_cursor_shape(c.shape);
        sim::ScreenImage img = sim::render_screen(machine());
        for (uint32_t y = 0; y < 16; ++y) {
            bool on = static_cast<int>(y) >= c.first && static_cast<int>(y) <= c.last;
            for (uint32_t x = 0; x < 8; ++x)
                EXPECT_EQ(img.at(30 * 9 + x, 7 * 16 + y), on ? YELLOW : BLUE) << "line " << y << " dot " << x;
        }
        // Nothing of it in the next cell.
        EXPECT_EQ(img.at(31 * 9 + 1, 7 * 16 + 14), BLACK);
    }
}

// Each cell 9 x 16 pixels: the glyph's dots in the foreground colour, the
// rest and the ninth column in the background one, but for the
// line-drawing characters, whose ninth column repeats the eighth.  Bit 7
// of the attribute is a bright background (blink off).
TEST_F(ScreenTest, TextCellsInTheirColours) {
    struct {
        int row, col;
        uint8_t ch, attr;
        Rgb fg, bg;
    } cells[] = {
        {0, 0, 'A', 0x1E, YELLOW, BLUE},
        {0, 79, 'g', 0x07, LIGHT_GREY, BLACK},
        {12, 40, 0xC4, 0x4F, WHITE, RED},     // a horizontal line: joined through the ninth column
        {24, 0, 0xDB, 0x02, GREEN, BLACK},    // the full block
        {24, 79, 'Q', 0x8C, LIGHT_RED, DARK_GREY},  // bright background
        {5, 5, 0xB3, 0x36, BROWN, CYAN},       // a vertical line: not a C0h..DFh character
    };
    for (const auto& c : cells) put_cell(c.row, c.col, c.ch, c.attr);
    // The text cursor out of the way, on a cell of none of these.
    set_cursor(20, 20);
    sim::ScreenImage img = sim::render_screen(machine());
    ASSERT_EQ(img.width, 720u);
    ASSERT_EQ(img.height, 400u);
    const sim::ConsoleFont& font = sim::ConsoleFont::standard();
    for (const auto& c : cells) {
        SCOPED_TRACE(testing::Message() << "cell " << c.row << "," << c.col);
        const uint8_t* glyph = font.glyph(c.ch);
        int wrong = 0, fg_dots = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 9; ++x) {
                bool line = c.ch >= 0xC0 && c.ch <= 0xDF;
                bool on = x < 8 ? (glyph[y] >> (7 - x)) & 1 : line && (glyph[y] & 1);
                fg_dots += on;
                Rgb want = on ? c.fg : c.bg;
                if (img.at(static_cast<uint32_t>(c.col * 9 + x), static_cast<uint32_t>(c.row * 16 + y)) != want) ++wrong;
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(fg_dots, 0);  // the glyph has dots: the colours were told apart
    }
    // The ninth column of the line and of the block has dots, that of 'A'
    // none.
    auto ninth_column_dots = [&](int row, int col, const Rgb& fg) {
        int n = 0;
        for (uint32_t y = 0; y < 16; ++y) n += img.at(static_cast<uint32_t>(col * 9 + 8), static_cast<uint32_t>(row * 16) + y) == fg;
        return n;
    };
    EXPECT_GT(ninth_column_dots(12, 40, WHITE), 0);
    EXPECT_EQ(ninth_column_dots(24, 0, GREEN), 16);
    EXPECT_EQ(ninth_column_dots(0, 0, YELLOW), 0);
    // A blank cell of the power-on screen: light grey on black, no dots.
    for (uint32_t y = 16 * 3; y < 16 * 4; ++y) EXPECT_EQ(img.at(9 * 10 + 3, y), BLACK);
}

// The colours go through the palette: a DAC entry changed by a program
// changes the cells that use it.
TEST_F(ScreenTest, TextColoursComeFromTheDac) {
    put_cell(1, 1, ' ', 0x10);
    EXPECT_EQ(sim::render_screen(machine()).at(9 + 4, 16 + 4), BLUE);
    pc::outb(0x3C8, 1);
    for (uint8_t v : {63, 0, 0}) pc::outb(0x3C9, v);
    EXPECT_EQ(sim::render_screen(machine()).at(9 + 4, 16 + 4), (Rgb{255, 0, 0}));
}

// Without a display adapter the text screen is still shown, in the
// standard colours.
TEST_F(ScreenTest, TextWithoutAnAdapter) {
    new_machine();
    put_cell(0, 0, 0xDB, 0x0E);
    sim::ScreenImage img = sim::render_screen(machine());
    EXPECT_EQ(img.width, 720u);
    EXPECT_EQ(img.at(3, 3), YELLOW);
    EXPECT_EQ(img.at(9 + 3, 3), BLACK);
}

// Mode 12h: each pixel's four planes give its colour number.
TEST_F(ScreenTest, PlanarPixelsThroughThePalette) {
    int10(0x0012);
    struct {
        int x, y;
        uint8_t colour;
        Rgb rgb;
    } pixels[] = {
        {0, 0, 15, WHITE},      {639, 0, 12, LIGHT_RED}, {0, 479, 1, BLUE},  {639, 479, 14, YELLOW},
        {321, 240, 6, BROWN},   {8, 1, 8, DARK_GREY},    {9, 1, 3, CYAN},
    };
    for (const auto& p : pixels) planar_pixel(p.x, p.y, p.colour);
    sim::ScreenImage img = sim::render_screen(machine());
    ASSERT_EQ(img.width, 640u);
    ASSERT_EQ(img.height, 480u);
    for (const auto& p : pixels) {
        SCOPED_TRACE(testing::Message() << p.x << "," << p.y);
        EXPECT_EQ(img.at(static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y)), p.rgb);
    }
    // Their neighbours stay black.
    EXPECT_EQ(img.at(1, 0), BLACK);
    EXPECT_EQ(img.at(320, 240), BLACK);
    EXPECT_EQ(img.at(322, 240), BLACK);
    EXPECT_EQ(img.at(10, 1), BLACK);
}

// The 256-colour modes up to 1600 x 1200 at their own size, each byte
// through its DAC entry.
TEST_F(ScreenTest, PackedModesAtTheirOwnSize) {
    struct {
        uint16_t mode;
        uint32_t width, height;
    } modes[] = {{0x101, 640, 480}, {0x105, 1024, 768}, {0x107, 1280, 1024}, {0x120, 1600, 1200}};
    for (const auto& md : modes) {
        SCOPED_TRACE(testing::Message() << std::hex << md.mode);
        int10(0x4F02, md.mode);
        pc::outb(0x3C8, 200);
        for (uint8_t v : {10, 20, 30}) pc::outb(0x3C9, v);
        // The last pixel: its byte lies in the last bank of the mode.
        size_t last = static_cast<size_t>(md.width) * md.height - 1;
        q7().memory()[last] = 200;
        q7().memory()[md.width] = 4;  // the first pixel of the second row
        sim::ScreenImage img = sim::render_screen(machine());
        EXPECT_EQ(img.width, md.width);
        EXPECT_EQ(img.height, md.height);
        EXPECT_EQ(img.at(md.width - 1, md.height - 1), (Rgb{10 * 255 / 63, 20 * 255 / 63, 30 * 255 / 63}));
        EXPECT_EQ(img.at(0, 1), RED);
        EXPECT_EQ(img.at(1, 1), BLACK);
    }
}

TEST_F(ScreenTest, CgaModesAreNotShown) {
    int10(0x0004);
    EXPECT_FALSE(sim::screen_shown(machine()));
    EXPECT_THROW(sim::render_screen(machine()), sim::Fault);
    int10(0x0012);
    EXPECT_TRUE(sim::screen_shown(machine()));
    EXPECT_TRUE(sim::graphics_mode(machine()));
    int10(0x0003);
    EXPECT_TRUE(sim::screen_shown(machine()));
    EXPECT_FALSE(sim::graphics_mode(machine()));
}

// The arrow is drawn over the picture at the mouse position while the
// driver shows the cursor; display memory keeps the picture.
TEST_F(ScreenTest, TheMouseArrowOverAGraphicsScreen) {
    sim::Mouse& ms = machine().attach_mouse();
    int10(0x0012);
    for (int x = 0; x < 640; x += 7) planar_pixel(x, 100, 2);
    mouse(0x0021);
    mouse(0x0004, 96, 98);
    std::vector<uint8_t> before = q7().picture();
    sim::ScreenImage bare = sim::render_screen(machine());
    EXPECT_EQ(sim::render_screen(machine()), bare);  // hidden: nothing drawn
    mouse(0x0001);
    sim::ScreenImage shown = sim::render_screen(machine());
    EXPECT_EQ(q7().picture(), before);
    EXPECT_EQ(sim::render_screen(machine(), false), bare);
    int outline = 0, inside = 0, other = 0;
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x) {
            int ax = static_cast<int>(x) - 96, ay = static_cast<int>(y) - 98;
            char p = ax >= 0 && ay >= 0 && ax < sim::MOUSE_ARROW_WIDTH && ay < sim::MOUSE_ARROW_HEIGHT
                         ? sim::MOUSE_ARROW[ay][ax]
                         : '.';
            Rgb want = p == 'X' ? BLACK : p == 'o' ? WHITE : bare.at(x, y);
            if (shown.at(x, y) != want) ++other;
            outline += p == 'X';
            inside += p == 'o';
        }
    EXPECT_EQ(other, 0);
    EXPECT_GT(outline, 20);
    EXPECT_GT(inside, 20);
    EXPECT_EQ(shown.at(96, 98), BLACK);  // the tip is the position
    // At the corner it is cut off at the screen's edges.
    mouse(0x0004, 639, 479);
    sim::ScreenImage corner = sim::render_screen(machine());
    EXPECT_EQ(corner.at(639, 479), BLACK);
    EXPECT_EQ(corner.at(638, 478), bare.at(638, 478));
    mouse(0x0002);
    EXPECT_EQ(sim::render_screen(machine()), bare);
    EXPECT_EQ(ms.drawn_while_shown().writes, 0u);
}

// In a text mode the cell under the mouse shows with its colours inverted.
TEST_F(ScreenTest, TheMouseCellOverATextScreen) {
    machine().attach_mouse();
    put_cell(3, 10, 0xDB, 0x1E);  // a full block, yellow on blue
    put_cell(3, 11, ' ', 0x1E);
    mouse(0x0021);
    mouse(0x0004, 10 * 8 + 3, 3 * 8 + 7);  // 640 x 200 virtual pixels, 8 x 8 a cell
    EXPECT_EQ(sim::render_screen(machine()).at(10 * 9 + 3, 3 * 16 + 3), YELLOW);
    mouse(0x0001);
    sim::ScreenImage img = sim::render_screen(machine());
    // 1Eh XOR 77h = 69h: light blue on brown.
    EXPECT_EQ(img.at(10 * 9 + 3, 3 * 16 + 3), (Rgb{85, 85, 255}));
    EXPECT_EQ(img.at(11 * 9 + 3, 3 * 16 + 3), BLUE);  // the next cell as it is
    mouse(0x0004, 11 * 8, 3 * 8);
    img = sim::render_screen(machine());
    EXPECT_EQ(img.at(11 * 9 + 3, 3 * 16 + 3), BROWN);
    EXPECT_EQ(img.at(10 * 9 + 3, 3 * 16 + 3), YELLOW);
    EXPECT_EQ(pc::peek8(0xB800, (3 * 80 + 10) * 2 + 1), 0x1E);
}

// A PNG file holds the picture exactly: read back with libpng it is the
// machine's screen, pixel for pixel, at the mode's size.
TEST_F(ScreenTest, PngFilesReadBackAsTheScreen) {
    machine().attach_mouse();
    struct {
        const char* what;
        std::function<void()> draw;
    } screens[] = {
        {"text", [] {
             for (int c = 0; c < 80; ++c) put_cell(c % 25, c, static_cast<uint8_t>(0x41 + c % 60), static_cast<uint8_t>(c));
         }},
        {"mode 12h with the cursor",
         [] {
             int10(0x0012);
             for (int i = 0; i < 480; i += 3) planar_pixel(i, i, static_cast<uint8_t>(i % 16));
             mouse(0x0021);
             mouse(0x0004, 300, 200);
             mouse(0x0001);
         }},
        {"1600x1200", [this] {
             int10(0x4F02, 0x120);
             for (size_t i = 0; i < 1600u * 1200u; i += 997) q7().memory()[i] = static_cast<uint8_t>(i);
         }},
    };
    for (const auto& s : screens) {
        SCOPED_TRACE(s.what);
        s.draw();
        std::string path = host("screen.png");
        std::string error;
        ASSERT_TRUE(sim::write_screen_png(machine(), path, &error)) << error;
        PngPicture png = read_png(path);
        ASSERT_EQ(png.error, "");
        EXPECT_EQ(png.format, static_cast<uint32_t>(PNG_FORMAT_RGB));
        sim::ScreenImage img = sim::render_screen(machine());
        EXPECT_EQ(png.width, img.width);
        EXPECT_EQ(png.height, img.height);
        EXPECT_TRUE(png.rgb == img.rgb);
    }
}

// A file that cannot be written: false and the reason; what stood at the
// path stays and no partial file is left beside it.
TEST_F(ScreenTest, APngThatCannotBeWrittenLeavesNothingBehind) {
    std::filesystem::create_directories(host("taken"));
    put("taken/inside", "x");
    struct {
        std::string path;
        const char* says;
    } cases[] = {
        {host("no/such/dir/screen.png"), "No such file or directory"},
        {host("taken"), "Is a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        EXPECT_FALSE(sim::write_screen_png(machine(), c.path, &error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
    }
    EXPECT_EQ(get("taken/inside"), "x");
    std::vector<std::string> left;
    for (const auto& e : std::filesystem::directory_iterator(dir())) left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"taken"});
}

}  // namespace
