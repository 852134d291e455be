// The int 21h dispatcher and the small services: version, date and time of
// the virtual clock, interrupt vectors, Ctrl-Break flag, extended error.
#include "sim/dos.h"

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

void Dos::install(Machine& m) {
    m.set_service(0x21, [&m](pc::Regs& r) {
        const Callback& fn = m.dos_fn_[r.ah];
        if (!fn) fault("int 21h function %02Xh (AX=%04Xh) is not provided by this machine", r.ah, r.ax);
        fn(r);
    });
    install_memory(m);
    create_shell_process(m);
    init_standard_handles(m);
    write_shell_env(m);
    install_files(m);
    install_find(m);
    install_console(m);
    install_process(m);
    install_misc(m);
}

void Dos::install_misc(Machine& m) {
    // 30h: DOS 5.0 (AL major, AH minor), BH OEM.
    m.set_dos_function(0x30, [](pc::Regs& r) {
        bool flag = r.al == 1;
        r.ax = 0x0005;
        r.bx = flag ? 0x0000 : 0xFF00;
        r.cx = 0;
    });

    // 2Ah/2Bh: date; 2Ch/2Dh: time, all of the virtual clock.
    m.set_dos_function(0x2A, [&m](pc::Regs& r) {
        const DateTime& t = m.clock_;
        r.cx = static_cast<uint16_t>(t.year);
        r.dh = static_cast<uint8_t>(t.month);
        r.dl = static_cast<uint8_t>(t.day);
        r.al = static_cast<uint8_t>(day_of_week(t.year, t.month, t.day));
    });
    m.set_dos_function(0x2B, [&m](pc::Regs& r) {
        if (r.cx < 1980 || r.cx > 2099 || r.dh < 1 || r.dh > 12 || r.dl < 1 || r.dl > days_in_month(r.cx, r.dh)) {
            r.al = 0xFF;
            return;
        }
        m.clock_.year = r.cx;
        m.clock_.month = r.dh;
        m.clock_.day = r.dl;
        r.al = 0;
    });
    m.set_dos_function(0x2C, [&m](pc::Regs& r) {
        const DateTime& t = m.clock_;
        r.ch = static_cast<uint8_t>(t.hour);
        r.cl = static_cast<uint8_t>(t.minute);
        r.dh = static_cast<uint8_t>(t.second);
        r.dl = static_cast<uint8_t>(t.hundredths);
    });
    m.set_dos_function(0x2D, [&m](pc::Regs& r) {
        if (r.ch > 23 || r.cl > 59 || r.dh > 59 || r.dl > 99) {
            r.al = 0xFF;
            return;
        }
        m.clock_.hour = r.ch;
        m.clock_.minute = r.cl;
        m.clock_.second = r.dh;
        m.clock_.hundredths = r.dl;
        r.al = 0;
    });

    // 25h: vector AL = DS:DX; 35h: ES:BX = vector AL.
    m.set_dos_function(0x25, [&m](pc::Regs& r) { m.set_vector(r.al, pc::Far{r.dx, r.ds}); });
    m.set_dos_function(0x35, [&m](pc::Regs& r) {
        pc::Far f = m.vector(r.al);
        r.es = f.seg;
        r.bx = f.off;
    });

    // 33h: Ctrl-Break checking (00h get, 01h set DL), 05h boot drive,
    // 06h true version.
    m.set_dos_function(0x33, [&m](pc::Regs& r) {
        switch (r.al) {
        case 0x00: r.dl = m.break_flag_ ? 1 : 0; break;
        case 0x01: m.break_flag_ = r.dl != 0; break;
        case 0x05: r.dl = 3; break;
        case 0x06:
            r.bx = 0x0005;
            r.dx = 0;
            break;
        default: r.al = 0xFF; break;
        }
    });

    // 59h: extended error of the last failed call: AX code, BH class,
    // BL suggested action, CH locus.
    m.set_dos_function(0x59, [&m](pc::Regs& r) {
        uint16_t e = m.last_error_;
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
    });
}

}  // namespace sim
