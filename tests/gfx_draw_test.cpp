// The graphics layer's drawing on the simulated VGA: the pixels of
// rectangles and lines (clipping at the edges and far off the screen,
// reversed corners, the line rule and its symmetry), the display memory and
// port traffic against the least for the way they write, the pen,
// BIOS-font text and the way back to the start-up mode.
#include <functional>
#include <string>
#include <vector>

#include "gfx/gfx.h"
#include "gfx/planes.h"
#include "gfx/state.h"
#include "pc/pc.h"
#include "pc/vga.h"
#include "rt/video.h"
#include "sim/bios/console_font.h"
#include "tests/gfx_reference.h"
#include "tests/q7_fixture.h"

namespace {

using gfxref::Cost;
using gfxref::Pixels;

// A background of every colour, different in neighbouring pixels, so that
// a write that loses the latches or strays past its mask shows.
uint8_t background(int x, int y) { return static_cast<uint8_t>((x * 7 + y * 3 + x / 8) % 16); }

class GfxDrawTest : public Q7Test {
protected:
    void SetUp() override {
        Q7Test::SetUp();
        gfx::reset_state();
        gfx::set_video_mode(gfx::MODE_640x480x16);
    }

    void paint_background() {
        std::vector<uint8_t>& vram = q7().memory();
        std::fill(vram.begin(), vram.end(), 0);
        for (int y = 0; y < gfxref::H; y++)
            for (int x = 0; x < gfxref::W; x++) {
                size_t p = static_cast<size_t>(y) * 80 + x / 8;
                for (int plane = 0; plane < 4; plane++)
                    if (background(x, y) >> plane & 1) vram[p * 4 + plane] |= static_cast<uint8_t>(0x80 >> (x & 7));
            }
    }

    // Pixels differing from `colour` where `p` is lit and from the
    // background elsewhere, with the first few named.
    std::string differences(const Pixels& p, uint8_t colour) {
        std::vector<uint8_t> pic = q7().picture();
        std::string out;
        int n = 0;
        for (int y = 0; y < gfxref::H; y++)
            for (int x = 0; x < gfxref::W; x++) {
                uint8_t want = p.at(x, y) ? colour : background(x, y);
                uint8_t got = pic[static_cast<size_t>(y) * gfxref::W + x];
                if (got != want && n++ < 8)
                    out += "(" + std::to_string(x) + "," + std::to_string(y) + ") " + std::to_string(got) +
                           " not " + std::to_string(want) + "; ";
            }
        if (n > 8) out += std::to_string(n) + " pixels in all";
        return out;
    }

    // Nothing beyond the 38,400 bytes of each plane.
    bool memory_past_the_planes_untouched() {
        const std::vector<uint8_t>& vram = q7().memory();
        return std::all_of(vram.begin() + 4 * 38400, vram.end(), [](uint8_t b) { return b == 0; });
    }

    Cost measure(const std::function<void()>& draw) {
        q7().clear_window_counts();
        machine().clear_events();
        draw();
        Cost c;
        c.writes = q7().window_counts().writes;
        c.reads = q7().window_counts().reads;
        for (const sim::Event& e : machine().events())
            if (e.kind == sim::EventKind::PORT_OUT) c.ports++;
        return c;
    }

    // The graphics controller and sequencer as the layer must leave them.
    std::string rest_state() {
        char b[96];
        std::snprintf(b, sizeof b, "SR2 %02X GR0-8 . %02X . %02X . %02X . . %02X", q7().seq(2), q7().gc(1),
                      q7().gc(3), q7().gc(5), q7().gc(8));
        return b;
    }
    static std::string expected_rest_state() { return "SR2 0F GR0-8 . 00 . 00 . 00 . . FF"; }
};

std::string describe(const Cost& c) {
    return std::to_string(c.writes) + " writes, " + std::to_string(c.reads) + " reads, " +
           std::to_string(c.ports) + " port writes";
}

// --- Rectangles and lines ------------------------------------------------------

enum Kind { FILL, OUTLINE, LINE };

struct ShapeCase {
    const char* what;
    Kind kind;
    int16_t x1, y1, x2, y2;
    int16_t colour;
};

const ShapeCase SHAPES[] = {
    {"full screen", FILL, 0, 0, 639, 479, 5},
    {"ragged both ends", FILL, 3, 10, 100, 40, 12},
    {"inside one byte", FILL, 9, 5, 14, 9, 1},
    {"one pixel", FILL, 17, 17, 17, 17, 15},
    {"byte-aligned ends", FILL, 8, 0, 23, 3, 7},
    {"colour 0 over colours", FILL, 1, 1, 638, 478, 0},
    {"reversed corners", FILL, 100, 40, 3, 10, 12},
    {"right and bottom edges", FILL, 600, 450, 639, 479, 9},
    {"past every edge", FILL, -50, -60, 700, 500, 14},
    {"far off, both ways", FILL, -32768, -32768, 32767, 32767, 3},
    {"wholly left", FILL, -100, 10, -1, 20, 4},
    {"wholly below", FILL, 10, 480, 20, 32767, 4},
    {"left column cut", FILL, -3, 7, 4, 9, 6},
    {"outline ragged", OUTLINE, 3, 10, 100, 40, 10},
    {"outline in one byte", OUTLINE, 9, 5, 14, 9, 2},
    {"outline two pixels wide", OUTLINE, 8, 5, 9, 20, 11},
    {"outline one row", OUTLINE, 5, 7, 60, 7, 13},
    {"outline one column", OUTLINE, 31, 0, 31, 479, 8},
    {"outline of the screen", OUTLINE, 0, 0, 639, 479, 15},
    {"outline reversed", OUTLINE, 100, 40, 3, 10, 10},
    {"outline past the edges", OUTLINE, -10, -10, 700, 300, 1},
    {"outline far off", OUTLINE, -32768, -32768, 32767, 32767, 7},
    {"outline, only its right edge on screen", OUTLINE, -500, -500, 320, 1000, 12},
    {"horizontal ragged", LINE, 5, 100, 300, 100, 14},
    {"horizontal leftwards", LINE, 300, 101, 5, 101, 14},
    {"horizontal whole bytes", LINE, 16, 3, 639, 3, 2},
    {"horizontal in one byte", LINE, 33, 8, 36, 8, 9},
    {"vertical", LINE, 77, 0, 77, 479, 4},
    {"vertical upwards", LINE, 78, 300, 78, 20, 4},
    {"point", LINE, 320, 240, 320, 240, 1},
    {"shallow diagonal", LINE, 0, 0, 639, 100, 13},
    {"steep diagonal", LINE, 10, 479, 200, 0, 5},
    {"45 degrees", LINE, 0, 0, 479, 479, 3},
    {"-45 degrees", LINE, 639, 0, 160, 479, 11},
    {"diagonal past the edges", LINE, -200, -100, 900, 600, 6},
    {"diagonal from far off", LINE, -32768, 240, 32767, 100, 12},
    {"corner to corner, extremes", LINE, -32768, -32768, 32767, 32767, 10},
    {"steep from far off", LINE, 300, -32768, 340, 32767, 9},
    {"off the screen entirely", LINE, -5, -5, -300, 400, 15},
};

Pixels reference(const ShapeCase& s) {
    switch (s.kind) {
    case FILL: return gfxref::fill(s.x1, s.y1, s.x2, s.y2);
    case OUTLINE: return gfxref::outline(s.x1, s.y1, s.x2, s.y2);
    case LINE: return gfxref::line(s.x1, s.y1, s.x2, s.y2);
    }
    return Pixels();
}

void draw(const ShapeCase& s) {
    gfx::set_colour(s.colour);
    switch (s.kind) {
    case FILL: gfx::rectangle(gfx::FILL, s.x1, s.y1, s.x2, s.y2); break;
    case OUTLINE: gfx::rectangle(gfx::OUTLINE, s.x1, s.y1, s.x2, s.y2); break;
    case LINE:
        gfx::move_to(s.x1, s.y1);
        gfx::line_to(s.x2, s.y2);
        break;
    }
}

TEST_F(GfxDrawTest, ShapesCoverExactlyTheirPixelsOnTheScreen) {
    for (const ShapeCase& s : SHAPES) {
        SCOPED_TRACE(s.what);
        paint_background();
        draw(s);
        EXPECT_EQ(differences(reference(s), static_cast<uint8_t>(s.colour)), "");
        EXPECT_TRUE(memory_past_the_planes_untouched());
        EXPECT_EQ(q7().dropped_writes(), 0u);
        EXPECT_EQ(rest_state(), expected_rest_state());
    }
}

TEST_F(GfxDrawTest, ShapesCostTheLeastThroughSetResetAndTheBitMask) {
    for (const ShapeCase& s : SHAPES) {
        SCOPED_TRACE(s.what);
        Cost got = measure([&] { draw(s); });
        EXPECT_EQ(describe(got), describe(gfxref::minimum(reference(s))));
    }
    // The figures the issue names: a full-screen fill, a horizontal line.
    EXPECT_EQ(measure([] { gfx::rectangle(gfx::FILL, 0, 0, 639, 479); }).writes, 38400u);
    EXPECT_EQ(measure([] {
                  gfx::move_to(3, 9);
                  gfx::line_to(100, 9);
              }).writes,
              (100 / 8) - (3 / 8) + 1u);
}

// Only a rectangle's two kinds draw; the pen's colour keeps its low bits.
TEST_F(GfxDrawTest, PenColourPositionAndUnknownKinds) {
    paint_background();
    for (int16_t kind : {-1, 2, 100}) gfx::rectangle(kind, 0, 0, 639, 479);
    EXPECT_EQ(differences(Pixels(), 0), "");
    gfx::set_colour(0x1D);
    EXPECT_EQ(gfx::pen.colour, 0x0D);
    gfx::move_to(10, 20);
    gfx::rectangle(gfx::FILL, 50, 50, 60, 60);
    EXPECT_EQ(gfx::pen.x, 10);
    EXPECT_EQ(gfx::pen.y, 20);
    gfx::line_to(-40, 300);
    EXPECT_EQ(gfx::pen.x, -40);
    EXPECT_EQ(gfx::pen.y, 300);
    // From there on: the next line starts at the last one's end.
    gfx::line_to(30, 300);
    Pixels want = gfxref::fill(50, 50, 60, 60);
    want.add(gfxref::line(10, 20, -40, 300));
    want.add(gfxref::line(-40, 300, 30, 300));
    EXPECT_EQ(differences(want, 0x0D), "");
    gfx::reset_state();
    EXPECT_EQ(gfx::pen.colour, 15);
    EXPECT_EQ(gfx::pen.x, 0);
    EXPECT_EQ(gfx::pen.y, 0);
}

// --- The line rule --------------------------------------------------------------

struct Point {
    int x, y;
};

// Short lines worked out by hand from the rule: halves go away from the end
// with the smaller major coordinate, whichever end the line starts at.
TEST_F(GfxDrawTest, LinePixelsFollowTheRoundingRuleInBothDirections) {
    struct {
        Point a, b;
        std::vector<Point> pixels;
    } cases[] = {
        {{0, 0}, {2, 1}, {{0, 0}, {1, 1}, {2, 1}}},
        {{0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}}},
        {{0, 1}, {2, 0}, {{0, 1}, {1, 0}, {2, 0}}},
        {{0, 0}, {1, 2}, {{0, 0}, {1, 1}, {1, 2}}},
        {{1, 0}, {0, 2}, {{1, 0}, {0, 1}, {0, 2}}},
        {{0, 0}, {3, 1}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {{0, 0}, {5, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {{5, 5}, {5, 5}, {{5, 5}}},
    };
    for (const auto& c : cases) {
        Pixels want;
        for (const Point& p : c.pixels) want.set(p.x + 100, p.y + 100);
        for (bool reversed : {false, true}) {
            SCOPED_TRACE(std::to_string(c.a.x) + "," + std::to_string(c.a.y) + " - " + std::to_string(c.b.x) + "," +
                         std::to_string(c.b.y) + (reversed ? " reversed" : ""));
            paint_background();
            gfx::set_colour(15);
            Point from = reversed ? c.b : c.a, to = reversed ? c.a : c.b;
            gfx::move_to(static_cast<int16_t>(from.x + 100), static_cast<int16_t>(from.y + 100));
            gfx::line_to(static_cast<int16_t>(to.x + 100), static_cast<int16_t>(to.y + 100));
            EXPECT_EQ(differences(want, 15), "");
        }
    }
}

// Longer lines of every direction, on a black screen: the same pixels from
// either end, both ends drawn, one pixel for each step of the major axis,
// each next to the one before, and never more than half a pixel off the
// true line.
TEST_F(GfxDrawTest, LinesAreSymmetricConnectedAndClose) {
    const struct {
        Point a, b;
    } cases[] = {
        {{10, 10}, {630, 470}}, {{630, 10}, {10, 470}}, {{320, 5}, {321, 475}}, {{5, 240}, {635, 239}},
        {{100, 100}, {106, 400}}, {{17, 300}, {600, 302}}, {{300, 200}, {340, 200}}, {{200, 50}, {200, 60}},
        {{0, 479}, {639, 0}}, {{3, 7}, {635, 473}}, {{50, 50}, {59, 440}}, {{600, 20}, {23, 419}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a.x) + "," + std::to_string(c.a.y) + " - " + std::to_string(c.b.x) + "," +
                     std::to_string(c.b.y));
        std::vector<uint8_t> pictures[2];
        for (int dir = 0; dir < 2; dir++) {
            std::fill(q7().memory().begin(), q7().memory().end(), 0);
            Point from = dir ? c.b : c.a, to = dir ? c.a : c.b;
            gfx::set_colour(15);
            gfx::move_to(static_cast<int16_t>(from.x), static_cast<int16_t>(from.y));
            gfx::line_to(static_cast<int16_t>(to.x), static_cast<int16_t>(to.y));
            pictures[dir] = q7().picture();
        }
        EXPECT_TRUE(pictures[0] == pictures[1]);
        auto lit = [&](int x, int y) { return pictures[0][static_cast<size_t>(y) * 640 + x] == 15; };
        EXPECT_TRUE(lit(c.a.x, c.a.y));
        EXPECT_TRUE(lit(c.b.x, c.b.y));
        int dx = c.b.x - c.a.x, dy = c.b.y - c.a.y;
        bool x_major = std::abs(dx) >= std::abs(dy);
        int steps = x_major ? std::abs(dx) : std::abs(dy);
        int prev = 0;
        size_t total = 0;
        for (int i = 0; i <= steps; i++) {
            int major = (x_major ? std::min(c.a.x, c.b.x) : std::min(c.a.y, c.b.y)) + i;
            std::vector<int> minors;
            for (int m = 0; m < (x_major ? 480 : 640); m++)
                if (x_major ? lit(major, m) : lit(m, major)) minors.push_back(m);
            ASSERT_EQ(minors.size(), 1u) << i;
            int m = minors[0];
            // The true minor coordinate at this major one.
            double t = x_major ? c.a.y + (double)dy * (major - c.a.x) / dx : c.a.x + (double)dx * (major - c.a.y) / dy;
            EXPECT_LE(std::abs(m - t), 0.5) << i;
            if (i) {
                EXPECT_LE(std::abs(m - prev), 1) << i;
            }
            prev = m;
            total++;
        }
        EXPECT_EQ(static_cast<size_t>(std::count(pictures[0].begin(), pictures[0].end(), 15)), total);
    }
}

// --- Glyph runs through draw_bits -------------------------------------------------

TEST_F(GfxDrawTest, DrawBitsPutsAByteOfPixelsAnywhereAndClips) {
    struct {
        int16_t x, y;
        uint8_t bits;
    } cases[] = {
        {0, 0, 0xFF}, {8, 3, 0xA5}, {13, 4, 0xFF}, {635, 5, 0xF3}, {-3, 6, 0xFF}, {-7, 7, 0x01},
        {-8, 8, 0xFF}, {640, 9, 0xFF}, {20, -1, 0xFF}, {20, 480, 0xFF}, {100, 479, 0x81}, {632, 10, 0x0F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        paint_background();
        Pixels want;
        for (int b = 0; b < 8; b++)
            if (c.bits & (0x80 >> b)) want.set(c.x + b, c.y);
        Cost got = measure([&] {
            gfx::begin_draw(12);
            gfx::draw_bits(c.x, c.y, c.bits);
            gfx::end_draw();
        });
        EXPECT_EQ(differences(want, 12), "");
        EXPECT_EQ(rest_state(), expected_rest_state());
        // Compared with the bytes in the order the pixels come, left first.
        std::vector<uint8_t> masks;
        for (int col = 0; col < 80; col++) {
            uint8_t m = 0;
            for (int b = 0; b < 8; b++)
                if (c.y >= 0 && c.y < 480 && want.at(col * 8 + b, c.y)) m = static_cast<uint8_t>(m | 0x80 >> b);
            if (m) masks.push_back(m);
        }
        EXPECT_EQ(describe(got), describe(gfxref::minimum_byte_by_byte(masks)));
    }
    EXPECT_TRUE(memory_past_the_planes_untouched());
}

// A line of console-font glyphs at an odd x, as font text draws them: each
// glyph row two bytes, each byte one write, three port writes in all.
TEST_F(GfxDrawTest, AGlyphRunCostsOneWritePerByteAndAMaskPerChange) {
    const sim::ConsoleFont& font = sim::ConsoleFont::standard();
    const std::string text = "Tms Rmn";
    const int16_t x0 = 45, y0 = 200;
    paint_background();
    Cost got = measure([&] {
        gfx::begin_draw(1);
        for (int row = 0; row < 16; row++)
            for (size_t i = 0; i < text.size(); i++)
                gfx::draw_bits(static_cast<int16_t>(x0 + 8 * i), static_cast<int16_t>(y0 + row),
                               font.glyph(static_cast<uint8_t>(text[i]))[row]);
        gfx::end_draw();
    });
    const gfxref::GlyphRun want = gfxref::glyph_run(font, text, x0, y0);
    EXPECT_EQ(differences(want.pixels, 1), "");
    EXPECT_EQ(describe(got), describe(gfxref::minimum_byte_by_byte(want.masks)));
}

// --- Text in the BIOS font -----------------------------------------------------------

TEST_F(GfxDrawTest, BiosTextDrawsAtTheCursorInThePenColourAndIsTraced) {
    std::vector<sim::Machine::TextTrace> traces;
    machine().set_text_trace([&](const sim::Machine::TextTrace& t) { traces.push_back(t); });
    paint_background();
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x02;
    r.dh = 3;
    r.dl = 10;
    pc::intcall(0x10, &r, &r);
    gfx::set_colour(14);
    machine().clear_events();
    gfx::bios_text("Hi!");
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].x, 80);
    EXPECT_EQ(traces[0].y, 48);
    EXPECT_EQ(traces[0].colour, 14);
    EXPECT_EQ(traces[0].height, 16);
    EXPECT_EQ(traces[0].width, 8);
    EXPECT_EQ(traces[0].text, "Hi!");
    // One teletype call a byte, BL the colour.
    rt::CursorPos at = rt::video_cursor();
    EXPECT_EQ(at.row, 3);
    EXPECT_EQ(at.column, 13);
    const sim::ConsoleFont& font = sim::ConsoleFont::standard();
    Pixels lit;
    std::string cells = "Hi!";
    for (size_t i = 0; i < cells.size(); i++)
        for (int row = 0; row < 16; row++)
            for (int b = 0; b < 8; b++)
                if (font.glyph(static_cast<uint8_t>(cells[i]))[row] & (0x80 >> b))
                    lit.set(80 + 8 * static_cast<int>(i) + b, 48 + row);
    std::vector<uint8_t> pic = q7().picture();
    int wrong = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            bool in_cells = x >= 80 && x < 80 + 24 && y >= 48 && y < 64;
            uint8_t want = lit.at(x, y) ? 14 : in_cells ? 0 : background(x, y);
            if (pic[static_cast<size_t>(y) * 640 + x] != want) wrong++;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(rest_state(), expected_rest_state());
    // Empty text: traced, nothing drawn, no port touched.
    machine().clear_events();
    gfx::bios_text("");
    EXPECT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[1].text, "");
    EXPECT_EQ(rt::video_cursor().column, 13);
    for (const sim::Event& e : machine().events()) EXPECT_NE(e.kind, sim::EventKind::PORT_OUT);
}

// --- Video modes ------------------------------------------------------------------------

int mode_sets(sim::Machine& m) {
    int n = 0;
    for (const sim::Event& e : m.events())
        if (e.kind == sim::EventKind::MODE_SET) n++;
    return n;
}

// The start-up mode is read before the first mode set through the layer
// and kept: a VBE test picture between two graphics screens does not
// change what MODE_STARTUP goes back to.  reset_state, which each program
// calls at entry, forgets it, so the next program reads its own.
TEST_F(GfxDrawTest, TheStartUpModeIsReadOnceAndRestored) {
    for (uint8_t start : {0x03, 0x01, 0x02}) {
        SCOPED_TRACE(start);
        rt::video_set_mode(start);
        gfx::reset_state();
        gfx::set_video_mode(gfx::MODE_640x480x16);
        EXPECT_EQ(rt::video_get_mode().mode, 0x12);
        EXPECT_EQ(q7().mode().number, 0x12);
        ASSERT_EQ(rt::vbe_set_mode(0x101), rt::VBE_OK);
        gfx::set_video_mode(gfx::MODE_640x480x16);
        EXPECT_EQ(rt::video_get_mode().mode, 0x12);
        rt::video_set_mode(0x0D);  // another mode the program set itself
        gfx::set_video_mode(gfx::MODE_640x480x16);
        gfx::set_video_mode(gfx::MODE_STARTUP);
        EXPECT_EQ(rt::video_get_mode().mode, start);
        EXPECT_FALSE(q7().mode_set_by_vbe());
    }
    // Values other than the two change nothing.
    machine().clear_events();
    for (int16_t other : {0x13, 0x03, 0x101, -2}) gfx::set_video_mode(other);
    EXPECT_EQ(mode_sets(machine()), 0);
    // Going to the start-up mode first reads it there and then.
    rt::video_set_mode(0x01);
    gfx::reset_state();
    gfx::set_video_mode(gfx::MODE_STARTUP);
    EXPECT_EQ(rt::video_get_mode().mode, 0x01);
    EXPECT_EQ(gfx::mode_state.startup_mode, 0x01);
}

// HZTUNE resets the layer when it starts, before anything else.
TEST_F(GfxDrawTest, HztuneResetsTheLayerAtEntry) {
    gfx::set_colour(3);
    gfx::move_to(7, 8);
    gfx::mode_state.startup_known = true;
    gfx::mode_state.startup_mode = 0x13;
    run("HZTUNE", "");  // ends early: no font file
    EXPECT_EQ(gfx::pen.colour, 15);
    EXPECT_EQ(gfx::pen.x, 0);
    EXPECT_FALSE(gfx::mode_state.startup_known);
}

}  // namespace
