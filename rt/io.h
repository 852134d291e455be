// C-library style file calls over DOS handles, with errno-style results.
//
// Defined in io.cpp.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace rt {

enum {
    ERR_NOENT = 2,
    ERR_BADF = 9,
    ERR_NOMEM = 12,
    ERR_ACCES = 13,
    ERR_EXIST = 17,
    ERR_INVAL = 22,
    ERR_MFILE = 24,
};

// The error of the last failing call below.
int errno_value();

// Open flags (DOS C-compiler values) and permissions.
enum {
    OPEN_RDONLY = 0x0000,
    OPEN_WRONLY = 0x0001,
    OPEN_RDWR = 0x0002,
    OPEN_CREAT = 0x0100,
    OPEN_TRUNC = 0x0200,
    OPEN_EXCL = 0x0400,
};
enum { PERM_WRITE = 0x0080, PERM_READ = 0x0100 };

// Returns a DOS handle or -1.
int16_t open(const char* name, int flags, int perm = PERM_READ | PERM_WRITE);
int close(int16_t h);

// Creates one directory level.  0, or -1 with ERR_NOENT when the path leading to
// it does not exist and ERR_ACCES when it cannot be made (for example because it
// exists).  The empty name and a bare drive name the current directory, which
// exists: ERR_ACCES without asking DOS.
int mkdir(const char* path);

// Creates a new, empty file named STEM.$$0 .. STEM.$$9 (the first name that
// is free) in the directory `drive` + `dir` (as splitpath gives them), and
// puts its name into `path`.  A file that already has such a name is never
// touched.  False when none can be made.
bool create_temp_beside(const char* drive, const char* dir, const char* stem, char* path, size_t size);

// Maps a DOS error code to the errno value above.
int errno_from_dos(uint16_t dos_error);

}  // namespace rt
