// The running program's handler that only returns, on the simulated PC
// (pc/pc.h interrupt_return).
//
// No machine code runs here: the handler is a host routine that does
// nothing, at PSP:0049h of the running program (a reserved, unused byte of
// the PSP, holding an IRET so that the vector points at something sane, as
// the critical-error handler's PSP:0048h does).  Returning from it leaves
// the registers and flags as the caller passed them: for int 23h, carry
// clear, so DOS goes on.  The routine lies in the program's memory block, so
// the machine drops it when the block is freed at the end of the program.
//
// Only the public interfaces of the Machine and its DOS are used.
#include "pc/pc.h"
#include "sim/machine.h"

namespace pc {

Far interrupt_return() {
    sim::Machine& m = sim::Machine::current();
    uint16_t psp = m.dos().current_psp();
    Far at{0x0049, psp};
    m.host_pointer(psp, 0x0049, 1)[0] = 0xCF;  // IRET
    m.set_callback(at, [](Regs&) {});
    return at;
}

}  // namespace pc
