// The DDC page as placements: positions, colours and texts of every row for
// real monitors and for the edge blocks, the line breaks of the timing
// list, the old-monitor notice and the text lines of the dump.
//
// The layout numbers are written here as the page is laid out: title at
// (150, 85), rows from y = 101 every 16 pixels, labels at x = 10 in colour
// 1, values from x = 150 in colour 4, three items a row at x = 150, 300 and
// 450.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "edid_fixtures.h"
#include "hztune/hw/ddc_page.h"
#include "hztune/hw/edid.h"

using namespace hztune;
using edidtest::Fixture;
using edidtest::Reading;

namespace {

const char TITLE[] = "Display Data Channel (DDC) Information";
const int TITLE_X = 150, TITLE_Y = 85, FIRST_ROW = 101, ROW = 16;
const int LABEL_X = 10, LABEL_COLOUR = 1, VALUE_COLOUR = 4;
const int TIMING_ROW_Y = FIRST_ROW + 8 * ROW;  // the ninth row, "Timing Support:"

struct Item {
    int kind, x, y, colour;
    std::string text;
    bool operator==(const Item& o) const {
        return kind == o.kind && x == o.x && y == o.y && colour == o.colour && text == o.text;
    }
};

std::ostream& operator<<(std::ostream& os, const Item& i) {
    return os << "{" << (i.kind == PLACE_TEXT ? "text" : i.kind == PLACE_MOVE ? "move" : "line") << " " << i.x << ","
              << i.y << " c" << i.colour << " \"" << i.text << "\"}";
}

Item text_at(int x, int y, int colour, const std::string& s) { return {PLACE_TEXT, x, y, colour, s}; }

// The placements of a page; every text must end inside its buffer.
std::vector<Item> items(const DdcPage& p) {
    std::vector<Item> out;
    EXPECT_GE(p.count, 0);
    EXPECT_LE(p.count, DDC_PAGE_ITEMS);
    for (int i = 0; i < p.count && i < DDC_PAGE_ITEMS; i++) {
        const Placement& q = p.item[i];
        EXPECT_NE(std::memchr(q.text, 0, sizeof q.text), nullptr) << "item " << i << " has no end";
        out.push_back({q.kind, q.x, q.y, q.colour, std::string(q.text, strnlen(q.text, sizeof q.text))});
    }
    return out;
}

// A block in a buffer of exactly 128 bytes (a read past it is a sanitizer
// report): header, maker "ABC", the other fields plain, no timings.
struct Block {
    std::unique_ptr<uint8_t[]> b{new uint8_t[EDID_BLOCK_SIZE]};
    Block() {
        std::memset(b.get(), 0, EDID_BLOCK_SIZE);
        const uint8_t head[] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
        std::memcpy(b.get(), head, 8);
        maker("ABC");
        set(10, 0x34), set(11, 0x12);                                        // product 4660
        set(12, 0x01);                                                       // serial 1
        set(16, 10), set(17, 5);                                             // week 10 of 1995
        set(18, 1), set(19, 0);                                              // 1.0
        set(21, 30), set(22, 23), set(23, 120), set(24, 0xE0);
    }
    uint8_t* get() { return b.get(); }
    void set(int at, uint8_t v) { b[at] = v; }
    void maker(const char* letters) {
        uint16_t w = (uint16_t)((letters[0] - '@') << 10 | (letters[1] - '@') << 5 | (letters[2] - '@'));
        set(8, (uint8_t)(w >> 8)), set(9, (uint8_t)w);
    }
    std::vector<Item> page() {
        auto p = std::make_unique<DdcPage>();
        build_ddc_page(p.get(), b.get());
        return items(*p);
    }
};

// The rows under the title: a label at x = 10 and what follows it up to the
// next label.
struct Row {
    Item label;
    std::vector<Item> values;
};
std::vector<Row> rows(const std::vector<Item>& page) {
    std::vector<Row> out;
    for (size_t i = 1; i < page.size(); i++) {
        if (page[i].x == LABEL_X) out.push_back({page[i], {}});
        else if (!out.empty()) out.back().values.push_back(page[i]);
    }
    return out;
}

const char* const LABELS[9] = {nullptr,        "Product Code:",   "Serial Number:", "Manufacture Date:", "EDID Version:",
                               "Max. Image Size:", "Gamma:",       "DPMS Support:",  "Timing Support:"};

// The title, then nine rows, each label in colour 1 at (10, y) and, for the
// first seven, one value at (150, y) in colour 4.  Returns the rows.
std::vector<Row> check_frame(const std::vector<Item>& page) {
    EXPECT_FALSE(page.empty());
    if (page.empty()) return {};
    EXPECT_EQ(page[0], text_at(TITLE_X, TITLE_Y, LABEL_COLOUR, TITLE));
    std::vector<Row> r = rows(page);
    EXPECT_EQ(r.size(), 9u);
    for (size_t k = 0; k < r.size(); k++) {
        SCOPED_TRACE("row " + std::to_string(k));
        EXPECT_EQ(r[k].label.kind, PLACE_TEXT);
        EXPECT_EQ(r[k].label.y, FIRST_ROW + ROW * (int)k);
        EXPECT_EQ(r[k].label.colour, LABEL_COLOUR);
        if (k > 0 && k < 9) {
            EXPECT_EQ(r[k].label.text, LABELS[k]);
        }
        for (const Item& v : r[k].values) {
            EXPECT_EQ(v.kind, PLACE_TEXT);
            EXPECT_EQ(v.colour, VALUE_COLOUR);
        }
        if (k < 7) {
            EXPECT_EQ(r[k].values.size(), 1u);
            if (!r[k].values.empty()) {
                EXPECT_EQ(r[k].values[0].x, 150);
                EXPECT_EQ(r[k].values[0].y, r[k].label.y);
            }
        }
    }
    return r;
}

std::string value_of(const std::vector<Row>& r, size_t k) {
    return k < r.size() && !r[k].values.empty() ? r[k].values[0].text : "<none>";
}

// The timing list by the layout: the established timings group by group in
// the order of edidtest::ESTABLISHED, three a row, each group starting a row
// of its own; the standard timings but the unused slots, three a row, from
// the row after the last group (from the "Timing Support:" row when there
// are no established timings).
std::vector<Item> model_timings(const uint8_t* b) {
    std::vector<Item> out;
    int row = TIMING_ROW_Y;
    auto lay = [&](const std::vector<std::string>& texts) {
        for (size_t k = 0; k < texts.size(); k++)
            out.push_back(text_at(150 + 150 * (int)(k % 3), row + ROW * (int)(k / 3), VALUE_COLOUR, texts[k]));
        row += ROW * (int)((texts.size() + 2) / 3);
    };
    for (int g = 1; g <= 3; g++) {
        std::vector<std::string> texts;
        for (const edidtest::EstablishedRow& e : edidtest::ESTABLISHED)
            if (e.group == g && (b[e.byte] >> e.bit & 1)) texts.push_back(e.text);
        lay(texts);
    }
    std::vector<std::string> texts;
    // Aspect code 00 is 1:1 before EDID 1.3, 16:10 from 1.3 on.
    bool before_1_3 = b[18] < 1 || (b[18] == 1 && b[19] < 3);
    const int ratio[4][2] = {{before_1_3 ? 1 : 16, before_1_3 ? 1 : 10}, {4, 3}, {5, 4}, {16, 9}};
    for (int n = 0; n < 8; n++) {
        int a = b[38 + 2 * n], c = b[39 + 2 * n];
        if ((a == 0 && c == 0) || (a == 1 && c == 1)) continue;  // unused slots
        int w = 8 * a + 248;
        texts.push_back(std::to_string(w) + "x" + std::to_string(w * ratio[c >> 6][1] / ratio[c >> 6][0]) + "@" +
                        std::to_string((c & 63) + 60) + "Hz");
    }
    lay(texts);
    return out;
}

std::vector<Item> timing_items(const std::vector<Row>& r) { return r.size() >= 9 ? r[8].values : std::vector<Item>{}; }

const struct {
    const char* letters;
    const char* name;
} NAMES[] = {{"PHI", "Philips"}, {"PHL", "Philips"}, {"MAG", "MAG Technology CO., LTD."}, {"NEC", "NEC"},
             {"TEI", "TECO INFORMATION SYSTEMS"}};

// ---------------------------------------------------------------------------

class DdcPageFixture : public ::testing::TestWithParam<std::string> {};

// Every row of a real monitor's page against edid-decode's reading of it.
TEST_P(DdcPageFixture, RowsShowWhatEdidDecodeReads) {
    Fixture fx = edidtest::load_fixture(GetParam());
    ASSERT_GE(fx.bytes.size(), 128u);
    Reading rd = edidtest::parse_reading(fx.reading);
    ASSERT_EQ(rd.error, "");
    // The page is built from the first 128 bytes only.
    std::unique_ptr<uint8_t[]> b(new uint8_t[EDID_BLOCK_SIZE]);
    std::memcpy(b.get(), fx.block(), EDID_BLOCK_SIZE);
    auto p = std::make_unique<DdcPage>();
    build_ddc_page(p.get(), b.get());
    std::vector<Item> page = items(*p);
    std::vector<Row> r = check_frame(page);
    ASSERT_EQ(r.size(), 9u);

    std::string label = "EISA ID:", maker = rd.manufacturer;
    for (const auto& n : NAMES)
        if (rd.manufacturer == n.letters) label = "Manufacture Name:", maker = n.name;
    EXPECT_EQ(r[0].label.text, label);
    EXPECT_EQ(value_of(r, 0), maker);
    EXPECT_EQ(value_of(r, 1), std::to_string(rd.model));
    uint32_t serial = rd.serial_kind == Reading::SERIAL_VALUE ? rd.serial
                      : rd.serial_kind == Reading::SERIAL_HIDDEN
                          ? (uint32_t)b[12] | (uint32_t)b[13] << 8 | (uint32_t)b[14] << 16 | (uint32_t)b[15] << 24
                          : 0;
    EXPECT_EQ(value_of(r, 2), std::to_string(serial));
    int week = rd.week >= 0 ? rd.week : rd.model_year ? 255 : 0;
    EXPECT_EQ(value_of(r, 3), std::to_string(week) + " week," + std::to_string(rd.year) + ".");
    EXPECT_EQ(value_of(r, 4), std::to_string(rd.version) + "." + std::to_string(rd.revision));
    int iw = rd.image_variable ? 0 : rd.image_w, ih = rd.image_variable ? 0 : rd.image_h;
    EXPECT_EQ(value_of(r, 5), std::to_string(iw) + "cm x " + std::to_string(ih) + "cm");
    EXPECT_EQ(value_of(r, 6), rd.gamma_in_extension ? "3.55" : rd.gamma);

    std::vector<Item> dpms;
    const char* const order[3][2] = {{"Standby", "Stand-by"}, {"Suspend", "Suspend"}, {"Off", "Power-off"}};
    for (const auto& o : order)
        for (const std::string& w : rd.dpms)
            if (w == o[0]) dpms.push_back(text_at(150 + 150 * (int)dpms.size(), r[7].label.y, VALUE_COLOUR, o[1]));
    if (dpms.empty()) dpms.push_back(text_at(150, r[7].label.y, VALUE_COLOUR, "None"));
    EXPECT_EQ(r[7].values, dpms);

    EXPECT_EQ(timing_items(r), model_timings(b.get()));
}

INSTANTIATE_TEST_SUITE_P(RealMonitors, DdcPageFixture, ::testing::ValuesIn(edidtest::fixture_names()),
                         edidtest::fixture_test_name);

// The rows of the edge blocks: one row's label and values for a block that
// differs from the plain one in a few bytes.
TEST(DdcPage, RowsOfEdgeBlocks) {
    struct Case {
        const char* what;
        std::vector<std::pair<int, uint8_t>> bytes;
        int row;
        const char* label;
        std::vector<std::pair<int, const char*>> values;  // x, text
    };
    auto maker = [](const char* l) {
        uint16_t w = (uint16_t)((l[0] - '@') << 10 | (l[1] - '@') << 5 | (l[2] - '@'));
        return std::vector<std::pair<int, uint8_t>>{{8, (uint8_t)(w >> 8)}, {9, (uint8_t)w}};
    };
    auto with_bit15 = [&](const char* l) {
        auto v = maker(l);
        v[0].second |= 0x80;
        return v;
    };
    const std::vector<Case> cases = {
        {"PHL", maker("PHL"), 0, "Manufacture Name:", {{150, "Philips"}}},
        {"PHI", maker("PHI"), 0, "Manufacture Name:", {{150, "Philips"}}},
        {"MAG", maker("MAG"), 0, "Manufacture Name:", {{150, "MAG Technology CO., LTD."}}},
        {"NEC", maker("NEC"), 0, "Manufacture Name:", {{150, "NEC"}}},
        {"TEI", maker("TEI"), 0, "Manufacture Name:", {{150, "TECO INFORMATION SYSTEMS"}}},
        {"bit 15 ignored", with_bit15("PHL"), 0, "Manufacture Name:", {{150, "Philips"}}},
        {"ABC", maker("ABC"), 0, "EISA ID:", {{150, "ABC"}}},
        {"PHJ", maker("PHJ"), 0, "EISA ID:", {{150, "PHJ"}}},
        {"code 0", {{8, 0}, {9, 0}}, 0, "EISA ID:", {{150, "@@@"}}},
        {"codes 31", {{8, 0x7F}, {9, 0xFF}}, 0, "EISA ID:", {{150, "___"}}},
        {"product 0", {{10, 0}, {11, 0}}, 1, "Product Code:", {{150, "0"}}},
        {"product FFFFh", {{10, 0xFF}, {11, 0xFF}}, 1, "Product Code:", {{150, "65535"}}},
        {"product 8000h", {{10, 0x00}, {11, 0x80}}, 1, "Product Code:", {{150, "32768"}}},
        {"serial 0", {{12, 0}}, 2, "Serial Number:", {{150, "0"}}},
        {"serial high bit", {{12, 0}, {15, 0x80}}, 2, "Serial Number:", {{150, "2147483648"}}},
        {"serial all ones", {{12, 0xFF}, {13, 0xFF}, {14, 0xFF}, {15, 0xFF}}, 2, "Serial Number:", {{150, "4294967295"}}},
        {"year 5, week 0", {{16, 0}, {17, 5}}, 3, "Manufacture Date:", {{150, "0 week,1995."}}},
        {"week and year FFh", {{16, 0xFF}, {17, 0xFF}}, 3, "Manufacture Date:", {{150, "255 week,2245."}}},
        {"year 0", {{16, 1}, {17, 0}}, 3, "Manufacture Date:", {{150, "1 week,1990."}}},
        {"version 1.3", {{18, 1}, {19, 3}}, 4, "EDID Version:", {{150, "1.3"}}},
        {"version 255.255", {{18, 0xFF}, {19, 0xFF}}, 4, "EDID Version:", {{150, "255.255"}}},
        {"size 0", {{21, 0}, {22, 0}}, 5, "Max. Image Size:", {{150, "0cm x 0cm"}}},
        {"size 255", {{21, 255}, {22, 255}}, 5, "Max. Image Size:", {{150, "255cm x 255cm"}}},
        {"gamma 120", {{23, 120}}, 6, "Gamma:", {{150, "2.20"}}},
        {"gamma 0", {{23, 0}}, 6, "Gamma:", {{150, "1.00"}}},
        {"gamma 255", {{23, 255}}, 6, "Gamma:", {{150, "3.55"}}},
        {"gamma 5", {{23, 5}}, 6, "Gamma:", {{150, "1.05"}}},
        {"gamma 100", {{23, 100}}, 6, "Gamma:", {{150, "2.00"}}},
        {"features E0h", {{24, 0xE0}}, 7, "DPMS Support:", {{150, "Stand-by"}, {300, "Suspend"}, {450, "Power-off"}}},
        {"features 20h", {{24, 0x20}}, 7, "DPMS Support:", {{150, "Power-off"}}},
        {"features 00h", {{24, 0x00}}, 7, "DPMS Support:", {{150, "None"}}},
        {"features 40h", {{24, 0x40}}, 7, "DPMS Support:", {{150, "Suspend"}}},
        {"features 80h", {{24, 0x80}}, 7, "DPMS Support:", {{150, "Stand-by"}}},
        {"features A0h", {{24, 0xA0}}, 7, "DPMS Support:", {{150, "Stand-by"}, {300, "Power-off"}}},
        {"features 60h", {{24, 0x60}}, 7, "DPMS Support:", {{150, "Suspend"}, {300, "Power-off"}}},
        {"features 1Fh", {{24, 0x1F}}, 7, "DPMS Support:", {{150, "None"}}},
        {"features FFh", {{24, 0xFF}}, 7, "DPMS Support:", {{150, "Stand-by"}, {300, "Suspend"}, {450, "Power-off"}}},
        {"standard 61h 40h", {{38, 0x61}, {39, 0x40}}, 8, "Timing Support:", {{150, "1024x768@60Hz"}}},
        {"standard 01h 01h skipped", {{38, 0x01}, {39, 0x01}, {40, 0x81}, {41, 0x80}}, 8, "Timing Support:",
         {{150, "1280x1024@60Hz"}}},
        {"standard 01h 01h alone", {{38, 0x01}, {39, 0x01}}, 8, "Timing Support:", {}},
        {"every standard slot 01h 01h", [] {
             std::vector<std::pair<int, uint8_t>> v;
             for (int i = 38; i < 54; i++) v.push_back({i, 0x01});
             return v;
         }(),
         8, "Timing Support:", {}},
        {"standard 01h 02h kept", {{38, 0x01}, {39, 0x02}}, 8, "Timing Support:", {{150, "256x256@62Hz"}}},
        {"standard 95h 00h in 1.0", {{38, 0x95}, {39, 0x00}}, 8, "Timing Support:", {{150, "1440x1440@60Hz"}}},
        {"standard 95h 00h in 1.2", {{19, 2}, {38, 0x95}, {39, 0x00}}, 8, "Timing Support:", {{150, "1440x1440@60Hz"}}},
        {"standard 95h 00h in 1.3", {{19, 3}, {38, 0x95}, {39, 0x00}}, 8, "Timing Support:", {{150, "1440x900@60Hz"}}},
        {"standard 95h 00h in 1.4", {{19, 4}, {38, 0x95}, {39, 0x00}}, 8, "Timing Support:", {{150, "1440x900@60Hz"}}},
        {"standard 95h 00h in 0.3", {{18, 0}, {19, 3}, {38, 0x95}, {39, 0x00}}, 8, "Timing Support:",
         {{150, "1440x1440@60Hz"}}},
        {"standard 95h 00h in 2.0", {{18, 2}, {19, 0}, {38, 0x95}, {39, 0x00}}, 8, "Timing Support:",
         {{150, "1440x900@60Hz"}}},
        {"standard 95h 40h in 1.3", {{19, 3}, {38, 0x95}, {39, 0x40}}, 8, "Timing Support:", {{150, "1440x1080@60Hz"}}},
        {"standard 00h 00h skipped", {{38, 0x00}, {39, 0x00}, {40, 0x81}, {41, 0x80}}, 8, "Timing Support:",
         {{150, "1280x1024@60Hz"}}},
        {"standard 00h 40h kept", {{38, 0x00}, {39, 0x40}}, 8, "Timing Support:", {{150, "248x186@60Hz"}}},
        {"standard widest", {{38, 0xFF}, {39, 0x3F}, {40, 0xFF}, {41, 0xFF}}, 8, "Timing Support:",
         {{150, "2288x2288@123Hz"}, {300, "2288x1287@123Hz"}}},
        {"no timings at all", {}, 8, "Timing Support:", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Block b;
        for (const auto& [at, v] : c.bytes) b.set(at, v);
        std::vector<Row> r = check_frame(b.page());
        ASSERT_EQ(r.size(), 9u);
        EXPECT_EQ(r[c.row].label.text, c.label);
        std::vector<Item> want;
        for (const auto& [x, t] : c.values) want.push_back(text_at(x, FIRST_ROW + ROW * c.row, VALUE_COLOUR, t));
        EXPECT_EQ(r[c.row].values, want);
    }
}

// Gamma with two decimals in integers gives the very text that "%4.2f"
// prints for (code + 100.0) x 0.01.
TEST(DdcPage, GammaIsWhatFloatingPointPrintfPrints) {
    Block b;
    for (int code = 0; code < 256; code++) {
        b.set(23, (uint8_t)code);
        char want[16];
        std::snprintf(want, sizeof want, "%4.2f", (code + 100.0) * 0.01);
        std::vector<Row> r = rows(b.page());
        ASSERT_EQ(r.size(), 9u);
        EXPECT_EQ(value_of(r, 6), want) << "code " << code;
    }
}

// All bits of bytes 35-37 set: group 1 fills one row, group 2 one row (two
// items), group 3 four rows of three; the standard timings continue at
// x = 150 below them, three a row, the unused slot 01h 01h left out.
TEST(DdcPage, AllTimingBitsSet) {
    Block b;
    b.set(35, 0xFF), b.set(36, 0xFF), b.set(37, 0xFF);
    const uint8_t standard[16] = {0x31, 0x59, 0x45, 0x59, 0x61, 0x59, 0x71, 0x4F,
                                  0x81, 0x40, 0x81, 0x80, 0x01, 0x01, 0xD1, 0xC0};
    for (int i = 0; i < 16; i++) b.set(38 + i, standard[i]);
    const std::vector<Item> want = {
        text_at(150, 229, 4, "640x480@67Hz"),   text_at(300, 229, 4, "832x624@75Hz"),
        text_at(450, 229, 4, "1152x870@75Hz"),  text_at(150, 245, 4, "720x400@70Hz"),
        text_at(300, 245, 4, "720x400@88Hz"),   text_at(150, 261, 4, "640x480@60Hz"),
        text_at(300, 261, 4, "640x480@72Hz"),   text_at(450, 261, 4, "640x480@75Hz"),
        text_at(150, 277, 4, "800x600@56Hz"),   text_at(300, 277, 4, "800x600@60Hz"),
        text_at(450, 277, 4, "800x600@72Hz"),   text_at(150, 293, 4, "800x600@75Hz"),
        text_at(300, 293, 4, "1024x768@87Hz"),  text_at(450, 293, 4, "1024x768@60Hz"),
        text_at(150, 309, 4, "1024x768@70Hz"),  text_at(300, 309, 4, "1024x768@75Hz"),
        text_at(450, 309, 4, "1280x1024@75Hz"), text_at(150, 325, 4, "640x480@85Hz"),
        text_at(300, 325, 4, "800x600@85Hz"),   text_at(450, 325, 4, "1024x768@85Hz"),
        text_at(150, 341, 4, "1152x864@75Hz"),  text_at(300, 341, 4, "1280x960@60Hz"),
        text_at(450, 341, 4, "1280x1024@60Hz"), text_at(150, 357, 4, "1920x1080@60Hz"),
    };
    std::vector<Row> r = check_frame(b.page());
    EXPECT_EQ(timing_items(r), want);
}

// Where the list stands after each group, for groups of one, two and three
// items and for bits that name no timing.
TEST(DdcPage, EachGroupEndsItsRow) {
    struct Case {
        const char* what;
        uint8_t e35, e36, e37;
        std::vector<std::pair<int, int>> at;  // x, y of every item, the standard timing last
    };
    const std::vector<Case> cases = {
        {"no established timings", 0x00, 0x00, 0x00, {{150, 229}}},
        {"manufacturer's bits only", 0x00, 0x00, 0x7F, {{150, 229}}},
        {"only 1152x870 in byte 37", 0x00, 0x00, 0x80, {{150, 229}, {150, 245}}},
        {"group 1, one item", 0x10, 0x00, 0x00, {{150, 229}, {150, 245}}},
        {"group 1, two items", 0x10, 0x20, 0x00, {{150, 229}, {300, 229}, {150, 245}}},
        {"group 2, two items", 0xC0, 0x00, 0x00, {{150, 229}, {300, 229}, {150, 245}}},
        {"groups 1 and 3, one each", 0x30, 0x00, 0x00, {{150, 229}, {150, 245}, {150, 261}}},
        {"groups 1, 2, 3, one each", 0x00, 0x01, 0x81, {{150, 229}, {150, 245}, {150, 261}}},
        {"group 3, three items", 0x07, 0x00, 0x00, {{150, 229}, {300, 229}, {450, 229}, {150, 245}}},
        {"group 3, four items", 0x0F, 0x00, 0x00, {{150, 229}, {300, 229}, {450, 229}, {150, 245}, {150, 261}}},
        {"groups 2 and 3, one each", 0xA0, 0x00, 0x00, {{150, 229}, {150, 245}, {150, 261}}},
        {"group 2 full, group 3 one", 0xE0, 0x00, 0x00, {{150, 229}, {300, 229}, {150, 245}, {150, 261}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Block b;
        b.set(35, c.e35), b.set(36, c.e36), b.set(37, c.e37);
        b.set(38, 0x61), b.set(39, 0x40);
        std::vector<Item> got = timing_items(check_frame(b.page()));
        ASSERT_EQ(got.size(), c.at.size());
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].x, c.at[i].first) << got[i];
            EXPECT_EQ(got[i].y, c.at[i].second) << got[i];
        }
        EXPECT_EQ(got.back().text, "1024x768@60Hz");
    }
}

// With no established timings the standard timings start on the
// "Timing Support:" row and run three a row.
TEST(DdcPage, StandardTimingsAloneStartOnTheTimingRow) {
    Block b;
    for (int n = 0; n < 8; n++) b.set(38 + 2 * n, (uint8_t)(0x31 + n)), b.set(39 + 2 * n, 0x40);
    std::vector<Item> got = timing_items(check_frame(b.page()));
    const int xs[8] = {150, 300, 450, 150, 300, 450, 150, 300};
    const int ys[8] = {229, 229, 229, 245, 245, 245, 261, 261};
    ASSERT_EQ(got.size(), 8u);
    for (int n = 0; n < 8; n++) {
        EXPECT_EQ(got[n].x, xs[n]);
        EXPECT_EQ(got[n].y, ys[n]);
        int w = (0x31 + n + 31) * 8;
        EXPECT_EQ(got[n].text, std::to_string(w) + "x" + std::to_string(w * 3 / 4) + "@60Hz");
    }
}

// Blocks of random bytes: every row where it belongs and the timing list
// as the layout places it.
TEST(DdcPage, RandomBlocksFollowTheLayout) {
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (uint8_t)(seed >> 16);
    };
    for (int round = 0; round < 3000; round++) {
        std::unique_ptr<uint8_t[]> b(new uint8_t[EDID_BLOCK_SIZE]);
        for (int i = 0; i < EDID_BLOCK_SIZE; i++) b[i] = next();
        // Sparser timing bytes, and empty and unused entries now and then.
        if (round % 3 == 0) b[35] &= next(), b[36] &= next(), b[37] &= next();
        if (round % 5 == 0) b[35] = b[36] = b[37] = 0;
        for (int n = 0; n < 8; n++) {
            uint8_t r = next();
            if (r < 64) b[38 + 2 * n] = b[39 + 2 * n] = 0;
            else if (r < 96) b[38 + 2 * n] = b[39 + 2 * n] = 1;
        }
        // Every other block of version 1.0 to 1.4, so that both readings of
        // aspect code 00 come up often.
        if (round % 2) b[18] = 1, b[19] = (uint8_t)(round / 2 % 5);
        auto p = std::make_unique<DdcPage>();
        build_ddc_page(p.get(), b.get());
        std::vector<Row> r = check_frame(items(*p));
        ASSERT_EQ(r.size(), 9u) << "round " << round;
        ASSERT_EQ(timing_items(r), model_timings(b.get())) << "round " << round;
    }
}

// The fullest page any block gives fills the record to its last item, and
// every text of it ends inside its buffer.
TEST(DdcPage, FullestBlockFitsTheRecord) {
    std::unique_ptr<uint8_t[]> b(new uint8_t[EDID_BLOCK_SIZE]);
    std::memset(b.get(), 0xFF, EDID_BLOCK_SIZE);
    auto p = std::make_unique<DdcPage>();
    build_ddc_page(p.get(), b.get());
    // Title, seven rows of two, the DPMS label and three items, the timing
    // label, 17 established and 8 standard timings.
    EXPECT_EQ(p->count, 1 + 7 * 2 + 4 + 1 + 17 + 8);
    std::vector<Row> r = check_frame(items(*p));
    ASSERT_EQ(r.size(), 9u);
    EXPECT_EQ(value_of(r, 0), "___");
    EXPECT_EQ(value_of(r, 2), "4294967295");
    EXPECT_EQ(value_of(r, 3), "255 week,2245.");
    EXPECT_EQ(timing_items(r).back(), text_at(300, 357, 4, "2288x1287@123Hz"));
}

// A page is built afresh: nothing of an earlier page stays, whatever was
// in the record.
TEST(DdcPage, BuiltAfreshEveryTime) {
    Block full;
    for (int i = 35; i < 54; i++) full.set(i, 0xFF);
    Block plain;
    auto fresh = std::make_unique<DdcPage>();
    build_ddc_page(fresh.get(), plain.get());
    auto reused = std::make_unique<DdcPage>();
    std::memset(reused.get(), 0x5A, sizeof *reused);
    build_ddc_page(reused.get(), full.get());
    build_ddc_page(reused.get(), plain.get());
    EXPECT_EQ(items(*reused), items(*fresh));
    build_old_monitor_notice(reused.get());
    auto notice = std::make_unique<DdcPage>();
    build_old_monitor_notice(notice.get());
    EXPECT_EQ(items(*reused), items(*notice));
    build_ddc_page(reused.get(), plain.get());
    EXPECT_EQ(items(*reused), items(*fresh));
}

// The framed notice: a frame dark above and left (colour 8), bright below
// and right (colour 15), two pixels thick, with a bar under the title, each
// line a line-to from the point before; then the two texts.
TEST(DdcPage, OldMonitorNotice) {
    auto move = [](int x, int y, int c) { return Item{PLACE_MOVE, x, y, c, ""}; };
    auto line = [](int x, int y, int c) { return Item{PLACE_LINE, x, y, c, ""}; };
    const std::vector<Item> want = {
        move(150, 335, 8),  line(150, 130, 8),  line(497, 130, 8),
        move(149, 336, 8),  line(149, 129, 8),  line(498, 129, 8),
        move(150, 160, 8),  line(497, 160, 8),
        move(497, 130, 15), line(497, 335, 15), line(150, 335, 15),
        move(498, 129, 15), line(498, 336, 15), line(149, 336, 15),
        move(150, 159, 15), line(497, 159, 15),
        text_at(185, 140, 4, TITLE),
        text_at(185, 200, 5, "THIS  IS  AN  OLD  TYPE  MONITOR."),
    };
    auto p = std::make_unique<DdcPage>();
    build_old_monitor_notice(p.get());
    EXPECT_EQ(items(*p), want);
}

// The text dump: "x y colour text" per placement, moves and lines named.
TEST(DdcPage, TextLinesOfThePlacements) {
    auto notice = std::make_unique<DdcPage>();
    build_old_monitor_notice(notice.get());
    Block b;
    b.set(38, 0x61), b.set(39, 0x40);
    auto page = std::make_unique<DdcPage>();
    build_ddc_page(page.get(), b.get());
    const struct {
        const DdcPage* page;
        int16_t i;
        const char* line;
    } cases[] = {
        {notice.get(), 0, "150 335 8 (move to)"},
        {notice.get(), 1, "150 130 8 (line to)"},
        {notice.get(), 17, "185 200 5 THIS  IS  AN  OLD  TYPE  MONITOR."},
        {page.get(), 0, "150 85 1 Display Data Channel (DDC) Information"},
        {page.get(), 1, "10 101 1 EISA ID:"},
        {page.get(), 2, "150 101 4 ABC"},
        {page.get(), 13, "10 197 1 Gamma:"},
        {page.get(), 14, "150 197 4 2.20"},
        {page.get(), (int16_t)(page->count - 1), "150 229 4 1024x768@60Hz"},
    };
    for (const auto& c : cases) {
        char buf[80];
        std::memset(buf, '#', sizeof buf);
        int16_t n = format_page_line(c.page, c.i, buf, sizeof buf);
        EXPECT_STREQ(buf, c.line);
        EXPECT_EQ(n, (int16_t)std::strlen(c.line));
    }
    // Every placement has its line; past the end there is none.
    for (int16_t i = 0; i < page->count; i++) {
        char buf[80];
        EXPECT_GT(format_page_line(page.get(), i, buf, sizeof buf), 0) << i;
    }
    for (int16_t i : {page->count, (int16_t)(page->count + 1), (int16_t)-1, (int16_t)DDC_PAGE_ITEMS, (int16_t)0x7FFF}) {
        char buf[8] = "xxxxxxx";
        EXPECT_EQ(format_page_line(page.get(), i, buf, sizeof buf), -1) << i;
        EXPECT_STREQ(buf, "");
    }
    // A short buffer gets the start of the line, terminated, and nothing
    // past its size; the result still says how long the line is.
    char small[12];
    std::memset(small, '#', sizeof small);
    EXPECT_EQ(format_page_line(page.get(), 0, small, 8), (int16_t)std::strlen("150 85 1 ") + 38);
    EXPECT_STREQ(small, "150 85 ");
    for (size_t i = 8; i < sizeof small; i++) EXPECT_EQ(small[i], '#');
}

}  // namespace
