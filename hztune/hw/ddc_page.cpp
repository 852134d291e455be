#include "hztune/hw/ddc_page.h"

#include <stdarg.h>

#include "hztune/hw/edid.h"
#include "hztune/hw/palette.h"
#include "rt/printf.h"

namespace hztune {

DdcPage ddc_page;

namespace {

// Layout of the information page, in pixels and palette colours.
enum : int16_t {
    TITLE_X = 150,
    TITLE_Y = 85,
    FIRST_ROW_Y = 101,
    ROW_STEP = 16,
    LABEL_X = 10,
    VALUE_X = 150,
    ITEM_STEP = 150,
    ROW_END_X = 500,  // an item that would start here or further right goes to the next row
    LABEL_COLOUR = BLUE,
    VALUE_COLOUR = RED,
};

const char TITLE[] = "Display Data Channel (DDC) Information";

Placement* add(DdcPage* page, int16_t kind, int16_t x, int16_t y, int16_t colour) {
    // The capacity is the most that any block gives; this keeps a
    // placement from ever landing outside the record all the same.
    if (page->count < 0 || page->count >= DDC_PAGE_ITEMS) return 0;
    Placement* p = &page->item[page->count++];
    p->kind = kind;
    p->x = x;
    p->y = y;
    p->colour = colour;
    p->text[0] = 0;
    return p;
}

void text(DdcPage* page, int16_t x, int16_t y, int16_t colour, const char* fmt, ...) {
    Placement* p = add(page, PLACE_TEXT, x, y, colour);
    if (!p) return;
    va_list ap;
    va_start(ap, fmt);
    rt::vsnprintf(p->text, sizeof p->text, fmt, ap);
    va_end(ap);
}

void line(DdcPage* page, int16_t kind, int16_t x, int16_t y, int16_t colour) { add(page, kind, x, y, colour); }

// The running position of the timing list: each item goes where the list
// stands, the next one 150 further right, and an item that would start at
// x = 500 or beyond starts the next row at x = 150.
struct ListPos {
    int16_t x, y;
};

void place(DdcPage* page, ListPos* at, const char* s) {
    text(page, at->x, at->y, VALUE_COLOUR, "%s", s);
    at->x = (int16_t)(at->x + ITEM_STEP);
    if (at->x >= ROW_END_X) {
        at->x = VALUE_X;
        at->y = (int16_t)(at->y + ROW_STEP);
    }
}

// The established timings group by group, each group ending its row, then
// the standard timings from where the list stands.
void timing_list(DdcPage* page, const uint8_t* block, int16_t y) {
    ListPos at = {VALUE_X, y};
    uint32_t set = established_timings(block);
    if (set != 0) {
        for (int16_t g = 1; g <= ESTABLISHED_GROUPS; g++) {
            for (int16_t i = 0; i < ESTABLISHED_TIMINGS; i++) {
                const EstablishedTiming& t = established_timing_table[i];
                if (t.group == g && (set >> t.bit & 1)) place(page, &at, t.text);
            }
            if (at.x != VALUE_X) {
                at.x = VALUE_X;
                at.y = (int16_t)(at.y + ROW_STEP);
            }
        }
    }
    for (int16_t n = 1; n <= STANDARD_TIMINGS; n++) {
        int16_t w, h, r;
        if (!decode_standard_timing(block, n, &w, &h, &r)) continue;
        char s[PAGE_TEXT_SIZE];
        rt::snprintf(s, sizeof s, "%dx%d@%dHz", w, h, r);
        place(page, &at, s);
    }
}

}  // namespace

void build_ddc_page(DdcPage* page, const uint8_t* block) {
    page->count = 0;
    text(page, TITLE_X, TITLE_Y, LABEL_COLOUR, "%s", TITLE);
    int16_t y = FIRST_ROW_Y;

    char letters[4];
    decode_manufacturer(block, letters);
    const char* name = manufacturer_name(letters);
    text(page, LABEL_X, y, LABEL_COLOUR, name ? "Manufacture Name:" : "EISA ID:");
    text(page, VALUE_X, y, VALUE_COLOUR, "%s", name ? name : letters);
    y = (int16_t)(y + ROW_STEP);

    text(page, LABEL_X, y, LABEL_COLOUR, "Product Code:");
    text(page, VALUE_X, y, VALUE_COLOUR, "%u", (uint32_t)edid_product_code(block));
    y = (int16_t)(y + ROW_STEP);

    text(page, LABEL_X, y, LABEL_COLOUR, "Serial Number:");
    text(page, VALUE_X, y, VALUE_COLOUR, "%lu", edid_serial_number(block));
    y = (int16_t)(y + ROW_STEP);

    text(page, LABEL_X, y, LABEL_COLOUR, "Manufacture Date:");
    text(page, VALUE_X, y, VALUE_COLOUR, "%d week,%d.", (int32_t)block[EDID_WEEK], (int32_t)edid_year(block));
    y = (int16_t)(y + ROW_STEP);

    text(page, LABEL_X, y, LABEL_COLOUR, "EDID Version:");
    text(page, VALUE_X, y, VALUE_COLOUR, "%d.%d", (int32_t)block[EDID_VERSION], (int32_t)block[EDID_REVISION]);
    y = (int16_t)(y + ROW_STEP);

    text(page, LABEL_X, y, LABEL_COLOUR, "Max. Image Size:");
    text(page, VALUE_X, y, VALUE_COLOUR, "%dcm x %dcm", (int32_t)block[EDID_IMAGE_WIDTH],
         (int32_t)block[EDID_IMAGE_HEIGHT]);
    y = (int16_t)(y + ROW_STEP);

    // (code + 100) / 100 with two decimals: the hundredths are exact, so
    // the text is the one "%4.2f" gives for the floating-point value.
    int16_t g = edid_gamma_hundredths(block);
    text(page, LABEL_X, y, LABEL_COLOUR, "Gamma:");
    text(page, VALUE_X, y, VALUE_COLOUR, "%d.%02d", (int32_t)(g / 100), (int32_t)(g % 100));
    y = (int16_t)(y + ROW_STEP);

    uint8_t features = block[EDID_FEATURES];
    text(page, LABEL_X, y, LABEL_COLOUR, "DPMS Support:");
    if ((features & (FEATURE_STANDBY | FEATURE_SUSPEND | FEATURE_ACTIVE_OFF)) == 0) {
        text(page, VALUE_X, y, VALUE_COLOUR, "None");
    } else {
        int16_t x = VALUE_X;
        if (features & FEATURE_STANDBY) text(page, x, y, VALUE_COLOUR, "Stand-by"), x = (int16_t)(x + ITEM_STEP);
        if (features & FEATURE_SUSPEND) text(page, x, y, VALUE_COLOUR, "Suspend"), x = (int16_t)(x + ITEM_STEP);
        if (features & FEATURE_ACTIVE_OFF) text(page, x, y, VALUE_COLOUR, "Power-off");
    }
    y = (int16_t)(y + ROW_STEP);

    text(page, LABEL_X, y, LABEL_COLOUR, "Timing Support:");
    timing_list(page, block, y);
}

void build_old_monitor_notice(DdcPage* page) {
    page->count = 0;
    // An etched frame, the bevel's shadow above and left, its light below
    // and right, with a title bar under its top edge.
    enum : int16_t { S = BEVEL_SHADOW, L = BEVEL_LIGHT };
    static const struct {
        int16_t kind, x, y, colour;
    } frame[] = {
        {PLACE_MOVE, 150, 335, S}, {PLACE_LINE, 150, 130, S}, {PLACE_LINE, 497, 130, S},
        {PLACE_MOVE, 149, 336, S}, {PLACE_LINE, 149, 129, S}, {PLACE_LINE, 498, 129, S},
        {PLACE_MOVE, 150, 160, S}, {PLACE_LINE, 497, 160, S},
        {PLACE_MOVE, 497, 130, L}, {PLACE_LINE, 497, 335, L}, {PLACE_LINE, 150, 335, L},
        {PLACE_MOVE, 498, 129, L}, {PLACE_LINE, 498, 336, L}, {PLACE_LINE, 149, 336, L},
        {PLACE_MOVE, 150, 159, L}, {PLACE_LINE, 497, 159, L},
    };
    for (const auto& f : frame) line(page, f.kind, f.x, f.y, f.colour);
    text(page, 185, 140, RED, "%s", TITLE);
    text(page, 185, 200, MAGENTA, "THIS  IS  AN  OLD  TYPE  MONITOR.");
}

int16_t format_page_line(const DdcPage* page, int16_t i, char* buf, size_t size) {
    if (i < 0 || i >= page->count || i >= DDC_PAGE_ITEMS) {
        if (size) buf[0] = 0;
        return -1;
    }
    const Placement& p = page->item[i];
    const char* what = p.kind == PLACE_TEXT ? p.text : p.kind == PLACE_MOVE ? "(move to)" : "(line to)";
    return (int16_t)rt::snprintf(buf, size, "%d %d %d %s", (int32_t)p.x, (int32_t)p.y, (int32_t)p.colour, what);
}

}  // namespace hztune
