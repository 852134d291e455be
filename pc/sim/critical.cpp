// A program's own critical-error handler on the simulated PC (pc/pc.h).
//
// No machine code runs here, so the handler is a host routine: it sits at
// PSP:0048h of the running program (a reserved, unused stretch of the PSP,
// holding an IRET byte so that the vector points at something sane), and
// int 21h/25h points vector 24h there.  The routine lies in the program's
// memory block, so the machine drops it when the block is freed at the end
// of the program; DOS has put the previous vector back from PSP:0012h by
// then.
//
// Only the public interfaces of the Machine and its DOS are used.
#include "pc/pc.h"
#include "sim/machine.h"

namespace pc {

bool set_critical_error_answer(uint8_t answer) {
    sim::Machine& m = sim::Machine::current();
    uint16_t psp = m.dos().current_psp();
    Far at{0x0048, psp};
    m.host_pointer(psp, 0x0048, 1)[0] = 0xCF;  // IRET
    m.set_callback(at, [answer](Regs& r) { r.al = answer; });
    Regs r = {};
    r.ax = 0x2524;
    r.ds = at.seg;
    r.dx = at.off;
    m.intcall(0x21, r);
    return true;
}

}  // namespace pc
