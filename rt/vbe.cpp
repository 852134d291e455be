// The VESA BIOS Extensions calls of rt/video.h.
#include "rt/video.h"

#include "pc/pc.h"

namespace rt {

namespace {

pc::Regs vbe_call(uint16_t ax, uint16_t bx) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = ax;
    r.bx = bx;
    pc::intcall(VIDEO_INT, &r, &r);
    return r;
}

}  // namespace

uint16_t vbe_mode_info(uint16_t mode, uint16_t seg, uint16_t off) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = VBE_MODE_INFO;
    r.cx = mode;
    r.es = seg;
    r.di = off;
    pc::intcall(VIDEO_INT, &r, &r);
    return r.ax;
}

uint16_t vbe_set_mode(uint16_t mode) { return vbe_call(VBE_SET_MODE, mode).ax; }

uint16_t vbe_get_mode(uint16_t* mode) {
    pc::Regs r = vbe_call(VBE_GET_MODE, 0);
    *mode = r.bx;
    return r.ax;
}

}  // namespace rt
