// The EDID decoders and the DDC page builder on any block: the input's
// first 128 bytes (a shorter input padded with zeros) in a buffer of exactly
// 128 bytes, the page in a record of exactly its size, so that a read past
// the block or a write past the page is a sanitizer report.  Checks:
//   - the page has the title and the nine rows, each label at x = 10 in
//     colour 1 on its row, the values from x = 150 in colour 4, every text
//     ended inside its buffer;
//   - as many values as the block says: one for each of the first seven
//     rows, the DPMS items (or "None"), every established timing bit the
//     page names and every standard timing that is not 00h 00h or 01h 01h;
//   - the timing list starts at x = 150 of its row and runs left to right,
//     three a row at 150, 300 and 450, one row down at a time; each standard
//     timing reads "WxH@RHz" with the numbers decode_standard_timing gives,
//     and those are the rule's (aspect code 00 by the block's version);
//   - the text line of every placement fits a line of the dump;
//   - the old-monitor notice built into the same record replaces the page.

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "hztune/hw/ddc_page.h"
#include "hztune/hw/edid.h"

namespace q7fuzz {

namespace {

int bits(uint32_t v) {
    int n = 0;
    for (; v; v &= v - 1) n++;
    return n;
}

const char* const LABELS[9] = {nullptr,           "Product Code:", "Serial Number:", "Manufacture Date:", "EDID Version:",
                               "Max. Image Size:", "Gamma:",        "DPMS Support:",  "Timing Support:"};

}  // namespace

void edid_page_run(const uint8_t* data, size_t size) {
    using namespace hztune;
    std::unique_ptr<uint8_t[]> block(new uint8_t[EDID_BLOCK_SIZE]);
    std::memset(block.get(), 0, EDID_BLOCK_SIZE);
    std::memcpy(block.get(), data, size < (size_t)EDID_BLOCK_SIZE ? size : (size_t)EDID_BLOCK_SIZE);
    const uint8_t* b = block.get();

    std::unique_ptr<DdcPage> page(new DdcPage);
    std::memset(page.get(), 0xA5, sizeof *page);
    build_ddc_page(page.get(), b);
    const DdcPage& p = *page;

    uint32_t named = 0;
    for (const EstablishedTiming& t : established_timing_table) named |= 1u << t.bit;
    int dpms = bits(b[EDID_FEATURES] & (FEATURE_STANDBY | FEATURE_SUSPEND | FEATURE_ACTIVE_OFF));
    int standard = 0;
    for (int n = 0; n < STANDARD_TIMINGS; n++) {
        uint8_t a = b[EDID_STANDARD + 2 * n], c = b[EDID_STANDARD + 2 * n + 1];
        standard += !(a == c && a <= 1);  // 00h 00h and 01h 01h are unused slots
    }
    int timings = bits(established_timings(b) & named) + standard;
    int want = 1 + 7 * 2 + 1 + (dpms ? dpms : 1) + 1 + timings;
    if (p.count != want) finding("%d placements, the block asks for %d", p.count, want);
    if (p.count < 1 || p.count > DDC_PAGE_ITEMS) return;

    for (int i = 0; i < p.count; i++) {
        if (!std::memchr(p.item[i].text, 0, sizeof p.item[i].text)) finding("text %d has no end", i);
        if (p.item[i].kind != PLACE_TEXT) finding("placement %d is not a text", i);
        char line[PAGE_TEXT_SIZE + 32];
        int16_t n = format_page_line(&p, (int16_t)i, line, sizeof line);
        if (n <= 0 || (size_t)n >= sizeof line) finding("text line %d is %d long", i, n);
    }
    if (std::strcmp(p.item[0].text, "Display Data Channel (DDC) Information") || p.item[0].x != 150 ||
        p.item[0].y != 85 || p.item[0].colour != 1)
        finding("no title");

    int row = -1;
    int16_t last_x = 0, last_y = 0;
    int values_in_row = 0;
    int standard_seen = 0;
    for (int i = 1; i < p.count; i++) {
        const Placement& q = p.item[i];
        if (q.x == 10) {
            if (row >= 0 && row < 7 && values_in_row != 1) finding("row %d holds %d values", row, values_in_row);
            row++;
            values_in_row = 0;
            if (row > 8) finding("a tenth row");
            if (q.y != 101 + 16 * row || q.colour != 1) finding("label %d at y %d colour %d", row, q.y, q.colour);
            if (row > 0 && row <= 8 && std::strcmp(q.text, LABELS[row])) finding("label %d is \"%s\"", row, q.text);
            if (row == 0 && std::strcmp(q.text, "EISA ID:") && std::strcmp(q.text, "Manufacture Name:"))
                finding("maker label \"%s\"", q.text);
            last_x = 0;
            last_y = q.y;
            continue;
        }
        values_in_row++;
        if (row < 0) finding("a value before the first label");
        if (q.colour != 4) finding("value %d in colour %d", i, q.colour);
        if (q.x != 150 && q.x != 300 && q.x != 450) finding("value %d at x %d", i, q.x);
        if (row < 8) {
            if (q.y != last_y || q.x != (last_x ? last_x + 150 : 150))
                finding("value %d of row %d at (%d, %d)", i, row, q.x, q.y);
        } else {
            // The timing list from (150, the row's y): each next item 150
            // further right, or at 150 one row lower.
            bool first = last_x == 0 && q.x == 150 && q.y == last_y;
            bool right = last_x != 0 && last_x < 450 && q.x == last_x + 150 && q.y == last_y;
            bool down = last_x != 0 && q.x == 150 && q.y == last_y + 16;
            if (!first && !right && !down) finding("timing %d at (%d, %d) after (%d, %d)", i, q.x, q.y, last_x, last_y);
        }
        last_x = q.x;
        last_y = q.y;
    }
    if (row != 8) finding("%d rows", row + 1);

    // The standard timings are the list's last items, in entry order.
    int first_standard = p.count - standard;
    for (int16_t n = 1; n <= STANDARD_TIMINGS; n++) {
        int16_t w = 0, h = 0, r = 0;
        if (!decode_standard_timing(b, n, &w, &h, &r)) continue;
        char text[PAGE_TEXT_SIZE];
        std::snprintf(text, sizeof text, "%dx%d@%dHz", w, h, r);
        int at = first_standard + standard_seen++;
        if (at < 0 || at >= p.count || std::strcmp(p.item[at].text, text))
            finding("standard timing %d should read %s", n, text);
        // The numbers by the rule: aspect code 00 is 1:1 before EDID 1.3
        // and 16:10 from 1.3 on.
        uint8_t a = b[EDID_STANDARD + 2 * (n - 1)], c = b[EDID_STANDARD + 2 * (n - 1) + 1];
        bool before_1_3 = b[EDID_VERSION] < 1 || (b[EDID_VERSION] == 1 && b[EDID_REVISION] < 3);
        const int ratio[4][2] = {{before_1_3 ? 1 : 16, before_1_3 ? 1 : 10}, {4, 3}, {5, 4}, {16, 9}};
        int want_w = (a + 31) * 8;
        if (w != want_w || h != want_w * ratio[c >> 6][1] / ratio[c >> 6][0] || r != (c & 63) + 60)
            finding("standard timing %d (%02X %02X) of version %d.%d decodes as %s", n, a, c, b[EDID_VERSION],
                    b[EDID_REVISION], text);
    }
    if (standard_seen != standard) finding("%d standard timings decode, %d slots are used", standard_seen, standard);
    for (int16_t n : {(int16_t)-1, (int16_t)0, (int16_t)9, (int16_t)0x7FFF}) {
        int16_t w = 0, h = 0, r = 0;
        if (decode_standard_timing(b, n, &w, &h, &r)) finding("standard timing %d exists", n);
    }

    build_old_monitor_notice(page.get());
    if (p.count != 18) finding("the notice has %d placements", p.count);
}

void edid_page_seeds(std::vector<std::string>& out) {
    const std::string header("\x00\xFF\xFF\xFF\xFF\xFF\xFF\x00", 8);
    // Maker, product, serial, week, year, version, revision, (input), size,
    // gamma, features; then the timings.
    std::string plain = header + std::string("\x38\xA3\xD6\x61\x01\x01\x01\x01\x30\x0C\x01\x03\x0C\x21\x18\x78\xEA", 17);
    plain += std::string(10, '\x55');  // colour characteristics
    std::string established("\xFF\xFE\x00", 3);
    std::string standard("\x31\x59\x45\x59\x61\x59\x71\x4F\x81\x40\x81\x80\x01\x01\x01\x01", 16);
    out.push_back(plain + established + standard + std::string(128 - 54, '\0'));
    out.push_back(plain + std::string("\xFF\xFF\xFF", 3) + std::string(16, '\xFF'));
    out.push_back(plain + std::string(3, '\0') + std::string("\x61\x40\x00\x00\x01\x01", 6));
    out.push_back(plain + std::string("\x00\x00\x80", 3) + std::string("\x00\x40", 2));
    // Aspect code 00 in a 1.3 block (the plain one) and in a 1.2 one.
    std::string code_00("\x95\x00\x81\x00\xB3\x00\x01\x01", 8);
    out.push_back(plain + std::string(3, '\0') + code_00);
    std::string v12 = plain;
    v12[19] = 2;
    out.push_back(v12 + std::string(3, '\0') + code_00);
    out.push_back(std::string(128, '\xFF'));
    out.push_back(std::string(128, '\0'));
    out.push_back(header);
    out.push_back("");
    std::string spread;
    for (int i = 0; i < 160; i++) spread += (char)(i * 37 + 11);
    out.push_back(spread);
}

}  // namespace q7fuzz
