#include "rt/console.h"

#include "pc/pc.h"

namespace rt {

bool kbhit() {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x0B;
    pc::intcall(0x21, &r, &r);
    return r.al != 0;
}

uint8_t getch() {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x08;
    pc::intcall(0x21, &r, &r);
    return r.al;
}

}  // namespace rt
