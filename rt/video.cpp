// The call under the inline video services of rt/video.h and the standard
// services that give registers back; VBE in rt/vbe.cpp, the ROM signature
// in rt/video_rom.cpp, so that a program links only what it calls.
#include "rt/video.h"

#include "pc/pc.h"

namespace rt {

namespace {

// AH and AL as given, every other register 0.
pc::Regs video_call(uint8_t ah, uint8_t al) {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = ah;
    r.al = al;
    pc::intcall(VIDEO_INT, &r, &r);
    return r;
}

}  // namespace

void video_bios(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc::intcall(VIDEO_INT, &r, &r);
}

CursorPos video_cursor() {
    pc::Regs r = video_call(VIDEO_GET_CURSOR, 0);
    CursorPos p;
    p.row = r.dh;
    p.column = r.dl;
    return p;
}

VideoState video_get_mode() {
    pc::Regs r = video_call(VIDEO_GET_MODE, 0);
    VideoState s;
    s.mode = r.al;
    s.columns = r.ah;
    s.page = r.bh;
    return s;
}

}  // namespace rt
