// Directory search: DOS find first (21h/4Eh) and find next (4Fh).
//
// DOS writes what it found into the disk transfer area, a 43-byte record
// whose first 21 bytes are its own state of the search.  The record is kept
// in FindData, so a search can go on with find_next later; during each call
// the DTA is a block of the transfer buffer, and the program's own DTA is
// set back afterwards.
//
// Defined in find.cpp.
#pragma once

#include <stdint.h>

namespace rt {

struct FindData {
    uint8_t state[21];  // DOS's own part of the record
    uint8_t attr;       // attributes of the entry found
    uint16_t time, date;
    uint32_t size;
    char name[13];      // "NAME.EXT"
};

// The first entry matching `pattern` (a path whose last part may hold
// wildcards) with the search attributes `attrs`: ordinary files always,
// hidden, system and directory entries only when their bits are given.
// False when there is none, the path is bad or too long.
bool find_first(const char* pattern, uint16_t attrs, FindData* found);
// The next entry of the search `found` came from.
bool find_next(FindData* found);

}  // namespace rt
