// The two path dialogs, the path buffers the rest of the installer works
// from, the check that recognises the source disk by the expander program
// on it, the check that an application is installed where the user says,
// and the small path operations of the installer, the program search along
// PATH among them.
//
// Defined in paths.cpp.
#pragma once

#include <stdint.h>

namespace install {

enum : uint16_t {
    SOURCE_ENTRY_SIZE = 38,  // what the source dialog edits: 37 characters
    PATH_SIZE = 128,         // every other path buffer
    FIELD_WIDTH = 38,        // edit field of both dialogs
};

// What the user typed in the source dialog; kept from one entry to the next.
extern char SourceEntry[SOURCE_ENTRY_SIZE];
// The directory the current entry's files are read from.
extern char SourceDir[PATH_SIZE];
// The destination directory of the current entry, as typed.
extern char DestDir[PATH_SIZE];

// Back to the start-up texts: "A:\", "A:\", "C:\".
void ResetPaths();

// Source dialog of entry n (1..15): 1 when a path was accepted, 0 for Esc.
int16_t AskSourcePath(uint8_t entry);
// Destination dialog of entry n: 1 when accepted, 0 for Esc.
int16_t AskDestinationPath(uint8_t entry);
// 1 when UNPAKR.EXE is in `dir`; the status line tells when it is not.
int16_t CheckSourceDisk(const char* dir);
// 1 when the application of entry n is found in DestDir (or the entry has
// no check); the status line tells when it is not.
int16_t CheckApplication(uint8_t entry);

// Removes trailing, then leading blanks (only the character 32).
void TrimSpaces(char* s);
// 1 when find-first finds `path` with an entry whose attribute byte holds
// every bit of `attributes`.  With 0: any ordinary file (read-only and
// archive ones included; not directories, hidden or system files).
int16_t FileExists(const char* path, uint16_t attributes);
// out = dir, a "\" unless dir is empty or ends in one, then name; cut to
// PATH_SIZE - 1 characters.  `out` may be `dir` itself.  An empty dir gives
// the bare name.
void JoinPath(char* out, const char* dir, const char* name);
// The program file for `name` into `out` (PATH_SIZE bytes): `name` itself
// when it has an extension, else the first of name.COM, name.EXE and
// name.BAT, that exists; a name without drive or directory that is not in
// the current directory is looked for in each directory of PATH, in order.
// False when there is none.  The one search of the installer, for the DOS
// shell's COMMAND.COM and for the configuration programs.
bool FindProgram(const char* name, char* out);

}  // namespace install
