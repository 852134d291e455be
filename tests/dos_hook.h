// A program-side view of DOS for tests: a handler on int 21h that sees every
// call before DOS does, as a resident program hooked in front of DOS would.
// It may change the machine at that moment (take the disk out of a drive)
// or answer the call itself (a failure the fault injection has no switch
// for, such as a rename that DOS refuses).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "pc/pc.h"
#include "sim/machine.h"

namespace dostest {

// `before` returns true when it answered the call itself.  The hook stays
// in place for the machine's life (programs leave vector 21h alone).
inline void hook_int21(sim::Machine& m, std::function<bool(pc::Regs&)> before) {
    pc::Far old = m.vector(0x21);
    // The BIOS's inter-application communication area: no block of DOS
    // memory, so no program's end takes the routine away.
    pc::Far at{0x0000, 0x04F0};
    m.set_callback(at, [&m, old, before](pc::Regs& r) {
        if (!before(r)) m.call_far(old, r);
    });
    m.set_vector(0x21, at);
}

// The file name DS:DX of a call, as the program passed it.
inline std::string name_of_call(sim::Machine& m, const pc::Regs& r) { return m.read_asciz(r.ds, r.dx); }

// Ends a call with carry set and the DOS error `code` in AX.
inline bool fail_call(pc::Regs& r, uint16_t code) {
    r.flags |= pc::FLAG_CF;
    r.ax = code;
    return true;
}

// True when `name` ends with `tail` (upper case, as the programs name files).
inline bool names(const std::string& name, const std::string& tail) {
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace dostest
