// KEYFEED.EXE: a user at the keyboard for the DOSBox tests of programs that
// throw away waiting keys (HZTUNE's test pictures) and so cannot take them
// from a redirected file, which holds every key at once.
//
//   KEYFEED KEYS REPORT PROGRAM [ARGS]
//
// KEYS is a text file of BIOS key words in hexadecimal (scan code << 8 |
// character, e.g. 1C0D Enter, 011B Esc, 5000 Down), separated by blanks or
// line ends; at most 256.  PROGRAM runs as a child with ARGS while a hook on
// interrupt 21h (keyfeed_isr.S) types the keys one at a time, each once the
// child has looked at DOS twice with no key waiting.  REPORT gets, after
// the child ended:
//   keys: USED of COUNT
//   exit: CODE          (-1: not started)
//   video-mode: MODE    (int 10h 0Fh, hexadecimal)
#include <stdint.h>

#include "pc/pc.h"
#include "rt/dos.h"
#include "rt/printf.h"
#include "rt/process.h"
#include "rt/string.h"
#include "rt/video.h"

extern "C" void keyfeed_isr();
extern "C" uint16_t keyfeed_old[2];
extern "C" uint16_t keyfeed_count;
extern "C" uint16_t keyfeed_next;
extern "C" uint8_t keyfeed_armed;
extern "C" uint16_t keyfeed_keys[256];

namespace {

int hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool load_keys(const char* path) {
    int16_t h = rt::dos_open(path, rt::DOS_READ);
    if (h < 0) return false;
    static char text[2048];
    int32_t n = rt::dos_read(h, text, sizeof text - 1);
    rt::dos_close(h);
    if (n < 0) return false;
    text[n] = 0;
    keyfeed_count = 0;
    for (int32_t i = 0; i < n;) {
        if (hex(text[i]) < 0) {
            i++;
            continue;
        }
        uint16_t w = 0;
        while (i < n && hex(text[i]) >= 0) w = (uint16_t)(w << 4 | hex(text[i++]));
        if (keyfeed_count == 256) return false;
        keyfeed_keys[keyfeed_count++] = w;
    }
    return true;
}

void set_vector21(uint16_t seg, uint16_t off) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = 0x2521;
    r.ds = seg;
    r.dx = off;
    pc::intcall(0x21, &r, &r);
}

}  // namespace

int keyfeed_main(int argc, char** argv) {
    if (argc < 4 || !load_keys(argv[1])) {
        rt::printf("usage: KEYFEED KEYS REPORT PROGRAM [ARGS]\n");
        return 1;
    }
    static char args[128];
    args[0] = 0;
    for (int i = 4; i < argc; i++)
        rt::snprintf(args + rt::strlen(args), sizeof args - rt::strlen(args), i > 4 ? " %s" : "%s", argv[i]);

    pc::Regs r;
    pc::initregs(&r);
    r.ax = 0x3521;
    pc::intcall(0x21, &r, &r);
    keyfeed_old[0] = r.bx;
    keyfeed_old[1] = r.es;
    keyfeed_next = 0;
    keyfeed_armed = 0;
    // The hook's address is an offset in the code segment.
    set_vector21(pc::code_seg(), (uint16_t)(uintptr_t)&keyfeed_isr);
    int16_t code = rt::exec(argv[3], args);
    set_vector21(keyfeed_old[1], keyfeed_old[0]);

    char report[96];
    int n = rt::snprintf(report, sizeof report, "keys: %u of %u\r\nexit: %d\r\nvideo-mode: %02X\r\n",
                         (uint32_t)keyfeed_next, (uint32_t)keyfeed_count, (int32_t)code,
                         (uint32_t)rt::video_get_mode().mode);
    int16_t h = rt::dos_create(argv[2], 0);
    if (h < 0) return 1;
    rt::dos_write(h, report, (uint16_t)n);
    rt::dos_close(h);
    return 0;
}
