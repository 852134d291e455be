// DOS services for program code: file handles, date and time of files,
// directories, memory blocks, interrupt vectors, the PSP and the exit.
// Every call goes through pc::intcall with names and buffers placed in
// real-mode memory.
//
// Results follow the DOS convention: -1 (or false) on failure with the DOS
// error code left in rt::dos_error().
//
// Defined in dos.cpp; the interrupt vector calls are inline here.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "pc/pc.h"

namespace rt {

// DOS error codes the programs look at.
enum : uint16_t {
    DOSERR_NONE = 0,
    DOSERR_FILE_NOT_FOUND = 2,
    DOSERR_PATH_NOT_FOUND = 3,
    DOSERR_TOO_MANY_FILES = 4,
    DOSERR_ACCESS_DENIED = 5,
    DOSERR_INVALID_HANDLE = 6,
    DOSERR_NO_MEMORY = 8,
    DOSERR_BAD_BLOCK = 9,
    DOSERR_INVALID_DRIVE = 15,
};

// Open modes of DOS function 3Dh (sharing bits 4..6 may be or-ed in).
enum : uint8_t { DOS_READ = 0, DOS_WRITE = 1, DOS_READWRITE = 2 };

// Seek origins of DOS function 42h.
enum : uint8_t { DOS_SEEK_SET = 0, DOS_SEEK_CUR = 1, DOS_SEEK_END = 2 };

// File attributes.
enum : uint8_t {
    DOS_ATTR_READONLY = 0x01,
    DOS_ATTR_HIDDEN = 0x02,
    DOS_ATTR_SYSTEM = 0x04,
    DOS_ATTR_LABEL = 0x08,
    DOS_ATTR_DIRECTORY = 0x10,
    DOS_ATTR_ARCHIVE = 0x20,
};

uint16_t dos_error();

// Files.  Names longer than the transfer buffer fail with "path not found".
int16_t dos_open(const char* name, uint8_t mode);
int16_t dos_create(const char* name, uint8_t attr);
bool dos_close(int16_t h);
// Read and write return the count transferred (which may be short) or -1.
int32_t dos_read(int16_t h, void* buf, uint16_t n);
int32_t dos_write(int16_t h, const void* buf, uint16_t n);
int32_t dos_read_far(int16_t h, uint16_t seg, uint16_t off, uint16_t n);
int32_t dos_write_far(int16_t h, uint16_t seg, uint16_t off, uint16_t n);
// Moves the file pointer; stores the new position in *pos when pos is given.
bool dos_seek(int16_t h, int32_t offset, uint8_t origin, uint32_t* pos);
// Whether the handle names a character device (CON, NUL, PRN...) rather
// than a disk file (function 4400h, bit 7 of the device information).
bool dos_is_device(int16_t h);
bool dos_get_ftime(int16_t h, uint16_t* date, uint16_t* time);
bool dos_set_ftime(int16_t h, uint16_t date, uint16_t time);
bool dos_delete(const char* name);
bool dos_rename(const char* from, const char* to);
// Attributes of a file or directory, or -1.
int16_t dos_get_attr(const char* name);
// The full name DOS gives `name` (function 60h, "truename"): drive letter,
// backslashes, upper case, "." and ".." resolved and the drive's current
// directory applied to a relative name ("util\..\a.bin" on C: in \DOS is
// "C:\DOS\A.BIN").  The file need not exist.  Into `out` of `size` bytes
// (DOS gives at most 128); false on a bad drive or path, or when the name
// does not fit.
bool dos_truename(const char* name, char* out, size_t size);

// Directories and drives.  Drives are numbered 0 = A:.
bool dos_mkdir(const char* name);
bool dos_rmdir(const char* name);
bool dos_chdir(const char* name);
// The current directory of `drive` (0 = default, 1 = A:) without drive and
// leading backslash, into buf of 64 bytes or more.
bool dos_getcwd(uint8_t drive, char* buf, size_t size);
uint8_t dos_get_drive();
void dos_set_drive(uint8_t drive);

// Memory blocks, sized in 16-byte paragraphs.  dos_alloc stores the segment,
// or on failure the largest block DOS could give into *largest if given.
bool dos_alloc(uint16_t paragraphs, uint16_t* seg, uint16_t* largest = nullptr);
bool dos_free(uint16_t seg);

// Interrupt vectors (functions 35h and 25h), which leave dos_error() as it
// was: the handler `vec` leads to, and `vec` pointed at `handler`.
inline pc::Far dos_get_vector(uint8_t vec) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = (uint16_t)(0x3500 | vec);
    pc::intcall(0x21, &r, &r);
    return pc::Far{r.bx, r.es};
}

inline void dos_set_vector(uint8_t vec, pc::Far handler) {
    pc::Regs r;
    pc::initregs(&r);
    r.ax = (uint16_t)(0x2500 | vec);
    r.ds = handler.seg;
    r.dx = handler.off;
    pc::intcall(0x21, &r, &r);
}

// The running program's PSP segment.
uint16_t dos_psp();

// Ends the program with an exit code, after restore_break() (rt/console.h).
[[noreturn]] void exit(int code);

}  // namespace rt
