#include "rt/process.h"

#include "pc/pc.h"
#include "rt/dos.h"
#include "rt/string.h"

namespace rt {

namespace {

uint16_t last_exec_error;

// Layout of the transfer buffer during 21h/4Bh.
enum : uint16_t {
    PATH_AT = 0,       // program name, up to 128 bytes
    TAIL_AT = 128,     // length byte, text, 0Dh: 128 bytes
    FCB_AT = 256,      // two unopened FCBs, 16 bytes each
    PARAMS_AT = 320,   // the parameter block, 14 bytes
    PATH_ROOM = 128,
    TAIL_TEXT_MAX = 126,
};

}  // namespace

uint16_t exec_error() { return last_exec_error; }

int16_t exec(const char* path, const char* args, uint16_t env_seg) {
    size_t n = strlen(path);
    if (n + 1 > PATH_ROOM) {
        last_exec_error = DOSERR_PATH_NOT_FOUND;
        return -1;
    }
    pc::Far x = pc::xfer();
    pc::copy_to_far(x.seg, (uint16_t)(x.off + PATH_AT), path, (uint16_t)(n + 1));

    // Command tail: a blank before the arguments, as a shell passes them.
    uint8_t tail[TAIL_TEXT_MAX + 2];
    uint8_t len = 0;
    if (args && *args) {
        tail[1 + len++] = ' ';
        for (const char* p = args; *p && len < TAIL_TEXT_MAX; p++) tail[1 + len++] = (uint8_t)*p;
    }
    tail[0] = len;
    tail[1 + len] = '\r';
    pc::copy_to_far(x.seg, (uint16_t)(x.off + TAIL_AT), tail, (uint16_t)(len + 2));

    // FCBs: drive byte 0 (default), blank name and extension.
    uint8_t fcb[16];
    memset(fcb, ' ', sizeof fcb);
    fcb[0] = 0;
    memset(fcb + 12, 0, 4);
    pc::copy_to_far(x.seg, (uint16_t)(x.off + FCB_AT), fcb, 16);
    pc::copy_to_far(x.seg, (uint16_t)(x.off + FCB_AT + 16), fcb, 16);

    // Parameter block: environment segment (0: a copy of ours), the tail
    // and the two FCBs as far pointers.
    uint16_t pb = (uint16_t)(x.off + PARAMS_AT);
    pc::poke16(x.seg, pb, env_seg);
    pc::poke16(x.seg, (uint16_t)(pb + 2), (uint16_t)(x.off + TAIL_AT));
    pc::poke16(x.seg, (uint16_t)(pb + 4), x.seg);
    pc::poke16(x.seg, (uint16_t)(pb + 6), (uint16_t)(x.off + FCB_AT));
    pc::poke16(x.seg, (uint16_t)(pb + 8), x.seg);
    pc::poke16(x.seg, (uint16_t)(pb + 10), (uint16_t)(x.off + FCB_AT + 16));
    pc::poke16(x.seg, (uint16_t)(pb + 12), x.seg);

    pc::Regs r;
    pc::initregs(&r);
    r.ax = 0x4B00;
    r.ds = x.seg;
    r.dx = (uint16_t)(x.off + PATH_AT);
    r.es = x.seg;
    r.bx = pb;
    pc::intcall(0x21, &r, &r);
    if (r.flags & pc::FLAG_CF) {
        last_exec_error = r.ax;
        return -1;
    }
    last_exec_error = 0;
    pc::initregs(&r);
    r.ah = 0x4D;
    pc::intcall(0x21, &r, &r);
    return r.al;
}

bool getenv(const char* name, char* buf, size_t size) {
    uint16_t env = pc::peek16(dos_psp(), 0x2C);
    if (!env) return false;
    size_t nlen = strlen(name);
    // Strings "NAME=value", each NUL-ended; an empty one ends the block,
    // which is at most 32 KB.
    uint16_t off = 0;
    while (off < 0x8000 && pc::peek8(env, off)) {
        bool match = true;
        for (size_t i = 0; i < nlen && match; i++)
            match = pc::peek8(env, (uint16_t)(off + i)) == (uint8_t)name[i];
        if (match && pc::peek8(env, (uint16_t)(off + nlen)) == '=') {
            uint16_t v = (uint16_t)(off + nlen + 1);
            size_t n = 0;
            for (;; n++) {
                char c = (char)pc::peek8(env, (uint16_t)(v + n));
                if (!c || v + n >= 0x8000) break;
                if (size && n + 1 < size) buf[n] = c;
            }
            if (size) buf[n + 1 < size ? n : size - 1] = 0;
            return true;
        }
        while (off < 0x8000 && pc::peek8(env, off)) off++;
        off++;
    }
    return false;
}

}  // namespace rt
