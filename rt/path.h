// DOS path names: split into drive, directory, base name and extension, and
// join them again, in the manner of the DOS C compilers' _splitpath and
// _makepath.  "C:\UTIL\HZTUNE.EXE" splits into "C:", "\UTIL\", "HZTUNE" and
// ".EXE"; both "\" and "/" separate directories.
//
// Defined in path.cpp.
#pragma once

#include <stddef.h>

namespace rt {

enum : size_t {
    MAX_DRIVE = 3,    // "C:" and the terminator
    MAX_DIR = 128,
    MAX_FNAME = 128,
    MAX_EXT = 128,
    MAX_PATH = 128,
};

// Any of the outputs may be null.  Parts longer than their buffers are cut.
void splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);

// Joins the parts into `out` of `size` bytes: a backslash is added after a
// directory that does not end in one, a "." before an extension without one.
// Returns false (with `out` holding what fitted) when the result was cut.
bool makepath(char* out, size_t size, const char* drive, const char* dir, const char* fname,
              const char* ext);

}  // namespace rt
