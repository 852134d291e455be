// C-library style file calls over DOS handles, with errno-style results.
#pragma once

#include <stdint.h>

namespace rt {

enum {
    ENOENT = 2,
    EBADF = 9,
    ENOMEM = 12,
    EACCES = 13,
    EEXIST = 17,
    EINVAL = 22,
    EMFILE = 24,
};

// The error of the last failing call below.
int errno_value();

// Open flags (DOS C-compiler values) and permissions.
enum {
    O_RDONLY = 0x0000,
    O_WRONLY = 0x0001,
    O_RDWR = 0x0002,
    O_CREAT = 0x0100,
    O_TRUNC = 0x0200,
    O_EXCL = 0x0400,
};
enum { S_IWRITE = 0x0080, S_IREAD = 0x0100 };

// Returns a DOS handle or -1.
int16_t open(const char* name, int flags, int perm = S_IREAD | S_IWRITE);
int close(int16_t h);

// Creates one directory level.  0, or -1 with ENOENT when the path leading to
// it does not exist and EACCES when it cannot be made (for example because it
// exists).  The empty name and a bare drive name the current directory, which
// exists: EACCES without asking DOS.
int mkdir(const char* path);

// Maps a DOS error code to the errno value above.
int errno_from_dos(uint16_t dos_error);

}  // namespace rt
