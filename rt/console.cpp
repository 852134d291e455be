#include "rt/console.h"

#include "pc/pc.h"
#include "rt/dos.h"

namespace rt {

namespace {

// The key console_key_ready() took from DOS and console_read_key() has not
// given yet, or -1.
int16_t kept_key = -1;

// What ignore_break() found and changed.
struct BreakState {
    bool ignored;
    pc::Far old_vector;  // int 23h before
    uint8_t old_check;   // BREAK before: 1 on, 0 off (21h/33h)
};
BreakState break_state;

pc::Regs dos_call(uint16_t ax, uint8_t dl) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = ax;
    r.dl = dl;
    pc::intcall(0x21, &r, &r);
    return r;
}

}  // namespace

bool kbhit() {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x0B;
    pc::intcall(0x21, &r, &r);
    return r.al != 0;
}

uint8_t getch() {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x08;
    pc::intcall(0x21, &r, &r);
    return r.al;
}

bool console_key_ready() {
    if (kept_key >= 0) return true;
    pc::Regs r = dos_call(0x0600, 0xFF);
    if (r.flags & pc::FLAG_ZF) return false;
    kept_key = r.al;
    return true;
}

uint8_t console_read_key() {
    if (kept_key >= 0) {
        uint8_t k = (uint8_t)kept_key;
        kept_key = -1;
        return k;
    }
    return dos_call(0x0700, 0).al;
}

// BREAK is switched off before int 23h changes hands and given back after
// it is back, so that no call in between looks for Ctrl-C with a handler
// about to go (21h/33h itself never looks).
bool ignore_break() {
    if (break_state.ignored) return true;
    break_state.old_check = dos_call(0x3300, 0).dl ? 1 : 0;
    dos_call(0x3301, 0);
    break_state.old_vector = dos_get_vector(0x23);
    dos_set_vector(0x23, pc::interrupt_return());
    break_state.ignored = true;
    return true;
}

void restore_break() {
    if (!break_state.ignored) return;
    break_state.ignored = false;
    dos_set_vector(0x23, break_state.old_vector);
    dos_call(0x3301, break_state.old_check);
}

bool break_ignored() { return break_state.ignored; }

void console_start() {
    kept_key = -1;
    break_state = BreakState{false, pc::Far{0, 0}, 0};
}

}  // namespace rt
