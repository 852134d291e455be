#include "hztune/hw/mouse.h"

#include "pc/pc.h"

namespace hztune {

int16_t mouse_present;

namespace {

enum : uint16_t {
    MOUSE_INT = 0x33,
    MOUSE_SHOW = 0x0001,
    MOUSE_HIDE = 0x0002,
    MOUSE_PRESS_INFO = 0x0005,
    MOUSE_SOFTWARE_RESET = 0x0021,
    MOUSE_DRIVER_PRESENT = 0xFFFF,
};

// One driver call: AX = function, the other registers 0 (BX 0 asks
// function 0005h about the left button); the driver's answer in *r.
void mouse_call(uint16_t function, pc::Regs* r) {
    pc::initregs(r);
    r->ax = function;
    pc::intcall(MOUSE_INT, r, r);
}

}  // namespace

int16_t reset_mouse() {
    pc::Regs r;
    mouse_call(MOUSE_SOFTWARE_RESET, &r);
    mouse_present = r.ax == MOUSE_DRIVER_PRESENT ? 1 : 0;
    return mouse_present;
}

void show_mouse_cursor(int16_t show) {
    if (!mouse_present) return;
    pc::Regs r;
    mouse_call(show ? MOUSE_SHOW : MOUSE_HIDE, &r);
}

void read_mouse_press(int16_t* buttons, int16_t* x, int16_t* y) {
    *buttons = 0;
    if (!mouse_present) return;
    pc::Regs r;
    mouse_call(MOUSE_PRESS_INFO, &r);
    *buttons = (int16_t)r.ax;
    *x = (int16_t)r.cx;
    *y = (int16_t)r.dx;
}

int16_t button_state() {
    int16_t buttons, x, y;
    read_mouse_press(&buttons, &x, &y);
    return (int16_t)(buttons & MOUSE_BUTTONS);
}

}  // namespace hztune
