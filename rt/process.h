// Child processes and the environment.
//
// Defined in process.cpp.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace rt {

// Runs the program file `path` (a .COM or .EXE name, with its extension) as
// a child process with a copy of this program's environment and `args` as
// its command line (a blank is put in front, as DOS shells pass it; at most
// 126 characters, more are cut), and waits for it to end (21h/4Bh).
// Returns its exit code 0..255, or -1 when it could not be started (the DOS
// error code is then in exec_error()).  A nonzero `env_seg` gives the child
// that environment block instead of a copy of this program's.
int16_t exec(const char* path, const char* args, uint16_t env_seg = 0);
uint16_t exec_error();

// The value of the environment variable `name` (as SET stores it: the name
// is compared exactly) into `buf` of `size` bytes, cut to fit.  False when
// the variable is not set.
bool getenv(const char* name, char* buf, size_t size);

}  // namespace rt
