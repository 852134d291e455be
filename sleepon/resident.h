// SLEEPON's resident image: the two handler entries with their signature,
// the power-state fields, the options panel's fields and records, and the
// screen cells saved under the panel.  One packed record, so the resident
// copy and a later run that removes it agree on every offset.
//
// Defined in resident.cpp.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "pc/pc.h"

namespace sleepon {

enum : uint16_t {
    SIGNATURE_LEN = 9,
    SIGNATURE_CHECKED = 7,  // bytes compared by the presence test
    ENTRY_SIGNATURE = 3,    // offset of the signature in a handler entry
};

// Display power states, as kept in power_state, and the VBE DPMS codes
// (BH of 4F10h/01h) that set them.
enum : uint16_t { STATE_ON = 0, STATE_STANDBY = 1, STATE_SUSPEND = 2, STATE_OFF = 3 };
enum : uint8_t { DPMS_ON = 0x00, DPMS_STANDBY = 0x01, DPMS_SUSPEND = 0x02, DPMS_OFF = 0x04 };

// Commands of the options panel (panel_command).
enum : uint8_t {
    PANEL_OPEN = 1,
    PANEL_UP = 2,
    PANEL_DOWN = 3,
    PANEL_PLUS = 4,
    PANEL_MINUS = 5,
    PANEL_CLOSE = 6,
};

enum : uint16_t {
    TICKS_PER_MINUTE = 1092,   // 18.2 ticks a second
    WIN_CHECK_TICKS = 364,     // a third of a minute
};

// The panel: 15 rows of 44 cells saved from row 5, column 18 on; the
// selectable lines are rows 10..12 with their minutes in columns 53 and 54.
enum : uint8_t {
    PANEL_TOP = 5,
    PANEL_LEFT = 18,
    PANEL_ROWS = 15,
    PANEL_COLS = 44,
    FIRST_LINE = 10,
    LAST_LINE = 12,
    MINUTES_COL = 53,
    PARK_ROW = 25,
    COLOURS = 7,
    ATTR_UNSELECTED = 5,
    ATTR_SELECTED = 6,
};
enum : uint16_t { SAVED_CELLS = PANEL_ROWS * PANEL_COLS };

// Text records: row, column, colour index, then text; FFh goes on at the
// next row in the starting column, 00h ends.
enum : uint8_t { RECORD_NEXT_ROW = 0xFF, RECORD_END = 0x00 };
enum : uint16_t {
    FRAME_RECORD_SIZE = 3 + 13 * 42 + 12 + 1,
    TITLE_RECORD_SIZE = 3 + 19 + 1,
    MINUTES_RECORD_SIZE = 3 + 3 * 2 + 2 + 1,
    HELP_RECORD_SIZE = 3 + 3 * 39 + 2 + 1,
};

// Every member is 8 or 16 bits wide and the 16-bit ones lie at even
// offsets, so the record has the same layout on both targets and no
// padding inside (checked below).
struct ResidentImage {
    // keyboard_hook: JMP short over the signature and panel_command, a
    // filler, the signature, the field, then the code slot.
    uint8_t keyboard_jump[3];
    uint8_t keyboard_signature[SIGNATURE_LEN];
    uint8_t panel_command;
    uint8_t keyboard_code[3];
    // timer_hook: the same with resident_psp behind the signature.
    uint8_t timer_jump[3];
    uint8_t timer_signature[SIGNATURE_LEN];
    uint16_t resident_psp;
    uint8_t timer_code[3];
    uint8_t panel_open;

    pc::Far old_int09;
    pc::Far old_int1c;
    uint16_t idle_minutes;
    uint16_t idle_ticks;
    uint16_t delay_suspend;  // yy
    uint16_t delay_off;      // zz
    uint16_t delay_standby;  // xx
    uint16_t limit_suspend;  // xx + yy
    uint16_t limit_off;      // xx + yy + zz
    uint16_t has_mouse;
    uint16_t last_mouse_x;
    uint16_t last_mouse_y;
    uint16_t power_state;
    uint16_t win_check_ticks;

    // The options panel.
    uint16_t saved_cursor;              // row in the high byte, column in the low byte
    uint16_t screen_save[SAVED_CELLS];  // character low, attribute high
    uint8_t selected_row;
    uint8_t colour_table[COLOURS];
    uint8_t panel_attrs[COLOURS];
    uint8_t frame_record[FRAME_RECORD_SIZE];
    uint8_t title_record[TITLE_RECORD_SIZE];
    uint8_t minutes_record[MINUTES_RECORD_SIZE];
    uint8_t help_record[HELP_RECORD_SIZE];
};

static_assert(offsetof(ResidentImage, panel_command) == ENTRY_SIGNATURE + SIGNATURE_LEN &&
                  offsetof(ResidentImage, resident_psp) ==
                      offsetof(ResidentImage, timer_jump) + ENTRY_SIGNATURE + SIGNATURE_LEN,
              "the fields directly behind the signatures");
enum : uint16_t {
    IMAGE_BYTES = 33 + 1 + 2 * 4 + 13 * 2 + SAVED_CELLS * 2 + 1 + 2 * COLOURS + FRAME_RECORD_SIZE +
                  TITLE_RECORD_SIZE + MINUTES_RECORD_SIZE + HELP_RECORD_SIZE,
};
// Only the end is rounded up to the record's 2-byte alignment.
static_assert(sizeof(ResidentImage) == ((IMAGE_BYTES + 1) & ~1u),
              "the resident image has no padding inside");

// The image as linked: every field at its initial value.  On DOS it is the
// resident copy itself; resident code and the loader reach the current copy
// through image().
extern ResidentImage resident_template;
__attribute__((always_inline)) inline ResidentImage& image() { return pc::resident_copy(resident_template); }

// The 9-byte signature of both handler entries (a build setting).
extern const uint8_t resident_signature[SIGNATURE_LEN];

// Handlers and the routines they run (resident), on the current copy.
PC_RESIDENT_BODY void keyboard_hook();
PC_RESIDENT_BODY void timer_hook();
PC_RESIDENT void set_display_power(uint8_t state);
PC_RESIDENT void update_limits();
PC_RESIDENT void run_panel_command();

}  // namespace sleepon
