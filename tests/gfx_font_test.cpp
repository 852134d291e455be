// Font registration, selection and font text of the graphics layer on the
// simulated PC: the font file the build makes (HZTUNE.INI), small fonts
// built by the tests (tests/fon_builder.h) in both FNT versions, damaged
// and foreign files, and the glyphs' pixels in the simulated VGA's planes.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "gfx/fonts.h"
#include "gfx/gfx.h"
#include "gfx/planes.h"
#include "tests/fon_builder.h"
#include "tests/q7_fixture.h"

namespace {

const std::string BUILT_FONT_FILE = std::string(Q7_OUT_DIR) + "/HZTUNE.INI";

// The DOS memory arena as a list of blocks, for "every block given back".
using Chain = std::vector<std::tuple<uint16_t, char, uint16_t, uint16_t>>;
Chain chain_of(sim::Machine& m) {
    Chain c;
    for (const sim::McbInfo& b : m.dos().mcb_chain()) c.emplace_back(b.mcb, b.type, b.owner, b.size);
    return c;
}

// The pen's position, set as move_to sets it.
void pen_at(int16_t x, int16_t y) {
    gfx::pen.x = x;
    gfx::pen.y = y;
}

fon::Glyph glyph(std::initializer_list<const char*> rows) {
    fon::Glyph g;
    for (const char* r : rows) g.rows.push_back(r);
    return g;
}

// Eight rows high: "A" five wide, "W" eleven (two bands), "|" one, "?" the
// default character, the rest blank and four wide.
fon::Font small_font(uint16_t version, const std::string& face = "Test Face") {
    fon::Font f;
    f.version = version;
    f.face = face;
    f.height = 8;
    f.avg_width = 5;
    f.ascent = 6;
    f.first = 0x20;
    f.last = 0x7E;
    f.default_char = '?';
    f.glyphs['A'] = glyph({"..#..", ".#.#.", "#...#", "#####", "#...#", "#...#", ".....", "....."});
    f.glyphs['W'] = glyph({"#.........#", "#....#....#", "#...#.#...#", ".#.#...#.#.", ".#.#...#.#.", "..#.....#..",
                           "...........", "#.#.#.#.#.#"});
    f.glyphs['|'] = glyph({"#", "#", "#", "#", "#", "#", "#", "#"});
    f.glyphs['?'] = glyph({".##.", "#..#", "..#.", ".#..", ".#..", "....", ".#..", "...."});
    return f;
}

// A font of a given size: every glyph blank but "X", a filled cell.
fon::Font sized_font(const std::string& face, uint16_t height, uint16_t avg_width, uint16_t version = 0x300) {
    fon::Font f;
    f.version = version;
    f.face = face;
    f.height = height;
    f.avg_width = avg_width;
    f.ascent = (uint16_t)(height - 2);
    f.first = 0x20;
    f.last = 0x5A;
    f.default_char = 'X';
    f.glyphs['X'] = fon::Glyph{std::vector<std::string>(height, std::string(avg_width, '#'))};
    f.blank_width = avg_width;
    return f;
}

class FontTest : public Q7Test {
protected:
    void SetUp() override {
        Q7Test::SetUp();
        built_ = read_host(BUILT_FONT_FILE);
        ASSERT_FALSE(built_.empty()) << BUILT_FONT_FILE << " missing: the host build makes it";
    }

    // Inside a fresh process, as a program's entry does.
    int in_process(std::function<void()> body) {
        return native([&] {
            gfx::reset_fonts();
            body();
        });
    }

    // Registers C:\name inside a process; the result, and whether the
    // arena came out of the call as it went in (checked when it failed).
    int16_t register_and_check(const std::string& name, bool* arena_kept = nullptr) {
        int16_t r = 0;
        in_process([&] {
            Chain before = chain_of(machine());
            r = gfx::register_font_file(("C:\\" + name).c_str());
            if (arena_kept) *arena_kept = chain_of(machine()) == before;
            if (r < 0) {
                EXPECT_EQ(gfx::font_count(), 0);
                EXPECT_EQ(gfx::selected_font(), -1);
            }
        });
        return r;
    }

    void set_mode_12h() {
        pc::Regs r;
        pc::initregs(&r);
        r.ax = 0x0012;
        pc::intcall(0x10, &r, &r);
    }

    // Paints x0..x1 by y0..y1 (whole bytes) in one colour.
    void paint(int16_t x0, int16_t y0, int16_t x1, int16_t y1, int16_t colour) {
        gfx::begin_draw(colour);
        for (int16_t y = y0; y <= y1; y++)
            for (int16_t x = (int16_t)(x0 & ~7); x <= x1; x = (int16_t)(x + 8)) gfx::draw_bits(x, y, 0xFF);
        gfx::end_draw();
    }

    std::string built_;
};

// --- The built font file -----------------------------------------------

TEST_F(FontTest, TheBuiltFileRegistersItsTmsRmnStrikes) {
    put("HZTUNE.INI", built_);
    std::vector<fon::FileFont> file = fon::fonts_in(built_);
    ASSERT_EQ(file.size(), 6u);
    in_process([&] {
        Chain before = chain_of(machine());
        ASSERT_EQ(gfx::register_font_file("C:\\HZTUNE.INI"), 6);
        ASSERT_EQ(gfx::font_count(), 6);
        std::vector<int16_t> heights;
        for (int16_t i = 0; i < 6; i++) {
            gfx::FontInfo fi;
            ASSERT_TRUE(gfx::font_info(i, &fi));
            SCOPED_TRACE(i);
            EXPECT_STREQ(fi.face, "Tms Rmn");
            EXPECT_EQ(fi.face, file[i].face);
            EXPECT_EQ(fi.version, file[i].version);
            EXPECT_EQ(fi.height, file[i].height);
            EXPECT_EQ(fi.avg_width, file[i].avg_width);
            EXPECT_EQ(fi.ascent, file[i].ascent);
            EXPECT_EQ(fi.first_char, 0x20);
            EXPECT_EQ(fi.last_char, 0xFF);
            EXPECT_EQ(fi.default_char, '?');
            heights.push_back(fi.height);
        }
        gfx::FontInfo none;
        EXPECT_FALSE(gfx::font_info(6, &none));
        EXPECT_FALSE(gfx::font_info(-1, &none));
        // The strikes come as near to the heights HZTUNE's screens were laid
        // out for as the X fonts allow: within a pixel, each a size of its own.
        const int16_t targets[6] = {10, 12, 15, 16, 20, 26};
        for (int i = 0; i < 6; i++) EXPECT_LE(std::abs(heights[i] - targets[i]), 1) << heights[i];
        EXPECT_EQ(std::set<int16_t>(heights.begin(), heights.end()).size(), 6u);

        // One block per font, each holding its whole resource.
        Chain during = chain_of(machine());
        EXPECT_EQ(during.size(), before.size() + 6);
        std::multiset<uint16_t> sizes, want;
        for (const auto& b : during)
            if (std::find(before.begin(), before.end(), b) == before.end() && std::get<2>(b) != 0)
                sizes.insert(std::get<3>(b));
        for (const fon::FileFont& f : file) want.insert((uint16_t)((f.size + 15) / 16));
        EXPECT_EQ(sizes, want);
        gfx::unregister_fonts();
        EXPECT_EQ(gfx::font_count(), 0);
        EXPECT_EQ(chain_of(machine()), before);
    });
}

// HZTUNE's three option strings select the strikes of those heights.
TEST_F(FontTest, HztunesOptionStringsSelectTheirStrikes) {
    put("HZTUNE.INI", built_);
    const struct {
        const char* options;
        int16_t height;
    } cases[] = {{"t'tms rmn'h15w8b", 15}, {"t'tms rmn'h26w16b", 26}, {"t'tms rmn'h12w6b", 12}};
    in_process([&] {
        ASSERT_EQ(gfx::register_font_file("C:\\HZTUNE.INI"), 6);
        for (const auto& c : cases) {
            SCOPED_TRACE(c.options);
            ASSERT_EQ(gfx::select_font(c.options), 1);
            gfx::FontInfo fi;
            ASSERT_TRUE(gfx::font_info(gfx::selected_font(), &fi));
            EXPECT_EQ(fi.height, c.height);
            EXPECT_STREQ(fi.face, "Tms Rmn");
        }
    });
}

// Without "b" only a font of exactly that height and width is taken.
TEST_F(FontTest, WithoutBestFitOnlyTheExactSizeMatches) {
    put("HZTUNE.INI", built_);
    in_process([&] {
        ASSERT_EQ(gfx::register_font_file("C:\\HZTUNE.INI"), 6);
        for (int16_t i = 0; i < gfx::font_count(); i++) {
            gfx::FontInfo fi;
            gfx::font_info(i, &fi);
            SCOPED_TRACE(fi.height);
            char opt[64];
            snprintf(opt, sizeof opt, "t'Tms Rmn'h%dw%d", fi.height, fi.avg_width);
            EXPECT_EQ(gfx::select_font(opt), 1);
            EXPECT_EQ(gfx::selected_font(), i);
            snprintf(opt, sizeof opt, "t'tms rmn'h%dw%d", fi.height, fi.avg_width + 1);
            EXPECT_EQ(gfx::select_font(opt), 0);
            EXPECT_EQ(gfx::selected_font(), -1);
            snprintf(opt, sizeof opt, "t'tms rmn'h%dw%d", fi.height + 100, fi.avg_width);
            EXPECT_EQ(gfx::select_font(opt), 0);
            // A dimension left out matches any.
            snprintf(opt, sizeof opt, "t'tms rmn'h%d", fi.height);
            EXPECT_EQ(gfx::select_font(opt), 1);
            EXPECT_EQ(gfx::selected_font(), i);
        }
    });
}

// --- Best fit ------------------------------------------------------------

TEST_F(FontTest, BestFitTakesTheNearestHeightThenWidthThenTheSmaller) {
    // Registered in this order (index: face height x width).
    const std::vector<fon::Font> fonts = {
        sized_font("Tms Rmn", 12, 8),   // 0
        sized_font("Tms Rmn", 10, 5),   // 1
        sized_font("Tms Rmn", 12, 6),   // 2
        sized_font("Tms Rmn", 15, 7),   // 3
        sized_font("Tms Rmn", 20, 9),   // 4
        sized_font("Helv", 14, 7),      // 5
        sized_font("Tms Rmn", 17, 7),   // 6
        sized_font("Tms Rmn", 12, 8),   // 7: the same as 0
    };
    std::vector<std::string> res;
    for (const fon::Font& f : fonts) res.push_back(fon::fnt(f));
    put("SIZES.FON", fon::file(res));
    const struct {
        const char* options;
        int16_t want;  // index, -1 for none
    } cases[] = {
        {"t'tms rmn'h15w7b", 3},    // exact
        {"t'tms rmn'h12w6b", 2},    // height exact, then the nearer width
        {"t'tms rmn'h12w8b", 0},    // two equal fonts: the one registered first
        {"t'tms rmn'h12w7b", 2},    // widths 6 and 8 equally near: the smaller
        {"t'tms rmn'h11w5b", 1},    // heights 10 and 12 equally near: the smaller
        {"t'tms rmn'h11w8b", 0},    // heights 10 and 12 equally near: the nearer width
        {"t'tms rmn'h13w5b", 2},    // height before width: 12x6 over 10x5
        {"t'tms rmn'h16w7b", 3},    // 15 and 17 equally near, same width: the smaller
        {"t'tms rmn'h14w7b", 3},    // Helv has 14 exactly, but it is another face
        {"t'helv'h26w16b", 5},      // the face's only font, however far
        {"t'tms rmn'h99w1b", 4},    // the tallest
        {"t'tms rmn'h1w99b", 1},    // the shortest
        {"t'tms rmn'h12b", 2},      // no width: the smaller of the 12s
        {"t'tms rmn'w9b", 4},       // no height: the nearest width
        {"t'tms rmn'b", 1},         // neither: the smallest
        {"h14w7b", 5},              // no face: every font
        {"t'Courier'h12w6b", -1},   // no font of that face
        {"t'tms'h12w6b", -1},       // a face is compared whole
        {"t'TMS RMN'h20w9b", 4},    // in any case
        {"T'tMs RmN'H20W9B", 4},    // the option letters too
        {" t'tms rmn' h20 w9 b ", 4},
        {"bt'tms rmn'w9h20", 4},    // in any order
        {"t'tms rmn'h15w7h20b", 4}, // the last of a repeated option counts
    };
    in_process([&] {
        ASSERT_EQ(gfx::register_font_file("C:\\SIZES.FON"), (int16_t)fonts.size());
        for (const auto& c : cases) {
            SCOPED_TRACE(c.options);
            EXPECT_EQ(gfx::select_font(c.options), c.want >= 0 ? 1 : 0);
            EXPECT_EQ(gfx::selected_font(), c.want);
        }
    });
}

TEST_F(FontTest, OptionStringsNotUnderstoodSelectNothing) {
    put("HZTUNE.INI", built_);
    const char* const cases[] = {
        "t'tms rmn",           // no closing quote
        "ttms rmn'h15",        // no opening quote
        "t'tms rmn'h",         // a height without digits
        "t'tms rmn'w",         //
        "t'tms rmn'h-15b",     //
        "t'tms rmn'h40000b",   // past 16 bits
        "t'tms rmn'h15w8x",    // an unknown option
        "t'tms rmn'h15w8fb",   //
        "t'a face name longer than thirty-one bytes'b",
    };
    in_process([&] {
        ASSERT_EQ(gfx::register_font_file("C:\\HZTUNE.INI"), 6);
        for (const char* c : cases) {
            SCOPED_TRACE(c);
            ASSERT_EQ(gfx::select_font("t'tms rmn'h15w8b"), 1);
            EXPECT_EQ(gfx::select_font(c), 0);
            EXPECT_EQ(gfx::selected_font(), -1);
        }
        EXPECT_EQ(gfx::select_font(nullptr), 0);
        EXPECT_EQ(gfx::select_font(""), 1);  // nothing asked: the first font
    });
}

// --- Font text on the screen ----------------------------------------------

struct Drawn {
    int16_t x, y;
    const char* text;
};

// What `text` at (x, y) in font f should leave: the glyph rows' ink, a
// missing character drawn as the default one.
std::map<std::pair<int, int>, bool> ink_of(const fon::Font& f, int x, int y, const std::string& text) {
    std::map<std::pair<int, int>, bool> ink;
    for (unsigned char c : text) {
        uint8_t code = c < f.first || c > f.last ? f.default_char : c;
        fon::Glyph g = f.glyph(code);
        for (size_t r = 0; r < g.rows.size(); r++)
            for (size_t i = 0; i < g.rows[r].size(); i++)
                if (g.rows[r][i] == '#') ink[{x + (int)i, y + (int)r}] = true;
        x += g.width();
    }
    return ink;
}

class FontTextTest : public FontTest, public ::testing::WithParamInterface<uint16_t> {};

// The text's top left is the pen; each glyph's ink in the pen's colour,
// the rest of its cell as it was (the background shows through); the pen
// moves right by the text's width; a character the font lacks draws "?".
TEST_P(FontTextTest, GlyphsAtThePenInItsColourOnTheBackground) {
    fon::Font f = small_font(GetParam());
    put("SMALL.FON", fon::file({fon::fnt(f)}));
    const Drawn cases[] = {
        {16, 10, "AW|A"},     // on byte boundaries and off them
        {21, 30, "W?A"},
        {3, 50, "A\x01W\xFF"},  // below the first and past the last character
        {300, 70, "|||"},
    };
    in_process([&] {
        set_mode_12h();
        ASSERT_EQ(gfx::register_font_file("C:\\SMALL.FON"), 1);
        ASSERT_EQ(gfx::select_font("t'test face'h8w5"), 1);
        paint(0, 0, 639, 90, 7);
        for (const Drawn& d : cases) {
            gfx::pen.colour = 4;
            pen_at(d.x, d.y);
            int16_t w = gfx::text_width(d.text);
            gfx::out_text(d.text);
            EXPECT_EQ(gfx::pen.x, d.x + w) << d.text;
            EXPECT_EQ(gfx::pen.y, d.y) << d.text;
        }
    });
    std::map<std::pair<int, int>, bool> ink;
    for (const Drawn& d : cases) {
        auto more = ink_of(f, d.x, d.y, d.text);
        ink.insert(more.begin(), more.end());
    }
    int mismatches = 0;
    for (int y = 0; y <= 90; y++)
        for (int x = 0; x < 640; x++) {
            int want = ink.count({x, y}) ? 4 : 7;
            if (pixel(x, y) != want && mismatches++ < 20) ADD_FAILURE() << "pixel " << x << "," << y << " is " << pixel(x, y);
        }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(pixel(0, 91), 0);  // nothing below the painted rows
}

TEST_P(FontTextTest, TextWidthIsTheSumOfTheGlyphWidths) {
    fon::Font f = small_font(GetParam());
    put("SMALL.FON", fon::file({fon::fnt(f)}));
    const struct {
        const char* text;
        int16_t width;
    } cases[] = {{"", 0}, {"A", 5}, {"W", 11}, {"AW|", 17}, {" ", 4}, {"\x7F", 4}, {"\x10\x80", 8}};
    in_process([&] {
        EXPECT_EQ(gfx::text_width("A"), 0);  // no font yet
        ASSERT_EQ(gfx::register_font_file("C:\\SMALL.FON"), 1);
        EXPECT_EQ(gfx::text_width("A"), 0);  // none selected
        ASSERT_EQ(gfx::select_font("b"), 1);
        for (const auto& c : cases) EXPECT_EQ(gfx::text_width(c.text), c.width) << c.text;
        // Long texts stop at the 16-bit limit.
        std::string long_text(7000, 'A');
        EXPECT_EQ(gfx::text_width(long_text.c_str()), 32767);
    });
}

INSTANTIATE_TEST_SUITE_P(Versions, FontTextTest, ::testing::Values(0x200, 0x300),
                         [](const ::testing::TestParamInfo<uint16_t>& i) {
                             return i.param == 0x200 ? std::string("Fnt2") : std::string("Fnt3");
                         });

// Text reaching past any edge of the screen draws what is on it and
// nothing else; text far away draws nothing and still moves the pen.
TEST_F(FontTest, TextIsClippedAtTheScreenEdges) {
    fon::Font f = small_font(0x300);
    put("SMALL.FON", fon::file({fon::fnt(f)}));
    const Drawn cases[] = {
        {-7, 100, "WA"}, {-3, 120, "A"}, {630, 140, "WW"}, {636, 160, "A|"}, {200, -5, "AW"},
        {250, 476, "AW"}, {-6, -6, "W"}, {635, 475, "W"}, {-32000, 200, "AAAA"}, {32000, 200, "A"}, {100, 32000, "A"},
        {100, -32000, "A"},
    };
    in_process([&] {
        set_mode_12h();
        ASSERT_EQ(gfx::register_font_file("C:\\SMALL.FON"), 1);
        ASSERT_EQ(gfx::select_font("b"), 1);
        for (const Drawn& d : cases) {
            gfx::pen.colour = 14;
            pen_at(d.x, d.y);
            gfx::out_text(d.text);
            int32_t want = std::min<int32_t>(32767, (int32_t)d.x + gfx::text_width(d.text));
            EXPECT_EQ(gfx::pen.x, want) << d.x << "," << d.y;
        }
    });
    std::map<std::pair<int, int>, bool> ink;
    for (const Drawn& d : cases) {
        auto more = ink_of(f, d.x, d.y, d.text);
        ink.insert(more.begin(), more.end());
    }
    int mismatches = 0;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            int want = ink.count({x, y}) ? 14 : 0;
            if (pixel(x, y) != want && mismatches++ < 20) ADD_FAILURE() << "pixel " << x << "," << y << " is " << pixel(x, y);
        }
    EXPECT_EQ(mismatches, 0);
}

// Bits a font sets past a glyph's width in its last band are not drawn.
TEST_F(FontTest, BitsPastAGlyphsWidthAreNotDrawn) {
    fon::Font f = small_font(0x300);
    std::string res = fon::fnt(f);
    // "|" is one pixel wide: set the seven bits right of it in every row.
    size_t e = fon::entry_at(f, '|');
    uint32_t bits = fon::get32(res, e + 2);
    for (int r = 0; r < 8; r++) res[bits + r] = (char)0xFF;
    put("JUNK.FON", fon::file({res}));
    in_process([&] {
        set_mode_12h();
        ASSERT_EQ(gfx::register_font_file("C:\\JUNK.FON"), 1);
        ASSERT_EQ(gfx::select_font("b"), 1);
        gfx::pen.colour = 9;
        pen_at(40, 40);
        gfx::out_text("|");
    });
    for (int y = 38; y < 50; y++)
        for (int x = 36; x < 50; x++) EXPECT_EQ(pixel(x, y), x == 40 && y < 48 && y >= 40 ? 9 : 0) << x << "," << y;
}

// Without a selected font (none registered, a failed selection, after
// unregistering) font text draws nothing, leaves the pen, traces nothing.
TEST_F(FontTest, WithoutASelectedFontNothingIsDrawn) {
    fon::Font f = small_font(0x300);
    put("SMALL.FON", fon::file({fon::fnt(f)}));
    std::vector<sim::Machine::TextTrace> traced;
    machine().set_text_trace([&](const sim::Machine::TextTrace& t) { traced.push_back(t); });
    in_process([&] {
        set_mode_12h();
        auto try_draw = [&](const char* when) {
            gfx::pen.colour = 15;
            pen_at(10, 10);
            gfx::out_text("AWA");
            EXPECT_EQ(gfx::pen.x, 10) << when;
        };
        try_draw("nothing registered");
        ASSERT_EQ(gfx::register_font_file("C:\\SMALL.FON"), 1);
        try_draw("nothing selected");
        EXPECT_EQ(gfx::select_font("t'other'b"), 0);
        try_draw("selection failed");
        ASSERT_EQ(gfx::select_font("b"), 1);
        gfx::unregister_fonts();
        try_draw("unregistered");
    });
    for (int y = 0; y < 30; y++)
        for (int x = 0; x < 60; x++) ASSERT_EQ(pixel(x, y), 0) << x << "," << y;
    EXPECT_TRUE(traced.empty());
}

// Every font text drawn is traced once: its top left, colour, the font's
// cell height and average width, the text.
TEST_F(FontTest, EachFontTextIsTracedOnce) {
    put("HZTUNE.INI", built_);
    std::vector<sim::Machine::TextTrace> traced;
    machine().set_text_trace([&](const sim::Machine::TextTrace& t) { traced.push_back(t); });
    int16_t h15 = 0, w15 = 0, h26 = 0, w26 = 0;
    in_process([&] {
        set_mode_12h();
        ASSERT_EQ(gfx::register_font_file("C:\\HZTUNE.INI"), 6);
        gfx::FontInfo fi;
        ASSERT_EQ(gfx::select_font("t'tms rmn'h15w8b"), 1);
        gfx::font_info(gfx::selected_font(), &fi);
        h15 = fi.height;
        w15 = fi.avg_width;
        gfx::pen.colour = 14;
        pen_at(100, 50);
        gfx::out_text("Monitor");
        gfx::out_text(" type");
        gfx::out_text("");
        ASSERT_EQ(gfx::select_font("t'tms rmn'h26w16b"), 1);
        gfx::font_info(gfx::selected_font(), &fi);
        h26 = fi.height;
        w26 = fi.avg_width;
        gfx::pen.colour = 10;
        pen_at(-20, 400);
        gfx::out_text("Q7");
    });
    ASSERT_EQ(traced.size(), 3u);
    EXPECT_EQ(std::make_tuple(traced[0].x, traced[0].y, traced[0].colour, traced[0].height, traced[0].width, traced[0].text),
              std::make_tuple(100, 50, 14, h15, w15, std::string("Monitor")));
    EXPECT_EQ(traced[1].y, 50);
    EXPECT_GT(traced[1].x, 100);
    EXPECT_EQ(traced[1].text, " type");
    EXPECT_EQ(std::make_tuple(traced[2].x, traced[2].y, traced[2].colour, traced[2].height, traced[2].width, traced[2].text),
              std::make_tuple(-20, 400, 10, h26, w26, std::string("Q7")));
}

// --- Files that are refused ---------------------------------------------

struct Refused {
    const char* name;
    std::function<std::string()> make;
    int16_t result;
};

// A two-font file whose second font (or whose tables) is damaged: the
// first font's block must go back too.
std::string two_fonts(std::function<void(std::string& file, const fon::Layout& l)> damage,
                      std::function<void(fon::Font& second)> change = nullptr, uint16_t version = 0x300) {
    fon::Font a = small_font(0x300, "First"), b = small_font(version, "Second");
    if (change) change(b);
    fon::Layout l;
    std::string file = fon::file({fon::fnt(a), fon::fnt(b)}, &l);
    if (damage) damage(file, l);
    return file;
}

TEST_F(FontTest, DamagedAndForeignFilesAreRefusedWithEveryBlockGivenBack) {
    using fon::get16;
    using fon::get32;
    using fon::put16;
    using fon::put32;
    auto font2 = [](const fon::Layout& l) { return l.font[1]; };
    const Refused cases[] = {
        {"an empty file", [] { return std::string(); }, gfx::FONT_FILE_NOT_FONTS},
        {"text", [] { return std::string("[Fonts]\r\nTms Rmn=1\r\n"); }, gfx::FONT_FILE_NOT_FONTS},
        {"no MZ", [&] { return two_fonts([](std::string& s, const fon::Layout&) { s[0] = 'X'; }); },
         gfx::FONT_FILE_NOT_FONTS},
        {"no NE", [&] { return two_fonts([](std::string& s, const fon::Layout& l) { s[l.ne] = 'P'; }); },
         gfx::FONT_FILE_NOT_FONTS},
        {"NE header outside the file",
         [&] { return two_fonts([](std::string& s, const fon::Layout&) { put32(s, 0x3C, (uint32_t)s.size() - 10); }); },
         gfx::FONT_FILE_NOT_FONTS},
        {"NE header offset far past the end",
         [&] { return two_fonts([](std::string& s, const fon::Layout&) { put32(s, 0x3C, 0xFFFFFFF0u); }); },
         gfx::FONT_FILE_NOT_FONTS},
        {"no resources",
         [&] { return two_fonts([](std::string& s, const fon::Layout& l) { put16(s, l.ne + 0x26, get16(s, l.ne + 0x24)); }); },
         gfx::FONT_FILE_NOT_FONTS},
        {"no font directory",
         [&] {
             fon::Options o;
             o.directory = false;
             return fon::file({fon::fnt(small_font(0x300))}, nullptr, o);
         },
         gfx::FONT_FILE_NOT_FONTS},
        {"zero fonts", [&] { return fon::file({}); }, gfx::FONT_FILE_NO_FONTS},
        {"truncated inside the second font",
         [&] { return two_fonts([](std::string& s, const fon::Layout& l) { s.resize(l.font[1] + 200); }); },
         gfx::FONT_FILE_DAMAGED},
        {"truncated inside the resource table",
         [&] { return two_fonts([](std::string& s, const fon::Layout& l) { s.resize(l.font_record[1] + 4); }); },
         gfx::FONT_FILE_DAMAGED},
        {"resource table past the end",
         [&] {
             return two_fonts([](std::string& s, const fon::Layout& l) {
                 put16(s, l.ne + 0x24, (uint16_t)(s.size() - l.ne - 1));
                 put16(s, l.ne + 0x26, 0xFFFF);
             });
         },
         gfx::FONT_FILE_DAMAGED},
        {"font offset outside the file",
         [&] { return two_fonts([](std::string& s, const fon::Layout& l) { put16(s, l.font_record[1], 0xFFF0); }); },
         gfx::FONT_FILE_DAMAGED},
        {"font length past the end",
         [&] {
             return two_fonts([](std::string& s, const fon::Layout& l) {
                 put16(s, l.font_record[1] + 2, (uint16_t)(get16(s, l.font_record[1] + 2) + 2));
             });
         },
         gfx::FONT_FILE_DAMAGED},
        {"font directory outside the file",
         [&] { return two_fonts([](std::string& s, const fon::Layout& l) { put16(s, l.dir_record, 0xFFFF); }); },
         gfx::FONT_FILE_DAMAGED},
        {"more font records than the table holds",
         [&] { return two_fonts([](std::string& s, const fon::Layout& l) { put16(s, l.font_record[0] - 6, 0x7FFF); }); },
         gfx::FONT_FILE_DAMAGED},
        {"no end of the resource table",
         [&] {
             return two_fonts([](std::string& s, const fon::Layout& l) {
                 size_t end = l.font_record[1] + 12;
                 put16(s, end, 0x8010);  // another type record where the end was
                 put16(s, end + 2, 0);
             });
         },
         gfx::FONT_FILE_DAMAGED},
        {"alignment shift of 16",
         [&] { return two_fonts([](std::string& s, const fon::Layout& l) { put16(s, l.resource_table, 16); }); },
         gfx::FONT_FILE_DAMAGED},
        {"font shorter than a header",
         [&] { return two_fonts([](std::string& s, const fon::Layout& l) { put16(s, l.font_record[1] + 2, 7); }); },
         gfx::FONT_FILE_DAMAGED},
        {"font size larger than its resource",
         [&] {
             return two_fonts([&](std::string& s, const fon::Layout& l) {
                 put32(s, font2(l) + fon::F_SIZE, (uint32_t)get16(s, l.font_record[1] + 2) * 16 + 1);
             });
         },
         gfx::FONT_FILE_DAMAGED},
        {"font size smaller than its header",
         [&] { return two_fonts([&](std::string& s, const fon::Layout& l) { put32(s, font2(l) + fon::F_SIZE, 100); }); },
         gfx::FONT_FILE_DAMAGED},
        {"glyph table past the font's end",
         [&] {
             // Built with two characters, then told it has 95.
             return two_fonts([&](std::string& s, const fon::Layout& l) { s[font2(l) + fon::F_LAST] = 0x7E; },
                              [](fon::Font& f) {
                                  f.last = 0x21;
                                  f.default_char = 0x20;
                              });
         },
         gfx::FONT_FILE_DAMAGED},
        {"glyph bitmap past the font's end",
         [&] {
             return two_fonts([&](std::string& s, const fon::Layout& l) {
                 fon::Font b = small_font(0x300);
                 put32(s, font2(l) + fon::entry_at(b, 'W') + 2, get32(s, font2(l) + fon::F_SIZE) - 8);
             });
         },
         gfx::FONT_FILE_DAMAGED},
        {"glyph bitmap offset with high bits (3.0)",
         [&] {
             return two_fonts([&](std::string& s, const fon::Layout& l) {
                 fon::Font b = small_font(0x300);
                 put16(s, font2(l) + fon::entry_at(b, 'A') + 4, 1);
             });
         },
         gfx::FONT_FILE_DAMAGED},
        {"glyph too wide for the bytes left",
         [&] {
             return two_fonts([&](std::string& s, const fon::Layout& l) {
                 fon::Font b = small_font(0x200);
                 put16(s, font2(l) + fon::entry_at(b, 'A'), 0xFFFF);
             }, nullptr, 0x200);
         },
         gfx::FONT_FILE_DAMAGED},
        {"face name outside the font",
         [&] { return two_fonts([&](std::string& s, const fon::Layout& l) { put32(s, font2(l) + fon::F_FACE, 0x10000); }); },
         gfx::FONT_FILE_DAMAGED},
        {"face name without its end",
         [&] {
             return two_fonts([&](std::string& s, const fon::Layout& l) {
                 uint32_t size = get32(s, font2(l) + fon::F_SIZE);
                 put32(s, font2(l) + fon::F_FACE, size - 1);
                 s[font2(l) + size - 1] = 'x';
             });
         },
         gfx::FONT_FILE_DAMAGED},
        {"face name of 32 bytes",
         [&] { return two_fonts(nullptr, [](fon::Font& f) { f.face = std::string(32, 'F'); }); },
         gfx::FONT_FILE_DAMAGED},
        {"first character after the last",
         [&] { return two_fonts([&](std::string& s, const fon::Layout& l) { s[font2(l) + fon::F_FIRST] = 0x7F; }); },
         gfx::FONT_FILE_DAMAGED},
        {"default character outside the font",
         [&] { return two_fonts([&](std::string& s, const fon::Layout& l) { s[font2(l) + fon::F_DEFAULT] = 0x5F; }); },
         gfx::FONT_FILE_DAMAGED},
        {"cell height 0",
         [&] { return two_fonts([&](std::string& s, const fon::Layout& l) { put16(s, font2(l) + fon::F_PIX_HEIGHT, 0); }); },
         gfx::FONT_FILE_DAMAGED},
        {"unknown FNT version",
         [&] { return two_fonts([&](std::string& s, const fon::Layout& l) { put16(s, font2(l), 0x0400); }); },
         gfx::FONT_FILE_DAMAGED},
        {"FNT version 1.0",
         [&] { return two_fonts([&](std::string& s, const fon::Layout& l) { put16(s, font2(l), 0x0100); }); },
         gfx::FONT_FILE_UNSUPPORTED},
        {"a vector font", [&] { return two_fonts(nullptr, [](fon::Font& f) { f.type = 1; }); },
         gfx::FONT_FILE_UNSUPPORTED},
        {"a 16-colour font", [&] { return two_fonts(nullptr, [](fon::Font& f) { f.flags = 0x0022; }); },
         gfx::FONT_FILE_UNSUPPORTED},
        {"ABC spacing", [&] { return two_fonts(nullptr, [](fon::Font& f) { f.flags = 0x0018; }); },
         gfx::FONT_FILE_UNSUPPORTED},
        {"a font over 64 KB",
         [&] {
             return two_fonts([&](std::string& s, const fon::Layout& l) {
                 // Its resource record says 70 KB, the file holds them.
                 size_t end = l.font[1] + 70 * 1024;
                 s.resize(end, '\0');
                 put16(s, l.font_record[1] + 2, (uint16_t)((end - l.font[1]) >> 4));
                 put32(s, font2(l) + fon::F_SIZE, 70 * 1024);
             });
         },
         gfx::FONT_FILE_UNSUPPORTED},
    };
    for (const Refused& c : cases) {
        SCOPED_TRACE(c.name);
        put("BAD.FON", c.make());
        bool kept = false;
        EXPECT_EQ(register_and_check("BAD.FON", &kept), c.result);
        EXPECT_TRUE(kept) << "a block was not given back";
    }
}

// The same file unharmed registers, in both versions and with the font
// records before the directory's, so the damage above is what was refused.
TEST_F(FontTest, TheUndamagedFilesOfTheTableRegister) {
    fon::Options fonts_first;
    fonts_first.fonts_first = true;
    fon::Options shift0;
    shift0.shift = 0;
    fon::Options shift9;
    shift9.shift = 9;
    const struct {
        const char* name;
        std::string file;
        int16_t result;
    } cases[] = {
        {"two fonts", two_fonts(nullptr), 2},
        {"second in 2.0", two_fonts(nullptr, nullptr, 0x200), 2},
        {"fonts first",
         fon::file({fon::fnt(small_font(0x200)), fon::fnt(small_font(0x300))}, nullptr, fonts_first), 2},
        {"alignment 1", fon::file({fon::fnt(small_font(0x300))}, nullptr, shift0), 1},
        {"alignment 512", fon::file({fon::fnt(small_font(0x200))}, nullptr, shift9), 1},
        {"face of 31 bytes", two_fonts(nullptr, [](fon::Font& f) { f.face = std::string(31, 'F'); }), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        put("GOOD.FON", c.file);
        EXPECT_EQ(register_and_check("GOOD.FON"), c.result);
    }
}

TEST_F(FontTest, AMissingFileIsNotFound) {
    mkdir_host("UTIL");
    const char* const paths[] = {"C:\\UTIL\\HZTUNE.INI", "C:\\NODIR\\HZTUNE.INI", "C:HZTUNE.INI"};
    in_process([&] {
        for (const char* p : paths) EXPECT_EQ(gfx::register_font_file(p), gfx::FONT_FILE_NOT_FOUND) << p;
        EXPECT_EQ(gfx::font_count(), 0);
    });
}

TEST_F(FontTest, ADirectoryOrAReadErrorIsAReadError) {
    mkdir_host("FONTS.DIR");
    put("HZTUNE.INI", built_);
    read_error_on("HZTUNE.INI", 1000);
    in_process([&] {
        Chain before = chain_of(machine());
        EXPECT_EQ(gfx::register_font_file("C:\\FONTS.DIR"), gfx::FONT_FILE_READ_ERROR);
        EXPECT_EQ(gfx::register_font_file("C:\\HZTUNE.INI"), gfx::FONT_FILE_READ_ERROR);
        EXPECT_EQ(chain_of(machine()), before);
        EXPECT_EQ(gfx::font_count(), 0);
    });
}

TEST_F(FontTest, LittleMemoryGivesBackWhatWasTaken) {
    put("HZTUNE.INI", built_);
    std::vector<fon::FileFont> file = fon::fonts_in(built_);
    // Room for the first three fonts only (and the blocks' headers).
    int32_t room = 0;
    for (int i = 0; i < 3; i++) room += (int32_t)((file[i].size + 15) / 16 + 1);
    set_free_paragraphs(room);
    in_process([&] {
        Chain before = chain_of(machine());
        EXPECT_EQ(gfx::register_font_file("C:\\HZTUNE.INI"), gfx::FONT_NO_MEMORY);
        EXPECT_EQ(chain_of(machine()), before);
        EXPECT_EQ(gfx::font_count(), 0);
    });
}

// Files registered side by side share the table of MAX_FONTS; a file that
// does not fit is refused whole, the earlier ones stay.
TEST_F(FontTest, TheFontTableHoldsSixteenFonts) {
    std::vector<std::string> ten, seventeen;
    for (int i = 0; i < 10; i++) ten.push_back(fon::fnt(sized_font("Ten", (uint16_t)(10 + i), 5)));
    for (int i = 0; i < 17; i++) seventeen.push_back(fon::fnt(sized_font("Many", (uint16_t)(10 + i), 5)));
    put("TEN.FON", fon::file(ten));
    put("SIX.FON", fon::file(std::vector<std::string>(ten.begin(), ten.begin() + 6)));
    put("MANY.FON", fon::file(seventeen));
    in_process([&] {
        Chain empty = chain_of(machine());
        EXPECT_EQ(gfx::register_font_file("C:\\MANY.FON"), gfx::FONT_TABLE_FULL);
        EXPECT_EQ(chain_of(machine()), empty);
        ASSERT_EQ(gfx::register_font_file("C:\\TEN.FON"), 10);
        Chain ten_in = chain_of(machine());
        EXPECT_EQ(gfx::register_font_file("C:\\TEN.FON"), gfx::FONT_TABLE_FULL);
        EXPECT_EQ(chain_of(machine()), ten_in);
        EXPECT_EQ(gfx::font_count(), 10);
        EXPECT_EQ(gfx::register_font_file("C:\\SIX.FON"), 6);
        EXPECT_EQ(gfx::font_count(), 16);
        // The sixteenth is the last of SIX.FON.
        EXPECT_EQ(gfx::select_font("t'ten'h15w5"), 1);
        EXPECT_EQ(gfx::selected_font(), 5);
        gfx::unregister_fonts();
        EXPECT_EQ(chain_of(machine()), empty);
    });
}

// --- HZTUNE -----------------------------------------------------------------

// The start-up's font check: only a missing file stops the program; with a
// file that is no font file it goes on (and draws no font text later).
TEST_F(FontTest, HztuneStopsOnlyWhenTheFontFileIsMissing) {
    mkdir_host("UTIL");
    put("UTIL/HZTUNE.CFG", "[Monitor]\r\nType=5\r\n[Init]\r\nIsInit=1\r\n");
    const struct {
        const char* name;
        bool present;
        std::string content;
    } cases[] = {
        {"missing", false, ""},
        {"the built file", true, built_},
        {"not a font file", true, "fonts"},
        {"damaged", true, built_.substr(0, built_.size() / 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(host("UTIL/HZTUNE.INI").c_str());
        if (c.present) put("UTIL/HZTUNE.INI", c.content);
        EXPECT_EQ(run("C:\\UTIL\\HZTUNE.EXE", ""), 0);
        bool not_found = output() == "HZTUNE.INI not found.\r\n";
        EXPECT_EQ(not_found, !c.present) << output();
        if (c.present) {
            EXPECT_NE(output().find("Set the refresh rate completely !"), std::string::npos) << output();
        }
    }
}

// Each run of HZTUNE starts with no fonts: three runs in one machine (and
// one host process) each register all six fonts of the file.
TEST_F(FontTest, EveryHztuneRunRegistersTheFontsAfresh) {
    mkdir_host("UTIL");
    put("UTIL/HZTUNE.INI", built_);
    put("UTIL/HZTUNE.CFG", "[Monitor]\r\nType=5\r\n[Init]\r\nIsInit=1\r\n");
    std::multiset<uint16_t> want;
    for (const fon::FileFont& f : fon::fonts_in(built_)) want.insert((uint16_t)((f.size + 15) / 16));
    std::multiset<uint16_t> asked;
    sim::Callback alloc = machine().dos().function(0x48);
    machine().dos().set_function(0x48, [&](pc::Regs& r) {
        asked.insert(r.bx);
        alloc(r);
    });
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(i);
        asked.clear();
        EXPECT_EQ(run("C:\\UTIL\\HZTUNE.EXE", ""), 0);
        for (uint16_t p : want) EXPECT_EQ(asked.count(p), want.count(p)) << p << " paragraphs";
    }
}

}  // namespace
