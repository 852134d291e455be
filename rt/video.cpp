// The standard video BIOS services (see rt/video.h); VBE in rt/vbe.cpp, the
// ROM signature in rt/video_rom.cpp, so that a program links only what it
// calls.
#include "rt/video.h"

#include "pc/pc.h"

namespace rt {

namespace {

pc::Regs video_call(uint8_t ah, uint8_t al) {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = ah;
    r.al = al;
    pc::intcall(VIDEO_INT, &r, &r);
    return r;
}

}  // namespace

void video_set_mode(uint8_t mode) { video_call(VIDEO_SET_MODE, mode); }

void video_teletype(uint8_t ch) { video_call(VIDEO_TELETYPE, ch); }

void video_teletype_colour(uint8_t ch, uint8_t colour) {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = VIDEO_TELETYPE;
    r.al = ch;
    r.bl = colour;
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
