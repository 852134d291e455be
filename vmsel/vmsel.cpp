// VMSEL mode: sets the video mode given in hexadecimal and reports what the
// video BIOS did.  Numbers above 9Fh are VESA modes (VBE 4F02h), 00h to 13h
// standard BIOS modes; 14h to 9Fh are left alone.

#include "vmsel/vmsel.h"

#include "pc/pc.h"
#include "rt/dos.h"
#include "rt/printf.h"
#include "rt/string.h"
#include "rt/video.h"

namespace {

// Mode numbers: 00h..13h standard, above 9Fh VESA.
enum : uint16_t { LAST_BIOS_MODE = 0x13, LAST_NON_VESA = 0x9F };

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

}  // namespace

int vmsel_main(int argc, char** argv) {
    uint16_t info;
    if (!rt::dos_alloc(rt::VBE_INFO_SIZE / 16 + 1, &info)) {
        rt::printf("\nNot enough memory.");
        return 1;
    }
    uint16_t mode;
    if (argc < 2 || !scan_hex(argv[1], &mode)) {
        rt::printf("\nUsage: VMSEL mode, the mode number in hexadecimal (VMSEL 101, VMSEL 13)");
        return 1;
    }
    if (mode > LAST_NON_VESA) {
        uint16_t status = rt::vbe_set_mode(mode);
        if (status != rt::VBE_OK) {
            banner();
            rt::printf("\nRequest to set mode %x (hex)", (uint32_t)mode);
            rt::printf("\nMode is not supported");
            rt::printf("\nSet mode output = %x (hex) in AX", (uint32_t)status);
            return 1;
        }
        rt::vbe_mode_info(mode, info, 0);
        if (!(pc::peek16(info, rt::VBE_INFO_ATTRIBUTES) & rt::VBE_ATTR_SUPPORTED)) {
            banner();
            rt::printf("\nMode is not supported by hardware");
            return 1;
        }
        uint16_t current;
        rt::vbe_get_mode(&current);
        banner();
        rt::printf("\nMode set to %x (hex)", (uint32_t)mode);
        rt::printf("\nRead mode result = %x (hex) in AX", (uint32_t)current);
        return 0;
    }
    if (mode <= LAST_BIOS_MODE) {
        rt::video_set_mode((uint8_t)mode);
        rt::VideoState current = rt::video_get_mode();
        banner();
        rt::printf("\nMode set to %x (hex)", (uint32_t)mode);
        rt::printf("\nRead mode result = %x (hex) in AL", (uint32_t)current.mode);
        return 0;
    }
    return 1;
}
