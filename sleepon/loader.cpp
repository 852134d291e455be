// SLEEPON's loader: adapter check, command line, installing the resident
// handlers on interrupts 09h and 1Ch (then ending resident), and removing
// an installed copy found through those vectors.  None of this stays
// resident.  All output goes through DOS function 09h, so no text here may
// hold a "$".
#include "sleepon/sleepon.h"
#include "sleepon/texts.h"

#include "pc/vga_io.h"
#include "rt/dos.h"
#include "rt/video.h"

// The build sets the identification (SLEEPDBX: DOSBox's zeros); by default
// it is the board signature.
#ifndef Q7_SLEEPON_ADAPTER_ID
#define Q7_SLEEPON_ADAPTER_ID \
    Q7_BOARD_SIGNATURE[0], Q7_BOARD_SIGNATURE[1], Q7_BOARD_SIGNATURE[2], Q7_BOARD_SIGNATURE[3]
#endif

namespace sleepon {

const uint8_t adapter_id[pc::BOARD_SIGNATURE_LEN] = {Q7_SLEEPON_ADAPTER_ID};

namespace {

#define CRLF "\r\n"
#define END "$"

const char MSG_CARD[] = "Invalid display card." CRLF END;
const char MSG_PARAMETER[] = "Invalid parameter. Please type \"SLEEPON /?\" to get help." CRLF END;
const char MSG_LOADED[] = "The TSR program has existed. Don't load again." CRLF END;
const char MSG_REMOVE[] = "Can not remove TSR." CRLF END;

// The help box, drawn in sleepon/make_texts.py.
const char HELP[] = LOADER_HELP_TEXT;
static_assert(sizeof(HELP) - 1 <= pc::XFER_SIZE, "the help text goes through the transfer buffer");

// A "$"-ended text through DOS function 09h, from real-mode memory.
void print(const char* s) {
    pc::Far at;
    if (!pc::near_to_far(s, &at)) {
        uint16_t n = 0;
        while (s[n] != '$') n++;
        at = pc::xfer();
        pc::copy_to_far(at.seg, at.off, s, (uint16_t)(n + 1));
    }
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x09;
    r.ds = at.seg;
    r.dx = at.off;
    pc::intcall(0x21, &r, &r);
}

pc::Far peek_far(uint16_t seg, uint16_t off) {
    pc::Far f;
    f.off = pc::peek16(seg, off);
    f.seg = pc::peek16(seg, (uint16_t)(off + 2));
    return f;
}

bool adapter_present() { return rt::video_rom_has_signature(adapter_id); }

bool is_digit(uint8_t c) { return c >= '0' && c <= '9'; }

// A mouse driver that answers the reset; a vector that is empty or leads
// to a bare IRET has none behind it.
bool mouse_present() {
    pc::Far v = rt::dos_get_vector(0x33);
    if ((v.seg == 0 && v.off == 0) || pc::peek8(v.seg, v.off) == 0xCF) return false;
    pc::Regs r;
    pc::initregs(&r);
    r.ax = 0x0000;
    pc::intcall(0x33, &r, &r);
    return r.ax != 0;
}

}  // namespace

int16_t parse_delay_field(TailScan& s) {
    while (s.left && *s.p == ' ') {
        s.p++;
        s.left--;
    }
    if (!s.left || !is_digit(*s.p)) return -1;
    int16_t v = (int16_t)(*s.p - '0');
    s.p++;
    s.left--;
    if (!s.left || !is_digit(*s.p)) return v;
    v = (int16_t)(v * 10 + (*s.p - '0'));
    s.p++;
    s.left--;
    if (s.left && is_digit(*s.p)) return -1;
    return v;
}

Action scan_command_tail(const uint8_t* tail, uint16_t len, ResidentImage& r) {
    TailScan s = {tail, len};
    while (s.left && (*s.p == ' ' || *s.p == '\r')) {
        s.p++;
        s.left--;
    }
    if (!s.left) return Action::INSTALL;
    if (*s.p == '/') {
        s.p++;
        s.left--;
    }
    uint8_t letter = s.left ? *s.p : '\r';
    if (s.left) {
        s.p++;
        s.left--;
    }
    switch (letter) {
    case '?': return Action::HELP;
    case 'r':
    case 'R': return Action::REMOVE;
    case 'd':
    case 'D': {
        int16_t v = parse_delay_field(s);
        if (v < 0) return Action::INVALID;
        r.delay_standby = (uint16_t)v;
        v = parse_delay_field(s);
        if (v < 0) return Action::INSTALL;
        r.delay_suspend = (uint16_t)v;
        v = parse_delay_field(s);
        if (v >= 0) r.delay_off = (uint16_t)v;
        return Action::INSTALL;
    }
    }
    return Action::INVALID;
}

bool find_signed_handler(uint8_t vec, pc::Far* handler) {
    *handler = rt::dos_get_vector(vec);
    for (uint16_t i = 0; i < SIGNATURE_CHECKED; i++)
        if (pc::peek8(handler->seg, (uint16_t)(handler->off + ENTRY_SIGNATURE + i)) != resident_signature[i])
            return false;
    return true;
}

void install_resident(const pc::ResidentPlace& place) {
    ResidentImage& r = image();
    pc::Far h;
    if (find_signed_handler(0x1C, &h)) {
        print(MSG_LOADED);
        return;
    }
    if (mouse_present()) r.has_mouse = 1;
    pc::call_resident(update_limits);

    pc::ResidentHandler kbd = {offsetof(ResidentImage, keyboard_jump), offsetof(ResidentImage, keyboard_code),
                               offsetof(ResidentImage, old_int09), pc::Chain::CALL_OLD_FIRST, keyboard_hook};
    pc::ResidentHandler tmr = {offsetof(ResidentImage, timer_jump), offsetof(ResidentImage, timer_code),
                               offsetof(ResidentImage, old_int1c), pc::Chain::JUMP_TO_OLD_AFTER, timer_hook};
    pc::Far kbd_entry = pc::attach_resident_handler(kbd);
    pc::Far tmr_entry = pc::attach_resident_handler(tmr);
    if ((kbd_entry.seg == 0 && kbd_entry.off == 0) || (tmr_entry.seg == 0 && tmr_entry.off == 0)) return;

    r.old_int09 = rt::dos_get_vector(0x09);
    rt::dos_set_vector(0x09, kbd_entry);
    r.old_int1c = rt::dos_get_vector(0x1C);
    rt::dos_set_vector(0x1C, tmr_entry);

    print(HELP);

    pc::Regs q;
    pc::initregs(&q);
    q.ax = 0x3100;
    q.dx = place.keep_paras;
    pc::intcall(0x21, &q, &q);
}

void remove_resident() {
    pc::Far timer, kbd;
    if (!find_signed_handler(0x1C, &timer) || !find_signed_handler(0x09, &kbd)) {
        print(MSG_REMOVE);
        return;
    }
    // The resident copy's fields, at their places in its image.
    uint16_t seg = kbd.seg;
    uint16_t base = (uint16_t)(kbd.off - offsetof(ResidentImage, keyboard_jump));
    rt::dos_set_vector(0x1C, peek_far(seg, (uint16_t)(base + offsetof(ResidentImage, old_int1c))));
    rt::dos_set_vector(0x09, peek_far(seg, (uint16_t)(base + offsetof(ResidentImage, old_int09))));
    uint16_t psp = pc::peek16(seg, (uint16_t)(base + offsetof(ResidentImage, resident_psp)));
    uint16_t env = pc::peek16(psp, 0x2C);
    rt::dos_free(psp);
    rt::dos_free(env);
}

int sleepon_main(int, char**) {
    if (!adapter_present()) {
        print(MSG_CARD);
        return 0;
    }
    pc::ResidentPlace place;
    pc::resident_image(&resident_template, sizeof(ResidentImage), &place);
    ResidentImage& r = image();
    uint16_t psp = rt::dos_psp();
    r.resident_psp = psp;

    // The tail from its second byte (the first is the blank after the
    // program name) for as many bytes as its length, the CR included.
    uint8_t tail[128];
    uint8_t len = pc::peek8(psp, 0x80);
    if (len > 126) len = 126;
    pc::copy_from_far(tail, psp, 0x82, len);

    switch (scan_command_tail(tail, len, r)) {
    case Action::INSTALL: install_resident(place); break;
    case Action::REMOVE: remove_resident(); break;
    case Action::HELP: print(HELP); break;
    case Action::INVALID: print(MSG_PARAMETER); break;
    }
    return 0;
}

}  // namespace sleepon
