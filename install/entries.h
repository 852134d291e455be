// INSTALL's menu entries as one table: for each entry its default
// destination, the source disk's subdirectory it installs from, the file
// that shows its application is installed, the routine that does its work,
// the configuration program run after it and the launch batch file it
// writes.  Entry n (1..ENTRY_COUNT, in menu order) is row n - 1 of ENTRIES
// in entries.cpp; its menu line, information text and destination dialog
// are record n - 1 of ENTRIES in make_texts.py.
#pragma once

#include <stdint.h>

namespace install {

// The entry numbers, in menu order, and how many there are.
enum : uint8_t {
    ENTRY_UTILITIES = 1,
    ENTRY_LOTUS = 2,
    ENTRY_WORD = 3,
    ENTRY_WORDPERFECT = 4,
    ENTRY_GENERIC_CADD = 5,
    ENTRY_CADVANCE = 6,
    ENTRY_VERSACAD = 7,
    ENTRY_CADKEY = 8,
    ENTRY_DATACAD = 9,
    ENTRY_ACAD_R12 = 10,
    ENTRY_ACAD_R13 = 11,
    ENTRY_AUTOSHADE = 12,
    ENTRY_3DSTUDIO = 13,
    ENTRY_MICROSTATION4 = 14,
    ENTRY_MICROSTATION5 = 15,
    ENTRY_COUNT = 15,
};

// The work of an entry: nonzero on success, 0 on failure (already reported
// to the user by the routine).  The routines are declared in files.h.
using EntryRoutine = int16_t (*)();

// Paths in a row that lie inside the destination are joined to DestDir
// with JoinPath; they may hold a subdirectory ("DOS\ACAD.EXE").
struct InstallerEntry {
    const char* dest;            // default destination, offered by the dialog
    const char* source;          // subdirectory of the source disk
    const char* check;           // inside DestDir: the application's file, or null (no check)
    const char* missing;         // the status line when `check` is not there
    EntryRoutine routine;        // the work
    // The configuration program run after a successful entry, as a command
    // inside DestDir: the first of the names that exists there, else the
    // last (null-ended); null: none.
    const char* const* config;
    const char* launch;          // inside DestDir: the launch batch file written, or null
    const char* display_config;  // inside DestDir: removed once the launch file stands, or null
};

// Entry n's row; null for a number outside 1..ENTRY_COUNT.
const InstallerEntry* FindEntry(uint8_t entry);

// The work of entry n: its routine's result; 0 for no entry.
int16_t RunEntryWork(uint8_t entry);
// The application's configuration program after a successful entry;
// always reports done (1).
int16_t RunConfigProgram(uint8_t entry);

}  // namespace install
