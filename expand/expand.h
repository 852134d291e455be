// Expander for SZDD compressed files: a 14-byte header followed by an LZSS
// stream over a 4096-byte window.  Files that are not compressed pass
// through unchanged, so callers can open and copy any file the same way.
//
// Handles are 16-bit: below 1024 a DOS file handle, 1024..1039 a compressed
// file attached to the expander.  Errors are negative.
//
// Defined in buffers.cpp, copy.cpp, decode.cpp, names.cpp and stream.cpp.
#pragma once

#include <stdint.h>

#include "pc/pc.h"

enum : int16_t {
    EXPAND_E_INPUT = -1,     // bad handle; input cannot be opened, positioned or read
    EXPAND_E_OUTPUT = -2,    // output cannot be created, positioned or written
    EXPAND_E_DATA = -3,      // compressed data cut short or of the wrong size
    EXPAND_E_WRITE = -4,     // DOS wrote less than asked without an error (disk full)
    EXPAND_E_MEMORY = -5,    // no memory for buffers or streams, or all slots in use
    EXPAND_E_ARGUMENT = -7,  // negative count, bad seek origin or position
    EXPAND_E_METHOD = -8,    // compression method other than "A"
};

// A copy's or read's result from EXPAND_E_METHOD to EXPAND_E_INPUT is a
// failure; anything else is the number of bytes delivered.
inline bool ExpandFailed(int32_t result) { return result >= EXPAND_E_METHOD && result <= EXPAND_E_INPUT; }

enum : int16_t {
    EXPAND_HANDLE_BASE = 1024,
    EXPAND_MAX_STREAMS = 16,
    EXPAND_NO_OUTPUT = -2,  // decoder output handle: keep the bytes in the buffer
    EXPAND_NAME_MAX = 128,  // name buffers, terminator included
};

// The header as read from a file, with the length of the whole file.
struct ExpandHeader {
    uint8_t magic[8];
    uint8_t method;
    uint8_t last_char;
    uint32_t expanded_size;
    uint32_t file_length;
};

// Asked by ExpandCopyByName before it creates the destination: the source
// name, the destination name (a 128-byte buffer the callback may change) and
// the kind of source, 1 compressed or 2 plain.  Returning 0 skips the file.
typedef int16_t (*ExpandConfirm)(const char* source, char* dest, int16_t kind);

int16_t ExpandStartup();
void ExpandShutdown();
int16_t ExpandOpenFile(const char* name, uint16_t mode);
int16_t ExpandAttach(int16_t dos_handle);
int16_t ExpandRead(int16_t h, pc::Far buffer, int16_t count);
int32_t ExpandSeek(int16_t h, int32_t offset, int16_t origin);
int32_t ExpandCopy(int16_t in, int16_t out);
void ExpandClose(int16_t h);
int16_t ExpandGetName(const char* source, char* dest);
int32_t ExpandCopyByName(ExpandConfirm confirm, const char* source, const char* dest,
                         int16_t use_stored_name);

// Forgets all library state, as at the start of a program.  Programs call it
// first thing so that every run begins afresh.
void ExpandResetState();

// 1 when ExpandOpenFile(source, read) would open the file that `dest`
// names, the two names compared as DOS resolves them (drive, current
// directory, "." and "..", case, 8.3) and the compressed-name fall-back
// taken into account; else 0.  A copy that creates its destination before
// reading would destroy such a source.
int16_t ExpandSameFile(const char* source, const char* dest);

// Name rules, exposed for the installer and for tests.  Both write into a
// buffer of EXPAND_NAME_MAX bytes and return 0 when the result would not fit.
int16_t ExpandCompressedName(const char* name, char* out);
int16_t ExpandExpandedName(const char* name, uint8_t stored_char, char* out);
