// Keyboard input through the DOS console: is a key waiting, read one key
// without echo.  An extended key arrives as 0 followed by its scan code.
//
// Defined in console.cpp.
#pragma once

#include <stdint.h>

namespace rt {

bool kbhit();       // DOS 0Bh
uint8_t getch();    // DOS 08h: waits, no echo; Ctrl-C as DOS handles it

}  // namespace rt
