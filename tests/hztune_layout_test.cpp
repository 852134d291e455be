// HZTUNE's texts against the strikes of the font file the build makes, on
// the simulated PC as the user sees them.
//
// The Custom panel's headings are one line of text, the four resolutions
// with runs of blanks between them, so where each resolution lands depends
// on the advances of the 12-row strike's digits, "x" and blank: each must
// stand centred over its column of rate buttons.  And every text of every
// screen, as wide as the glyph table of the strike it was drawn in says,
// must lie inside the item, button or box that the layout puts it in, clear
// of the other texts there.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "sim/hardware/monitor.h"
#include "tests/edid_fixtures.h"
#include "tests/fon_builder.h"
#include "tests/hztune_fixture.h"

namespace {

using namespace hzt;

const std::string OPEN_MONITOR = ENTER, OPEN_CUSTOM = RIGHT + ENTER, OPEN_TEST = RIGHT + RIGHT + ENTER,
                  OPEN_DDC = RIGHT + RIGHT + RIGHT + ENTER;

// The rate-button grid: column x, row y; buttons 48 x 24.
const int GRID_X[4] = {175, 260, 340, 425};
const int GRID_Y[4] = {175, 215, 255, 295};
enum { BUTTON_W = 48, BUTTON_H = 24, HEADING_COLOUR = 5 };

// The room for text inside an item, a button or a panel's box, corners
// inclusive.
struct Box {
    std::string what;
    int x1, y1, x2, y2;
    bool holds(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
    long area() const { return (long)(x2 - x1 + 1) * (y2 - y1 + 1); }
};

// What every screen has: the title bar, the items of the main menu bar
// (inside the sunken edge of the highlighted one) and the four cells of the
// status panel's etched frame (inside its lines and dividers).
std::vector<Box> frame_boxes() {
    std::vector<Box> b = {{"title bar", 5, 5, 634, 50}};
    for (int i = 0; i < 5; i++)
        b.push_back({"menu item " + std::to_string(i), 11 + 100 * i, 61, 108 + 100 * i, 78});
    b.push_back({"status heading of the type", 11, 401, 99, 433});
    b.push_back({"status headings of the resolutions", 102, 401, 628, 433});
    b.push_back({"status type", 11, 436, 99, 468});
    b.push_back({"status rates", 102, 436, 628, 468});
    return b;
}

// The items of a pull-down list whose frame is at (x, y), w wide, with
// items of 18 rows, inside each item's sunken edge.
std::vector<Box> list_boxes(const std::string& what, int x, int y, int w, int count) {
    std::vector<Box> b = frame_boxes();
    for (int i = 0; i < count; i++)
        b.push_back({what + " item " + std::to_string(i), x + 6, y + 6 + 18 * i, x + w - 7, y + 5 + 18 * i + 16});
    return b;
}

// The custom panel: the heading row above its divider, and every rate
// button inside its two-pixel bevel.
std::vector<Box> custom_boxes() {
    std::vector<Box> b = frame_boxes();
    b.push_back({"custom headings", 151, 131, 496, 158});
    for (int c = 0; c < 4; c++)
        for (int r = 0; r < 4; r++)
            b.push_back({"rate button " + std::to_string(c) + "," + std::to_string(r), GRID_X[c] + 2, GRID_Y[r] + 2,
                         GRID_X[c] + BUTTON_W - 3, GRID_Y[r] + BUTTON_H - 3});
    return b;
}

// The DDC page: the work area above the status panel.
std::vector<Box> ddc_page_boxes() {
    std::vector<Box> b = frame_boxes();
    b.push_back({"DDC page", 0, 85, 639, 398});
    return b;
}

// The old-monitor notice: the heading row and the body of its etched frame.
std::vector<Box> notice_boxes() {
    std::vector<Box> b = frame_boxes();
    b.push_back({"notice heading", 151, 131, 496, 158});
    b.push_back({"notice body", 151, 161, 496, 334});
    return b;
}

class HztuneLayoutTest : public HztuneScreenTest {
protected:
    void SetUp() override {
        HztuneScreenTest::SetUp();
        strikes_ = fon::fonts_in(read_host(std::string(Q7_OUT_DIR) + "/HZTUNE.INI"));
        ASSERT_FALSE(strikes_.empty());
    }

    // The profile as the disk installs it, for its title texts, with the
    // layout and the settings given.
    static std::string installed_profile(const std::string& show, const std::string& settings) {
        std::string text = read_host(std::string(Q7_SOURCE_DIR) + "/disk/content/UTILITY/HZTUNE.CFG");
        std::string out;
        for (const std::string& key : {std::string("[Title]"), std::string("[Copyright]"), std::string("[Version]")}) {
            size_t at = text.find(key);
            EXPECT_NE(at, std::string::npos) << key;
            if (at == std::string::npos) continue;
            size_t text_at = text.find("Text=", at), number_at = text.find("Number=", at);
            size_t line = key == "[Version]" ? number_at : text_at;
            size_t end = text.find_first_of("\r\n", line);
            out += key + "\r\n" + text.substr(line, end - line) + "\r\n";
            if (key == "[Copyright]") out += "Show=" + show + "\r\n";
        }
        return out + settings + "[Init]\r\nIsInit=1\r\n";
    }

    // The strike of the font file that a text was drawn in (the screens'
    // strikes are each of a height of their own), or null.
    const fon::FileFont* strike(int height) const {
        const fon::FileFont* found = nullptr;
        for (const fon::FileFont& f : strikes_)
            if (f.height == height) {
                EXPECT_EQ(found, nullptr) << "two strikes " << height << " rows high";
                found = &f;
            }
        return found;
    }

    // Every text of every shot taken: its cell (as wide as its glyphs'
    // advances, as high as the strike) inside the innermost box holding its
    // top left, and clear of every other text drawn in that box since the
    // shot before, but for one drawn again at the same place (a highlight
    // moved, a panel drawn again).
    void expect_texts_fit(const std::vector<Box>& boxes) {
        ASSERT_FALSE(shots.empty());
        int checked = 0;
        for (size_t i = 0; i < shots.size(); i++) {
            struct Cell {
                const TracedText* t;
                const Box* box;
                int x2, y2;
            };
            std::vector<Cell> cells;
            for (const TracedText& t : shots[i].texts) {
                SCOPED_TRACE(::testing::Message() << "shot " << i << ": " << t);
                const fon::FileFont* f = strike(t.height);
                ASSERT_NE(f, nullptr) << "drawn in no strike of the font file";
                const Box* in = nullptr;
                for (const Box& b : boxes)
                    if (b.holds(t.x, t.y) && (!in || b.area() < in->area())) in = &b;
                ASSERT_NE(in, nullptr) << "in no item or box of the screen";
                Cell c{&t, in, t.x + f->text_width(t.text) - 1, t.y + t.height - 1};
                EXPECT_LE(c.x2, in->x2) << "runs " << c.x2 - in->x2 << " pixels past the right of the " << in->what;
                EXPECT_LE(c.y2, in->y2) << "runs " << c.y2 - in->y2 << " rows past the bottom of the " << in->what;
                for (const Cell& o : cells) {
                    if (o.box != in || (o.t->x == t.x && o.t->y == t.y)) continue;
                    bool apart = c.x2 < o.t->x || o.x2 < t.x || c.y2 < o.t->y || o.y2 < t.y;
                    EXPECT_TRUE(apart) << "over " << *o.t << " in the " << in->what;
                }
                cells.push_back(c);
                checked++;
            }
        }
        EXPECT_GT(checked, 0) << "no texts drawn";
    }

    std::vector<fon::FileFont> strikes_;
};

// Each resolution of the heading line over its column: the centre of its
// ink (the heading colour in the row above the panel's divider, one run of
// ink a resolution) within 6 pixels of the centre of the column's buttons.
TEST_F(HztuneLayoutTest, CustomHeadingsStandOverTheirColumns) {
    profile(installed_profile("1", "[Monitor]\r\nType=4\r\n"));
    EXPECT_EQ(run_menus({{OPEN_CUSTOM}, {ESC}, {ESC}}), 0);
    const Shot& s = shot(1);
    ASSERT_TRUE(s.graphics);
    std::vector<bool> ink(640, false);
    for (int y = 131; y <= 158; y++)
        for (int x = 151; x <= 496; x++)
            if (s.pixel(x, y) == HEADING_COLOUR) ink[x] = true;
    // Runs of ink apart by more than a glyph's side bearings are words.
    std::vector<std::pair<int, int>> words;
    for (int x = 151; x <= 496; x++) {
        if (!ink[x]) continue;
        if (words.empty() || x - words.back().second > 6) words.push_back({x, x});
        else words.back().second = x;
    }
    ASSERT_EQ(words.size(), 4u) << "not four headings apart";
    for (int c = 0; c < 4; c++) {
        SCOPED_TRACE("column " + std::to_string(c));
        // In half pixels: the ink's centre and the column's.
        int ink_centre2 = words[c].first + words[c].second;
        int column_centre2 = 2 * GRID_X[c] + BUTTON_W - 1;
        EXPECT_LE(std::abs(ink_centre2 - column_centre2), 12)
            << "ink " << words[c].first << ".." << words[c].second << ", its centre "
            << (ink_centre2 - column_centre2) / 2.0 << " pixels from the column's";
    }
}

// The screens' texts as the installed profile, every monitor type, both
// boards and the DDC pages give them.
TEST_F(HztuneLayoutTest, EveryTextFitsItsItem) {
    struct Walk {
        const char* what;
        bool one_mb;
        std::string show, settings;
        std::vector<MenuStep> steps;
        std::vector<Box> boxes;
    };
    std::vector<MenuStep> every_type;
    for (int type = 0; type < 6; type++) {
        every_type.push_back({OPEN_MONITOR});
        for (int d = 0; d < type; d++) every_type.push_back({DOWN});
        every_type.push_back({ENTER});
    }
    every_type.push_back({ESC});
    const std::vector<MenuStep> custom = {{OPEN_CUSTOM}, {DOWN}, {RIGHT}, {DOWN + DOWN}, {RIGHT}, {RIGHT},
                                          {UP + UP + ENTER}, {"k"}, {LEFT}, {ESC}, {ESC}};
    const std::vector<MenuStep> test_list = {{OPEN_TEST}, {DOWN}, {ESC}, {ESC}};
    const Walk walks[] = {
        {"main menu, small title", false, "1", "[Monitor]\r\nType=0\r\n", {{ESC}}, frame_boxes()},
        {"main menu, large title", false, "0", "[Monitor]\r\nType=0\r\n", {{ESC}}, frame_boxes()},
        {"every monitor type", false, "1", "[Monitor]\r\nType=6\r\n", every_type,
         list_boxes("Monitor list", 10, 85, 60, 6)},
        {"Custom screen", false, "1", "[Monitor]\r\nType=6\r\n", custom, custom_boxes()},
        {"Custom screen, 1 MB", true, "0", "[Monitor]\r\nType=3\r\n", custom, custom_boxes()},
        {"Test list", false, "1", "[Monitor]\r\nType=1\r\n", test_list, list_boxes("Test list", 210, 85, 85, 2)},
        {"Test list, 1 MB", true, "1", "[Monitor]\r\nType=1\r\n", test_list, list_boxes("Test list", 210, 85, 85, 1)},
    };
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.what);
        board(w.one_mb);
        profile(installed_profile(w.show, w.settings));
        EXPECT_EQ(run_menus(w.steps), 0);
        EXPECT_EQ(steps_taken(), w.steps.size());
        expect_texts_fit(w.boxes);
    }
    // The DDC page of every monitor of the EDID fixtures, and the notice of
    // a monitor whose block cannot be read.
    std::vector<std::string> names = edidtest::fixture_names();
    ASSERT_FALSE(names.empty());
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        board(false);
        sim::MonitorConfig c;
        c.edid = edidtest::load_fixture(name).bytes;
        q7().attach_monitor(c);
        profile(installed_profile("1", "[Monitor]\r\nType=2\r\n"));
        EXPECT_EQ(run_menus({{OPEN_DDC}, {"x"}, {ESC}}), 0);
        EXPECT_EQ(steps_taken(), 3u);
        expect_texts_fit(ddc_page_boxes());
    }
    SCOPED_TRACE("old-monitor notice");
    board(false);
    sim::MonitorConfig damaged;
    damaged.damage = sim::MonitorConfig::Damage::HEADER;
    q7().attach_monitor(damaged);
    profile(installed_profile("1", "[Monitor]\r\nType=2\r\n"));
    EXPECT_EQ(run_menus({{OPEN_DDC}, {"x"}, {ESC}}), 0);
    EXPECT_EQ(steps_taken(), 3u);
    expect_texts_fit(notice_boxes());
}

}  // namespace
