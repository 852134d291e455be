// The work of each menu entry and the configuration step that follows a
// successful one.
#pragma once

#include <stdint.h>

namespace install {

// The work of entry n (1..15), by entry number: nonzero on success, 0 on
// failure (already reported to the user by the routine).
int16_t RunEntryWork(uint8_t entry);
// The application's configuration program after a successful entry;
// always reports done (1).
int16_t RunConfigProgram(uint8_t entry);

}  // namespace install
