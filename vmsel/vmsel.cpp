// VMSEL mode: sets the video mode given in hexadecimal and reports what the
// video BIOS did.  Numbers above 9Fh are VESA modes (VBE 4F02h), 00h to 13h
// standard BIOS modes; 14h to 9Fh are left alone.

#include "vmsel/vmsel.h"

#include "pc/pc.h"
#include "rt/dos.h"
#include "rt/printf.h"
#include "rt/string.h"

namespace {

enum : uint16_t { VBE_OK = 0x004F, MODE_INFO_BYTES = 256, ATTR_SUPPORTED = 0x0001 };

void banner() {
    rt::printf("\n[Zorrand mode selection. V3.0] Sets a video mode by its number.");
    rt::printf("\nQ7 Utilities & Drivers, for the Q7 display adapter.");
}

// The standard hexadecimal conversion: leading blanks, an optional 0x, then
// digits up to the first other character, kept in 16 bits.  False when no
// digit is there.
bool scan_hex(const char* s, uint16_t* out) {
    while (rt::isspace((uint8_t)*s)) s++;
    if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && rt::isxdigit((uint8_t)s[2])) s += 2;
    if (!rt::isxdigit((uint8_t)*s)) return false;
    uint16_t v = 0;
    for (; rt::isxdigit((uint8_t)*s); s++) {
        int c = rt::toupper((uint8_t)*s);
        v = (uint16_t)(v * 16 + (c <= '9' ? c - '0' : c - 'A' + 10));
    }
    *out = v;
    return true;
}

pc::Regs video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    pc::intcall(0x10, &r, &r);
    return r;
}

}  // namespace

int vmsel_main(int argc, char** argv) {
    uint16_t info;
    if (!rt::dos_alloc(MODE_INFO_BYTES / 16 + 1, &info)) {
        rt::printf("\nNot enough memory.");
        return 1;
    }
    uint16_t mode;
    if (argc < 2 || !scan_hex(argv[1], &mode)) {
        rt::printf("\nUsage: VMSEL mode, the mode number in hexadecimal (VMSEL 101, VMSEL 13)");
        return 1;
    }
    if (mode > 0x9F) {
        pc::Regs r = video(0x4F02, mode);
        if (r.ax != VBE_OK) {
            banner();
            rt::printf("\nRequest to set mode %x (hex)", (uint32_t)mode);
            rt::printf("\nMode is not supported");
            rt::printf("\nSet mode output = %x (hex) in AX", (uint32_t)r.ax);
            return 1;
        }
        pc::Regs q;
        pc::initregs(&q);
        q.ax = 0x4F01;
        q.cx = mode;
        q.es = info;
        q.di = 0;
        pc::intcall(0x10, &q, &q);
        if (!(pc::peek16(info, 0) & ATTR_SUPPORTED)) {
            banner();
            rt::printf("\nMode is not supported by hardware");
            return 1;
        }
        pc::Regs cur = video(0x4F03);
        banner();
        rt::printf("\nMode set to %x (hex)", (uint32_t)mode);
        rt::printf("\nRead mode result = %x (hex) in AX", (uint32_t)cur.bx);
        return 0;
    }
    if (mode <= 0x13) {
        video(mode);  // AH = 00h, AL = the mode
        pc::Regs cur = video(0x0F00);
        banner();
        rt::printf("\nMode set to %x (hex)", (uint32_t)mode);
        rt::printf("\nRead mode result = %x (hex) in AL", (uint32_t)cur.al);
        return 0;
    }
    return 1;
}
