// SLEEPON: the display power saver.  The loader checks the adapter, reads
// the command line and installs the resident handlers (sleepon/resident.h)
// or removes an installed copy.
//
//   SLEEPON [/Dxx [yy [zz]] | /R | /?]
//
// Defined in loader.cpp.
#pragma once

#include <stdint.h>

#include "pc/pc.h"
#include "pc/vga_io.h"
#include "sleepon/resident.h"

namespace sleepon {

// Always returns 0; an installation ends through 21h/31h instead.
int sleepon_main(int argc, char** argv);

// The four bytes the adapter's video BIOS holds at C000:7FF0 (a build
// setting).
extern const uint8_t adapter_id[pc::BOARD_SIGNATURE_LEN];

// The command tail as scanned: the next byte and how many remain.
struct TailScan {
    const uint8_t* p;
    uint16_t left;
};

// One delay field of /D: blanks, then one or two digits.  Returns 0..99, or
// -1 when there is no digit or a third one follows.
int16_t parse_delay_field(TailScan& s);

enum class Action : uint8_t { INSTALL, REMOVE, HELP, INVALID };

// The option of a command tail: `tail` are the bytes from PSP offset 82h
// on, `len` the tail's length byte (so the scan takes in the closing CR).
// A /D option stores its delays into `r`.
Action scan_command_tail(const uint8_t* tail, uint16_t len, ResidentImage& r);

// True when interrupt `vec` leads to an entry carrying the resident
// signature; *handler gets the vector.
bool find_signed_handler(uint8_t vec, pc::Far* handler);

// Install the current copy (pc::resident_image placed it): ends the
// program resident, or prints why not and returns.
void install_resident(const pc::ResidentPlace& place);
// Remove the resident copy found through the vectors.
void remove_resident();

}  // namespace sleepon
