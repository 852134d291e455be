// The DDC page as data: everything the DDC screen draws in the work area,
// as a list of placements made by one function from the 128-byte EDID block
// (or, when no block could be read, the old-monitor notice), so that the
// screen draws it with one loop and every position, colour and text can be
// checked without a screen:
//
//     for (int16_t i = 0; i < page.count; i++) {
//         const Placement& p = page.item[i];
//         gfx::set_colour(p.colour);
//         if (p.kind == PLACE_LINE) gfx::line_to(p.x, p.y);
//         else gfx::move_to(p.x, p.y);
//         if (p.kind == PLACE_TEXT) ...draw p.text in the current font...
//     }
//
// Texts are drawn in the font that is current (the status panel's,
// "t'tms rmn'h15w8b"); the page selects none.  Lines are one pixel wide,
// from the current position to the placement's point.
//
// Defined in ddc_page.cpp.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace hztune {

// What a placement does at (x, y) in its colour: font text there, a move of
// the current position there, or a line from the current position to there.
enum : int16_t { PLACE_TEXT = 0, PLACE_MOVE = 1, PLACE_LINE = 2 };

enum {
    PAGE_TEXT_SIZE = 40,  // the longest text, the title, is 38 characters
    // The most any block gives: the title, seven rows of label and value,
    // the DPMS label and its three items, the timing label, 17 established
    // and 8 standard timings.  The old-monitor notice needs 18.
    DDC_PAGE_ITEMS = 1 + 7 * 2 + 1 + 3 + 1 + 17 + 8,
};

struct Placement {
    int16_t kind;
    int16_t x, y;
    int16_t colour;
    char text[PAGE_TEXT_SIZE];  // PLACE_TEXT only; "" for the others
};

struct DdcPage {
    int16_t count;
    Placement item[DDC_PAGE_ITEMS];
};

// The DDC screen's page.
extern DdcPage ddc_page;

// The information page of an EDID block (bytes 0..127 are read, none is
// range-checked; the header and checksum are read_edid's business).
void build_ddc_page(DdcPage* page, const uint8_t* block);
// The framed notice shown when no valid block could be read.
void build_old_monitor_notice(DdcPage* page);

// Placement i as one line of text, without a line end, into buf (size
// bytes, always terminated when size > 0):
//     "x y colour text"      a text, e.g. "150 85 1 Display Data ..."
//     "x y colour (move to)" a move of the current position
//     "x y colour (line to)" a line from the current position
// Numbers in decimal, one blank between fields.  Returns the length of the
// full line (as rt::snprintf does), or -1 when i is not below page->count.
int16_t format_page_line(const DdcPage* page, int16_t i, char* buf, size_t size);

}  // namespace hztune
