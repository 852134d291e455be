// The critical-error handler.  DOS calls int 24h when a disk operation fails
// at the device (drive not ready, write-protected disk, ...), and the
// handler's AL tells it what to do: 0 ignore, 1 retry, 2 abort, 3 fail the
// call.  The installer answers 0 at once: the operation in progress goes on
// with whatever result DOS then gives it (a disk check on an empty floppy
// drive finds nothing, and the installer says so in its own words).
#include "install/menu.h"

#include "pc/pc.h"

namespace install {

namespace {

// mov al, 0; iret.  The program is tiny-model (CS = DS), so these bytes of
// its data are reachable as code at DS:HANDLER.
const uint8_t HANDLER[3] = {0xB0, 0x00, 0xCF};

}  // namespace

void InstallCriticalErrorHandler() {
    pc::Far at;
    // TODO(sim): near data is host memory on the simulated PC, where no
    // machine code runs and pc/ has no way yet to put a host routine behind
    // a vector for a program that is not resident.  There the vector stays
    // as it is; the machine's DOS answers a failing disk itself by failing
    // the call, which a file search reports as "not found" all the same.
    if (!pc::near_to_far(HANDLER, &at)) return;
    pc::Regs r;
    pc::initregs(&r);
    r.ax = 0x2524;  // set vector 24h to DS:DX
    r.ds = at.seg;
    r.dx = at.off;
    pc::intcall(0x21, &r, &r);
}

}  // namespace install
