// EDID decoding: every field of the base block that HZTUNE shows, checked
// against the readings of Debian's edid-decode for real monitors, and the
// decoders against their rules for every value a field can hold.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "edid_fixtures.h"
#include "hztune/hw/edid.h"

using namespace hztune;
using edidtest::ESTABLISHED;
using edidtest::Fixture;
using edidtest::Reading;
using edidtest::Timing;

namespace {

struct Mode {
    int w, h, hz;
};

Mode parse_mode(const std::string& s) {
    Mode m{-1, -1, -1};
    if (std::sscanf(s.c_str(), "%dx%d@%dHz", &m.w, &m.h, &m.hz) != 3) m = {-1, -1, -1};
    return m;
}

std::vector<std::string> established_texts(const uint8_t* block) {
    std::vector<std::string> out;
    uint32_t set = established_timings(block);
    for (const EstablishedTiming& t : established_timing_table)
        if (set >> t.bit & 1) out.push_back(t.text);
    return out;
}

// edid-decode gives the true refresh of the mode it finds (59.94 Hz for
// 640x480 at 60); the block and our page give the nominal one.  Nominal
// rates of one size lie 3 Hz apart or more, so "within 1 Hz" names one.
bool same_mode(const Mode& ours, const Timing& theirs) {
    return ours.w == theirs.w && ours.h == theirs.h && std::fabs(ours.hz - theirs.hz) < 1.0;
}

uint32_t serial_from_bytes(const std::vector<uint8_t>& b) {
    return (uint32_t)b[12] + ((uint32_t)b[13] << 8) + ((uint32_t)b[14] << 16) + ((uint32_t)b[15] << 24);
}

// Our decoding of fx against one reading of edid-decode; `who` names the
// reading in the messages.
void compare_with_reading(const Fixture& fx, const Reading& r, const std::string& who) {
    SCOPED_TRACE(fx.name + ", " + who);
    ASSERT_EQ(r.error, "") << "the reading could not be taken apart";
    ASSERT_GE(fx.bytes.size(), 128u);
    const uint8_t* b = fx.block();

    char letters[4];
    decode_manufacturer(b, letters);
    EXPECT_EQ(std::string(letters), r.manufacturer);
    EXPECT_EQ((long)edid_product_code(b), r.model);

    switch (r.serial_kind) {
    case Reading::SERIAL_VALUE: EXPECT_EQ(edid_serial_number(b), r.serial); break;
    case Reading::SERIAL_HIDDEN:
        // Hidden as "...": the number is bytes 12-15, low byte first.
        EXPECT_EQ(edid_serial_number(b), serial_from_bytes(fx.bytes));
        EXPECT_NE(edid_serial_number(b), 0u);
        break;
    case Reading::SERIAL_ABSENT:
        // edid-decode prints no serial number when it is 0; the page shows 0.
        EXPECT_EQ(edid_serial_number(b), 0u);
        break;
    }

    EXPECT_EQ(edid_year(b), r.year);
    if (r.week >= 0) {
        EXPECT_EQ(b[EDID_WEEK], r.week);
    } else if (r.model_year) {
        // Week FFh makes the year a model year for edid-decode; the page
        // shows "255 week,YEAR.".
        EXPECT_EQ(b[EDID_WEEK], 0xFF);
    } else {
        // Week 0 is "no week" for edid-decode; the page shows "0 week,YEAR.".
        EXPECT_EQ(b[EDID_WEEK], 0);
    }

    EXPECT_EQ(b[EDID_VERSION], r.version);
    EXPECT_EQ(b[EDID_REVISION], r.revision);

    if (r.image_variable) {
        // edid-decode reads 0 x 0 as a variable size; the page shows
        // "0cm x 0cm".
        EXPECT_EQ(b[EDID_IMAGE_WIDTH], 0);
        EXPECT_EQ(b[EDID_IMAGE_HEIGHT], 0);
    } else {
        EXPECT_EQ(b[EDID_IMAGE_WIDTH], r.image_w);
        EXPECT_EQ(b[EDID_IMAGE_HEIGHT], r.image_h);
    }

    int g = edid_gamma_hundredths(b);
    if (r.gamma_in_extension) {
        // Code FFh says "gamma in an extension block" to edid-decode; the
        // page formats it as every other code: 3.55.
        EXPECT_EQ(b[EDID_GAMMA], 0xFF);
        EXPECT_EQ(g, 355);
    } else {
        char want[16];
        std::snprintf(want, sizeof want, "%d.%02d", g / 100, g % 100);
        EXPECT_EQ(r.gamma, want);
    }

    uint8_t dpms = 0;
    for (const std::string& w : r.dpms) {
        if (w == "Standby") dpms |= FEATURE_STANDBY;
        else if (w == "Suspend") dpms |= FEATURE_SUSPEND;
        else if (w == "Off") dpms |= FEATURE_ACTIVE_OFF;
        else ADD_FAILURE() << "DPMS level " << w;
    }
    // No "DPMS levels" line when none is supported (the page's "None").
    EXPECT_EQ(r.has_dpms, dpms != 0);
    EXPECT_EQ(b[EDID_FEATURES] & (FEATURE_STANDBY | FEATURE_SUSPEND | FEATURE_ACTIVE_OFF), dpms);

    // Established timings: the same set, each of edid-decode's lines one of
    // ours.  (Its order is its own.)
    std::vector<std::string> ours = established_texts(b);
    std::vector<bool> used(ours.size(), false);
    for (const Timing& t : r.established) {
        bool found = false;
        for (size_t i = 0; i < ours.size() && !found; i++)
            if (!used[i] && same_mode(parse_mode(ours[i]), t)) used[i] = found = true;
        EXPECT_TRUE(found) << "edid-decode's established " << t.w << "x" << t.h << " " << t.hz << " Hz";
    }
    for (size_t i = 0; i < ours.size(); i++) EXPECT_TRUE(used[i]) << ours[i] << " missing in edid-decode's reading";

    // Standard timings, in entry order.  00h 00h and 01h 01h are unused
    // slots to both: neither lists anything for them.
    bool old_aspect = b[EDID_VERSION] < 1 || (b[EDID_VERSION] == 1 && b[EDID_REVISION] < 3);
    size_t k = 0;
    for (int16_t n = 1; n <= STANDARD_TIMINGS; n++) {
        uint8_t a = b[38 + 2 * (n - 1)], c = b[39 + 2 * (n - 1)];
        int16_t w = -1, h = -1, hz = -1;
        bool got = decode_standard_timing(b, n, &w, &h, &hz);
        bool unused = (a == 0 && c == 0) || (a == 1 && c == 1);
        EXPECT_EQ(got, !unused) << "entry " << n;
        if (!got) continue;
        if (k >= r.standard.size()) {
            ADD_FAILURE() << "entry " << n << " (" << w << "x" << h << "@" << hz << ") is not in edid-decode's list";
            continue;
        }
        const Timing& t = r.standard[k++];
        SCOPED_TRACE("standard timing " + std::to_string(n));
        EXPECT_EQ(w, t.w);
        EXPECT_LT(std::fabs(hz - t.hz), 1.0) << hz << " Hz against " << t.hz;
        if (c >> 6 == 0 && old_aspect) {
            // Aspect code 00 in a block of version 1.0 to 1.2 is 1:1, as
            // those versions define it, and the page reads it so.
            // edid-decode gives 16:10 for a code that names a mode of its
            // table (81h 00h, 1280x800), whatever the version, and 1:1
            // only for one it finds in no table (03h 00h, 272x272).
            EXPECT_EQ(h, w);
            EXPECT_TRUE(t.h == t.w * 10 / 16 || t.h == t.w) << "edid-decode's height " << t.h;
        } else {
            // From 1.3 on code 00 is 16:10 to both.
            EXPECT_EQ(h, t.h);
        }
    }
    EXPECT_EQ(k, r.standard.size()) << "edid-decode lists standard timings the page does not show";
}

class EdidFixture : public ::testing::TestWithParam<std::string> {};

TEST_P(EdidFixture, DecodesAsTheStoredReading) {
    Fixture fx = edidtest::load_fixture(GetParam());
    compare_with_reading(fx, edidtest::parse_reading(fx.reading), "stored reading");
}

TEST_P(EdidFixture, DecodesAsTheInstalledEdidDecode) {
    Fixture fx = edidtest::load_fixture(GetParam());
    std::string out = edidtest::run_edid_decode(fx.bytes);
    ASSERT_NE(out, "");
    Reading r = edidtest::parse_reading(out);
    // The installed tool shows every serial number.
    EXPECT_NE(r.serial_kind, Reading::SERIAL_HIDDEN);
    compare_with_reading(fx, r, edidtest::EDID_DECODE);
}

INSTANTIATE_TEST_SUITE_P(RealMonitors, EdidFixture, ::testing::ValuesIn(edidtest::fixture_names()),
                         edidtest::fixture_test_name);

// Every file named in the README is there, every file there is named, and
// each holds whole valid blocks.
TEST(EdidFixtures, FilesAreTheReadmesAndHoldValidBlocks) {
    std::string readme = edidtest::read_file(edidtest::fixture_dir() + "/README.md");
    std::set<std::string> listed;
    std::regex item(R"(^- (\S+\.txt): Analog/)");
    std::istringstream in(readme);
    std::string line;
    std::smatch m;
    while (std::getline(in, line))
        if (std::regex_search(line, m, item)) listed.insert(m[1]);
    std::vector<std::string> names = edidtest::fixture_names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), listed);
    EXPECT_NE(readme.find("Creative Commons Attribution 4.0"), std::string::npos);
    EXPECT_NE(readme.find("github.com/linuxhw/EDID"), std::string::npos);
    for (const std::string& n : names) {
        Fixture fx = edidtest::load_fixture(n);
        SCOPED_TRACE(n);
        ASSERT_GE(fx.bytes.size(), 128u);
        EXPECT_EQ(fx.bytes.size() % 128, 0u);
        const uint8_t header[8] = {0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
        EXPECT_EQ(std::memcmp(fx.block(), header, 8), 0);
        unsigned sum = 0;
        for (int i = 0; i < 128; i++) sum += fx.bytes[i];
        EXPECT_EQ(sum % 256, 0u);
        EXPECT_NE(fx.reading.find("Block 0, Base EDID:"), std::string::npos);
    }
}

// A block whose bytes are all `fill`, in a buffer of exactly 128 bytes, so
// that a read past its end is a sanitizer report.
std::unique_ptr<uint8_t[]> block_of(uint8_t fill) {
    std::unique_ptr<uint8_t[]> b(new uint8_t[EDID_BLOCK_SIZE]);
    std::memset(b.get(), fill, EDID_BLOCK_SIZE);
    return b;
}

TEST(Edid, ManufacturerLettersOfEveryCode) {
    auto b = block_of(0xA5);
    for (uint32_t w = 0; w < 0x10000; w++) {
        b[8] = (uint8_t)(w >> 8);
        b[9] = (uint8_t)w;
        // Letter i (0 first) is the code in bits 14-10, 9-5, 4-0; "@" is 0.
        char want[4];
        for (int i = 0; i < 3; i++) want[i] = (char)('@' + (w / (1u << (10 - 5 * i))) % 32);
        want[3] = 0;
        char got[4] = {'#', '#', '#', '#'};
        decode_manufacturer(b.get(), got);
        ASSERT_EQ(std::memcmp(got, want, 4), 0) << "code " << std::hex << w << ": " << std::string(got, 3);
    }
}

TEST(Edid, ManufacturerNamesByTheExactLetters) {
    const struct {
        const char* letters;
        const char* name;  // nullptr: not in the table
    } cases[] = {
        {"PHL", "Philips"}, {"PHI", "Philips"}, {"MAG", "MAG Technology CO., LTD."}, {"NEC", "NEC"},
        {"TEI", "TECO INFORMATION SYSTEMS"}, {"ABC", nullptr}, {"@@@", nullptr}, {"PHJ", nullptr},
        {"phl", nullptr}, {"NE", nullptr}, {"NECX", nullptr}, {"", nullptr}, {"TE", nullptr},
    };
    for (const auto& c : cases) {
        const char* got = manufacturer_name(c.letters);
        if (!c.name) EXPECT_EQ(got, nullptr) << c.letters;
        else EXPECT_STREQ(got, c.name) << c.letters;
    }
}

TEST(Edid, NumbersLittleEndianAndTheYearFrom1990) {
    const struct {
        uint8_t bytes[8];  // 10..17
        unsigned product;
        uint32_t serial;
        int year;
    } cases[] = {
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 0, 0, 1990},
        {{0xD6, 0x61, 0x01, 0x01, 0x01, 0x01, 0x30, 0x0C}, 25046, 16843009, 2002},
        {{0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0x00, 0x05}, 0x1234, 0x12345678, 1995},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, 65535, 4294967295u, 2245},
        {{0x01, 0x80, 0x00, 0x00, 0x00, 0x80, 0x00, 0x7F}, 0x8001, 0x80000000u, 2117},
    };
    for (const auto& c : cases) {
        auto b = block_of(0);
        std::memcpy(&b[10], c.bytes, 8);
        EXPECT_EQ(edid_product_code(b.get()), c.product);
        EXPECT_EQ(edid_serial_number(b.get()), c.serial);
        EXPECT_EQ(edid_year(b.get()), c.year);
    }
}

TEST(Edid, GammaHundredthsOfEveryCode) {
    auto b = block_of(0);
    for (int code = 0; code < 256; code++) {
        b[23] = (uint8_t)code;
        EXPECT_EQ(edid_gamma_hundredths(b.get()), code + 100);
    }
}

TEST(Edid, EstablishedTimingTableInPageOrder) {
    ASSERT_EQ(sizeof ESTABLISHED / sizeof ESTABLISHED[0], (size_t)ESTABLISHED_TIMINGS);
    for (int i = 0; i < ESTABLISHED_TIMINGS; i++) {
        SCOPED_TRACE(ESTABLISHED[i].text);
        EXPECT_EQ(established_timing_table[i].group, ESTABLISHED[i].group);
        EXPECT_EQ(established_timing_table[i].bit, (ESTABLISHED[i].byte - 35) * 8 + ESTABLISHED[i].bit);
        EXPECT_STREQ(established_timing_table[i].text, ESTABLISHED[i].text);
    }
}

TEST(Edid, EstablishedSetIsBytes35To37) {
    for (int bit = 0; bit < 24; bit++) {
        auto b = block_of(0);
        b[35 + bit / 8] = (uint8_t)(1 << (bit % 8));
        EXPECT_EQ(established_timings(b.get()), 1u << bit) << bit;
        // The bytes around them are not part of it.
        auto around = block_of(0xFF);
        around[35] = around[36] = around[37] = 0;
        around[35 + bit / 8] = (uint8_t)(1 << (bit % 8));
        EXPECT_EQ(established_timings(around.get()), 1u << bit) << bit;
    }
}

// Every pair of bytes in every entry against the rule: width (a + 31) x 8,
// height by the aspect code, refresh (b AND 3Fh) + 60; 00h 00h and 01h 01h
// are unused.  Aspect code 00 is 1:1 up to EDID 1.2 and 16:10 from 1.3 on,
// by the version and revision bytes of the same block.
TEST(Edid, StandardTimingOfEveryEntryValue) {
    const struct {
        uint8_t version, revision;
        int code_00[2];  // width : height of aspect code 00
    } versions[] = {
        {1, 0, {1, 1}},  {1, 1, {1, 1}},    {1, 2, {1, 1}},    {1, 3, {16, 10}}, {1, 4, {16, 10}},
        {1, 255, {16, 10}}, {0, 0, {1, 1}}, {0, 255, {1, 1}}, {2, 0, {16, 10}}, {255, 255, {16, 10}},
    };
    for (const auto& v : versions) {
        SCOPED_TRACE(::testing::Message() << "version " << (int)v.version << "." << (int)v.revision);
        const int aspect[4][2] = {{v.code_00[0], v.code_00[1]}, {4, 3}, {5, 4}, {16, 9}};  // width : height
        auto b = block_of(0x5A);
        b[EDID_VERSION] = v.version;
        b[EDID_REVISION] = v.revision;
        for (int16_t n = 1; n <= 8; n++) {
            for (uint32_t x = 0; x < 0x10000; x++) {
                uint8_t a = (uint8_t)(x >> 8), c = (uint8_t)x;
                b[38 + 2 * (n - 1)] = a;
                b[39 + 2 * (n - 1)] = c;
                int16_t w = -7, h = -7, hz = -7;
                bool got = decode_standard_timing(b.get(), n, &w, &h, &hz);
                if ((a == 0 && c == 0) || (a == 1 && c == 1)) {
                    ASSERT_FALSE(got) << "entry " << n << " " << std::hex << x;
                    continue;
                }
                ASSERT_TRUE(got) << "entry " << n << " " << std::hex << x;
                int want_w = 8 * a + 248;
                const int* r = aspect[c / 64];
                ASSERT_EQ(w, want_w);
                ASSERT_EQ(h, want_w * r[1] / r[0]) << "entry " << n << " " << std::hex << x;
                ASSERT_EQ(hz, c % 64 + 60);
            }
            b[38 + 2 * (n - 1)] = 0x5A;
            b[39 + 2 * (n - 1)] = 0x5A;
        }
    }
}

TEST(Edid, StandardTimingEntriesAndNumbers) {
    const struct {
        uint8_t version, revision;
        uint8_t a, c;
        bool present;
        int w, h, hz;
    } cases[] = {
        {1, 0, 0x61, 0x40, true, 1024, 768, 60},
        {1, 0, 0x00, 0x00, false, 0, 0, 0},
        // The unused slot 01h 01h, in every version.
        {1, 0, 0x01, 0x01, false, 0, 0, 0},
        {1, 3, 0x01, 0x01, false, 0, 0, 0},
        {0, 0, 0x01, 0x01, false, 0, 0, 0},
        {2, 0, 0x01, 0x01, false, 0, 0, 0},
        // Its neighbours are timings.
        {1, 3, 0x01, 0x02, true, 256, 160, 62},
        {1, 3, 0x01, 0x41, true, 256, 192, 61},
        {1, 3, 0x00, 0x01, true, 248, 155, 61},
        {1, 3, 0x02, 0x02, true, 264, 165, 62},
        {1, 0, 0x00, 0x40, true, 248, 186, 60},
        // Aspect code 00: 1:1 up to 1.2, 16:10 from 1.3 on.
        {1, 0, 0x01, 0x00, true, 256, 256, 60},
        {1, 3, 0x01, 0x00, true, 256, 160, 60},
        {1, 0, 0x95, 0x00, true, 1440, 1440, 60},
        {1, 1, 0x95, 0x00, true, 1440, 1440, 60},
        {1, 2, 0x95, 0x00, true, 1440, 1440, 60},
        {1, 3, 0x95, 0x00, true, 1440, 900, 60},
        {1, 4, 0x95, 0x00, true, 1440, 900, 60},
        {1, 3, 0x95, 0x0F, true, 1440, 900, 75},
        {1, 4, 0x81, 0x00, true, 1280, 800, 60},
        {1, 3, 0xB3, 0x00, true, 1680, 1050, 60},
        {1, 3, 0xD1, 0x00, true, 1920, 1200, 60},
        {1, 2, 0xD1, 0x00, true, 1920, 1920, 60},
        // Versions outside 1.x: 0 before 1.3, 2 and on after it.
        {0, 3, 0x95, 0x00, true, 1440, 1440, 60},
        {0, 255, 0x95, 0x00, true, 1440, 1440, 60},
        {2, 0, 0x95, 0x00, true, 1440, 900, 60},
        {255, 0, 0x95, 0x00, true, 1440, 900, 60},
        // The other codes whatever the version.
        {1, 0, 0x81, 0x80, true, 1280, 1024, 60},
        {1, 3, 0x81, 0x80, true, 1280, 1024, 60},
        {1, 0, 0xD1, 0xC0, true, 1920, 1080, 60},
        {1, 0, 0x8B, 0xC0, true, 1360, 765, 60},
        {1, 0, 0xFF, 0xFF, true, 2288, 1287, 123},
        {1, 0, 0xFF, 0x3F, true, 2288, 2288, 123},
        {1, 3, 0xFF, 0x3F, true, 2288, 1430, 123},
    };
    for (const auto& c : cases) {
        for (int16_t n = 1; n <= 8; n++) {
            auto b = block_of(0);
            b[EDID_VERSION] = c.version;
            b[EDID_REVISION] = c.revision;
            // Every other entry holds something else, so that the wrong one
            // read shows.
            for (int16_t k = 0; k < 8; k++) b[38 + 2 * k] = (uint8_t)(0x20 + k), b[39 + 2 * k] = (uint8_t)(0x41 + k);
            b[38 + 2 * (n - 1)] = c.a;
            b[39 + 2 * (n - 1)] = c.c;
            int16_t w = 0, h = 0, hz = 0;
            SCOPED_TRACE(::testing::Message() << "version " << (int)c.version << "." << (int)c.revision << ", entry "
                                              << n << ": " << std::hex << (int)c.a << " " << (int)c.c);
            ASSERT_EQ(decode_standard_timing(b.get(), n, &w, &h, &hz), c.present);
            if (!c.present) continue;
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
            EXPECT_EQ(hz, c.hz);
        }
    }
    // Entry numbers outside 1..8 give nothing, whatever the block holds.
    auto full = block_of(0x61);
    for (int16_t n : {(int16_t)0, (int16_t)9, (int16_t)-1, (int16_t)10, (int16_t)0x7FFF, (int16_t)-0x8000}) {
        int16_t w = 0, h = 0, hz = 0;
        EXPECT_FALSE(decode_standard_timing(full.get(), n, &w, &h, &hz)) << n;
    }
}

}  // namespace
