// The types of the machine interface (pc/pc.h), shared with the simulated
// PC behind its host backend: the register image of an interrupt call, a
// real-mode address and the size of the transfer buffer.  Of pc/, sim/
// includes this header and the headers of names (pc/vga.h, pc/bda.h,
// pc/keys.h), never the machine interface (pc/pc.h) or a backend.
#pragma once

#include <stdint.h>

namespace pc {

// Register image for an interrupt call, 16-bit registers with 8-bit halves.
// The field order is fixed: the DOS interrupt stub depends on it.
struct Regs {
    union { uint16_t ax; struct { uint8_t al, ah; }; };
    union { uint16_t bx; struct { uint8_t bl, bh; }; };
    union { uint16_t cx; struct { uint8_t cl, ch; }; };
    union { uint16_t dx; struct { uint8_t dl, dh; }; };
    uint16_t si, di, bp, ds, es, flags;
};

enum : uint16_t {
    FLAG_CF = 0x0001,
    FLAG_ZF = 0x0040,
    FLAG_IF = 0x0200,
};

// A real-mode address.
struct Far {
    uint16_t off;
    uint16_t seg;
};

// Size of the transfer buffer (pc::xfer()): the backends place it, the
// simulated DOS makes room for it behind each PSP.
enum : uint16_t { XFER_SIZE = 2048 };

}  // namespace pc
