// The small services: version, date and time of the virtual clock,
// interrupt vectors, Ctrl-Break flag, extended error; DOS's interrupts 23h
// and 28h.
#include "sim/dos/dos.h"

namespace sim {

namespace {

int day_of_week(int y, int m, int d) {
    static const int t[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (m < 3) y -= 1;
    return (y + y / 4 - y / 100 + y / 400 + t[m - 1] + d) % 7;
}

int days_in_month(int y, int m) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

}  // namespace

// 30h: DOS 5.0 (AL major, AH minor), BH OEM.
void Dos::dos_30h_version(pc::Regs& r) {
    bool flag = r.al == 1;
    r.ax = 0x0005;
    r.bx = flag ? 0x0000 : 0xFF00;
    r.cx = 0;
}

// 2Ah/2Bh: date; 2Ch/2Dh: time, all of the virtual clock.  Setting them
// leaves the BIOS tick count as it is.
void Dos::dos_2Ah_get_date(pc::Regs& r) {
    const DateTime t = m_.clock();
    r.cx = static_cast<uint16_t>(t.year);
    r.dh = static_cast<uint8_t>(t.month);
    r.dl = static_cast<uint8_t>(t.day);
    r.al = static_cast<uint8_t>(day_of_week(t.year, t.month, t.day));
}

void Dos::dos_2Bh_set_date(pc::Regs& r) {
    if (r.cx < 1980 || r.cx > 2099 || r.dh < 1 || r.dh > 12 || r.dl < 1 || r.dl > days_in_month(r.cx, r.dh)) {
        r.al = 0xFF;
        return;
    }
    DateTime t = m_.clock();
    t.year = r.cx;
    t.month = r.dh;
    t.day = r.dl;
    m_.set_clock_time(t);
    r.al = 0;
}

void Dos::dos_2Ch_get_time(pc::Regs& r) {
    const DateTime t = m_.clock();
    r.ch = static_cast<uint8_t>(t.hour);
    r.cl = static_cast<uint8_t>(t.minute);
    r.dh = static_cast<uint8_t>(t.second);
    r.dl = static_cast<uint8_t>(t.hundredths);
}

void Dos::dos_2Dh_set_time(pc::Regs& r) {
    if (r.ch > 23 || r.cl > 59 || r.dh > 59 || r.dl > 99) {
        r.al = 0xFF;
        return;
    }
    DateTime t = m_.clock();
    t.hour = r.ch;
    t.minute = r.cl;
    t.second = r.dh;
    t.hundredths = r.dl;
    m_.set_clock_time(t);
    r.al = 0;
}

// 25h: vector AL = DS:DX.
void Dos::dos_25h_set_vector(pc::Regs& r) { m_.set_vector(r.al, pc::Far{r.dx, r.ds}); }

// 35h: ES:BX = vector AL.
void Dos::dos_35h_get_vector(pc::Regs& r) {
    pc::Far f = m_.vector(r.al);
    r.es = f.seg;
    r.bx = f.off;
}

// 33h: Ctrl-Break checking (00h get, 01h set DL), 05h boot drive, 06h true
// version.
void Dos::dos_33h_break(pc::Regs& r) {
    switch (r.al) {
    case 0x00: r.dl = break_flag_ ? 1 : 0; break;
    case 0x01: break_flag_ = r.dl != 0; break;
    case 0x05: r.dl = 3; break;
    case 0x06:
        r.bx = 0x0005;
        r.dx = 0;
        break;
    default: r.al = 0xFF; break;
    }
}

// 59h: extended error of the last failed call: AX code, BH class, BL
// suggested action, CH locus.
void Dos::dos_59h_extended_error(pc::Regs& r) {
    uint16_t e = last_error_;
    r.ax = e;
    uint8_t cls = 0x0D, action = 4, locus = 1;
    switch (e) {
    case E_FILE_NOT_FOUND:
    case E_PATH_NOT_FOUND:
    case E_NO_MORE_FILES:
        cls = 8;
        action = 3;
        locus = 2;
        break;
    case E_ACCESS_DENIED:
        cls = 3;
        action = 3;
        locus = 2;
        break;
    case E_TOO_MANY_FILES:
    case E_NO_MEMORY:
        cls = 1;
        action = 4;
        locus = e == E_NO_MEMORY ? 5 : 1;
        break;
    case E_WRITE_PROTECTED:
    case E_WRITE_FAULT:
    case E_READ_FAULT:
        cls = 0x0B;
        action = 3;
        locus = 2;
        break;
    }
    r.bh = cls;
    r.bl = action;
    r.ch = locus;
    r.flags &= ~pc::FLAG_CF;
}

// int 23h: DOS's own Ctrl-C handler ends the running program: exit code 0,
// termination type 1 (21h/4Dh AH).  At the command interpreter, with no
// program running, the function is started again.
void Dos::int23h_break(pc::Regs& r) {
    if (depth() > 0) terminate(0, 1, 0);
    r.flags &= ~pc::FLAG_CF;
}

// int 28h: DOS idle, for resident programs to hook.
void Dos::int28h_idle(pc::Regs&) {}

}  // namespace sim
