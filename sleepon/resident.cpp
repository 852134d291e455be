// SLEEPON's resident part: the keyboard and timer handlers that count idle
// minutes and step the display through the DPMS states, and the options
// panel that Alt+P opens.  Everything here runs in interrupt context and,
// on DOS, stays in memory after the loader ends: it touches nothing but the
// image it is given, the BIOS data area and the BIOS, through the
// resident_* calls of pc/pc.h (the rest of pc:: and rt:: are gone by then),
// and holds no constant data outside the image.
#include "sleepon/resident.h"
#include "sleepon/texts.h"

#include "pc/bda.h"
#include "pc/keys.h"
#include "rt/video.h"

#ifndef Q7_SLEEPON_SIGNATURE
#define Q7_SLEEPON_SIGNATURE "Q7SLEEPON"
#endif
static_assert(sizeof(Q7_SLEEPON_SIGNATURE) == sleepon::SIGNATURE_LEN + 1,
              "the resident signature is nine characters");

namespace sleepon {

namespace {

// The panel's text records (frame, title, minutes, key help) are drawn in
// sleepon/make_texts.py; each literal's NUL is the record's end byte.
static_assert(sizeof(PANEL_FRAME_RECORD) == FRAME_RECORD_SIZE, "frame record size");
static_assert(sizeof(PANEL_TITLE_RECORD) == TITLE_RECORD_SIZE, "title record size");
static_assert(sizeof(PANEL_MINUTES_RECORD) == MINUTES_RECORD_SIZE, "minutes record size");
static_assert(sizeof(PANEL_HELP_RECORD) == HELP_RECORD_SIZE, "help record size");

#define SIG(i) (uint8_t)Q7_SLEEPON_SIGNATURE[i]
#define SIGNATURE_BYTES {SIG(0), SIG(1), SIG(2), SIG(3), SIG(4), SIG(5), SIG(6), SIG(7), SIG(8)}

// --- BIOS calls -------------------------------------------------------------

// The BIOS keyboard buffer's last slot, where the words wrap around.
enum : uint16_t { KBD_LAST = pc::BDA_KBD_BUFFER_END - 2 };

PC_RESIDENT void park_cursor() { pc::resident_set_cursor(PARK_ROW << 8); }

// The two minute cells of the selected line in colour `index`.
PC_RESIDENT void paint_selection(uint8_t index) {
    ResidentImage& r = image();
    pc::resident_recolour_cells((uint16_t)(r.selected_row << 8 | MINUTES_COL), 0x0102, r.panel_attrs[index]);
}

// The delay of the selected line: xx, yy or zz.
PC_RESIDENT uint16_t* selected_delay() {
    ResidentImage& r = image();
    if (r.selected_row == FIRST_LINE) return &r.delay_standby;
    if (r.selected_row == FIRST_LINE + 1) return &r.delay_suspend;
    return &r.delay_off;
}

// Counters cleared and the display back on: every key and mouse activity.
PC_RESIDENT void wake() {
    ResidentImage& r = image();
    r.idle_ticks = 0;
    r.idle_minutes = 0;
    uint16_t was = r.power_state;
    r.power_state = STATE_ON;
    if (was != STATE_ON) set_display_power(DPMS_ON);
}

// A power state entered at a minute boundary.  Suspend and Off are each
// reached through On first.
PC_RESIDENT void enter_state(uint16_t state, uint8_t dpms) {
    image().power_state = state;
    if (state != STATE_STANDBY) set_display_power(DPMS_ON);
    set_display_power(dpms);
}

// The panel command of a key while the panel is open; 0 for a key that is
// only swallowed.
PC_RESIDENT uint8_t panel_key(uint16_t key) {
    // Scan code high, character low (no helper calls: nothing outside the
    // resident part may run here).
    uint8_t scan = (uint8_t)(key >> 8);
    uint8_t ch = (uint8_t)key;
    if (scan == pc::key::UP) return PANEL_UP;
    if (scan == pc::key::DOWN) return PANEL_DOWN;
    if (key == pc::KEY_WORD_ESC) {
        image().panel_open = 0;
        return PANEL_CLOSE;
    }
    if (ch == '+' || key == pc::KEY_WORD_EQUALS) return PANEL_PLUS;  // also "=" on the plus key
    if (ch == '-') return PANEL_MINUS;
    return 0;
}

}  // namespace

// The image as linked.  On DOS this object is the resident copy itself,
// right behind the PSP.
PC_RESIDENT_IMAGE ResidentImage resident_template = {
    {0xEB, offsetof(ResidentImage, keyboard_code) - 2, 0x90},
    SIGNATURE_BYTES,
    0,  // panel_command
    {0xCF, 0x90, 0x90},
    {0xEB, offsetof(ResidentImage, timer_code) - offsetof(ResidentImage, timer_jump) - 2, 0x90},
    SIGNATURE_BYTES,
    0,  // resident_psp
    {0xCF, 0x90, 0x90},
    0,  // panel_open
    {0, 0},
    {0, 0},
    0,  // idle_minutes
    0,  // idle_ticks
    0,  // delay_suspend
    0,  // delay_off
    5,  // delay_standby
    5,  // limit_suspend
    5,  // limit_off
    0,  // has_mouse
    0,  // last_mouse_x
    0,  // last_mouse_y
    STATE_ON,
    0,  // win_check_ticks
    0,  // saved_cursor
    {0},
    FIRST_LINE,
    {0x20, 0x21, 0x24, 0x2F, 0x2E, 0x2E, 0x24},
    {0},
    PANEL_FRAME_RECORD,
    PANEL_TITLE_RECORD,
    PANEL_MINUTES_RECORD,
    PANEL_HELP_RECORD,
};

const uint8_t resident_signature[SIGNATURE_LEN] = SIGNATURE_BYTES;

// VBE 4F10h/01h, BH = the state (only the numbers of rt/video.h are used
// here: no code of rt/ is resident).
PC_RESIDENT void set_display_power(uint8_t state) {
    pc::resident_int<rt::VIDEO_INT>(rt::VBE_POWER, (uint16_t)(state << 8 | rt::VBE_POWER_SET), 0, 0);
}

// Two decimal digits, tens first (8-bit division: the quotient and the
// remainder land in the two bytes of one word).
static PC_RESIDENT void put_digits(uint8_t* d, uint8_t v) {
    uint16_t w = (uint16_t)(((v % 10) << 8 | v / 10) + 0x3030);
    __builtin_memcpy(d, &w, 2);
}

PC_RESIDENT void update_limits() {
    ResidentImage& r = image();
    r.limit_suspend = (uint16_t)(r.delay_standby + r.delay_suspend);
    r.limit_off = (uint16_t)(r.limit_suspend + r.delay_off);
    put_digits(r.minutes_record + 3, (uint8_t)r.delay_standby);
    put_digits(r.minutes_record + 6, (uint8_t)r.delay_suspend);
    put_digits(r.minutes_record + 9, (uint8_t)r.delay_off);
}

// Draws one record and returns the byte after its end.
static PC_RESIDENT const uint8_t* draw_record(const uint8_t* record) {
    uint16_t line = (uint16_t)(record[0] << 8 | record[1]);
    uint16_t pos = line;
    uint8_t attr = image().panel_attrs[record[2]];
    pc::resident_set_cursor(pos);
    const uint8_t* p = record + 3;
    for (; *p != RECORD_END; p++) {
        if (*p == RECORD_NEXT_ROW) {
            line += 0x100;
            pos = line;
        } else {
            pc::resident_write_cell(*p, attr);
            pos++;
        }
        pc::resident_set_cursor(pos);
    }
    return p + 1;
}

PC_RESIDENT void run_panel_command() {
    ResidentImage& r = image();
    uint8_t cmd = r.panel_command;
    uint8_t row = r.selected_row;
    if (cmd == PANEL_OPEN) {
        __builtin_memcpy(r.panel_attrs, r.colour_table, COLOURS);
        r.saved_cursor = pc::resident_cursor();
        pc::resident_save_cells(PANEL_TOP << 8 | PANEL_LEFT, PANEL_ROWS << 8 | PANEL_COLS, r.screen_save);
        // The four records lie one after the other.
        for (const uint8_t* p = r.frame_record; p != r.help_record + HELP_RECORD_SIZE;) p = draw_record(p);
        paint_selection(ATTR_SELECTED);
    } else if (cmd == PANEL_CLOSE) {
        pc::resident_restore_cells(PANEL_TOP << 8 | PANEL_LEFT, PANEL_ROWS << 8 | PANEL_COLS, r.screen_save);
        pc::resident_set_cursor(r.saved_cursor);
        return;
    } else if (cmd == PANEL_UP || cmd == PANEL_DOWN) {
        // No wrap-around: at the first or last line nothing happens.
        if (row == (cmd == PANEL_UP ? FIRST_LINE : LAST_LINE)) return;
        paint_selection(ATTR_UNSELECTED);
        r.selected_row = (uint8_t)(cmd == PANEL_UP ? row - 1 : row + 1);
        paint_selection(ATTR_SELECTED);
    } else if (cmd == PANEL_PLUS || cmd == PANEL_MINUS) {
        // Up to 99; down to 1 for xx and to 0 for yy and zz.  A change
        // takes effect at once: limits, digits, the redrawn values and the
        // selection painted again.
        uint16_t* d = selected_delay();
        if (cmd == PANEL_PLUS ? *d < 99 : *d > (row == FIRST_LINE ? 1 : 0)) {
            *d = (uint16_t)(cmd == PANEL_PLUS ? *d + 1 : *d - 1);
            update_limits();
            draw_record(r.minutes_record);
            paint_selection(ATTR_SELECTED);
        }
    } else {
        return;
    }
    park_cursor();
}

// Interrupt 09h, after the previous handler has stored the key.
PC_RESIDENT_BODY void keyboard_hook() {
    ResidentImage& r = image();
    wake();
    uint16_t tail = pc::resident_peek16(pc::BDA_SEG, pc::BDA_KBD_TAIL);
    if (tail == pc::resident_peek16(pc::BDA_SEG, pc::BDA_KBD_HEAD)) return;
    uint16_t p = (uint16_t)(tail - 2);
    if (p < pc::BDA_KBD_BUFFER) p = KBD_LAST;
    uint16_t key = pc::resident_peek16(pc::BDA_SEG, p);
    uint8_t cmd;
    if (key == pc::KEY_WORD_ALT_P) {
        if (r.panel_open == 1) return;
        r.panel_open = 1;
        cmd = PANEL_OPEN;
    } else {
        if (r.panel_open != 1) return;
        cmd = panel_key(key);
    }
    pc::resident_poke16(pc::BDA_SEG, pc::BDA_KBD_TAIL, p);
    if (cmd) {
        r.panel_command = cmd;
        run_panel_command();
    }
}

// Interrupt 1Ch, before the previous handler.
PC_RESIDENT_BODY void timer_hook() {
    ResidentImage& r = image();
    if (r.has_mouse == 1) {
        pc::ResidentRegs m = pc::resident_int<0x33>(0x0003, 0, 0, 0);
        if (m.bx != 0 || m.cx != r.last_mouse_x || m.dx != r.last_mouse_y) {
            r.last_mouse_x = m.cx;
            r.last_mouse_y = m.dx;
            wake();
            return;
        }
    }
    if (++r.win_check_ticks >= WIN_CHECK_TICKS) {
        r.win_check_ticks = 0;
        if (pc::resident_int<0x2F>(0x1600, 0, 0, 0).ax & 0x7F) {  // an enhanced-mode Windows runs
            r.idle_ticks = 0;
            r.idle_minutes = 0;
            return;
        }
    }
    if (++r.idle_ticks < TICKS_PER_MINUTE) return;
    r.idle_ticks = 0;
    uint16_t m = ++r.idle_minutes;
    if (m == r.delay_standby) enter_state(STATE_STANDBY, DPMS_STANDBY);
    if (m == r.limit_suspend) enter_state(STATE_SUSPEND, DPMS_SUSPEND);
    if (m == r.limit_off) enter_state(STATE_OFF, DPMS_OFF);
}

}  // namespace sleepon
