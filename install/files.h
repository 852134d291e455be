// The installer's file work: copying with expansion, appending DOS text
// files, the adapter's ADI file set, launch batch files, settings edits,
// driver table merges and starting an application's configuration program.
// Defined in copy.cpp, launch.cpp, config.cpp and entries.cpp.
#pragma once

#include <stdint.h>

namespace install {

// Copies dir\name to dest_dir\dest_name, expanding a compressed source;
// the status line shows every step.  The copy is written beside the
// destination as INSTALL.$$0 (..9) and replaces it when whole.  0, or -1
// after the failure was shown and acknowledged; a failed copy leaves an
// existing destination as it was.
int16_t CopyExpanded(const char* source_dir, const char* source_name, const char* dest_dir,
                     const char* dest_name);
// Appends the DOS text file `source` to `dest` (made when missing): 1, or -1
// on a failure (shown) or when the user pressed Esc (silent: what was
// appended before stays).  The appended text starts on a line of its own: a
// CR LF goes before it when the old text ends inside a line.  A failure
// puts `dest` back as it was (a file it made is removed) before it is shown
// and acknowledged, so that no half-appended file waits with the prompt.
int16_t AppendFile(const char* source, const char* dest);

// The adapter's own directory: the drive of DestDir followed by "\MORVIK",
// or "\MORVIK" when DestDir names no drive.  Filled by InstallAdiCommon.
extern char AdiDirectory[10];
void FormAdiDirectory();
// Makes AdiDirectory and copies the ADI driver and its logos and fonts
// into it: 1 when all were copied, 0 otherwise.
int16_t InstallAdiCommon();

// Launch batch files of entries 10 to 13.  False when the file cannot be
// created (nothing more is said: the "Create" line stays on the status
// line), or when it could not be written whole: then it is removed and
// "Fail to create" is shown and acknowledged.
bool WriteLaunchBatch(const char* path, uint8_t entry);
// Every line of the DOS text file `file` that starts with `key` or with
// ";" and `key` becomes "key = value".  0, or -1 with the file unchanged.
int16_t ReplaceSetting(const char* file, const char* key, const char* value);

// Merges the adapter's driver table `source` (on the source disk) into
// dir\table, keeping the old table as dir\backup: true on success.  A
// merge that fails leaves the table as it was (an append that failed is
// undone before it is reported; a table that was being made anew is
// removed) and replaces the backup only by a whole copy of the table.
bool MergeDriverTable(const char* dir, const char* table, const char* backup, const char* source,
                      const char* temporary);
// Runs "program [arguments]" with an empty environment and waits for it.
void RunProgram(const char* command);

int16_t InstallUtilities();     // 1
int16_t InstallLotus();         // 2
int16_t InstallWord();          // 3
int16_t InstallWordPerfect();   // 4
int16_t InstallGenericCadd();   // 5
int16_t InstallCadvance();      // 6
int16_t InstallVersaCad();      // 7
int16_t InstallCadKey();        // 8
int16_t InstallDataCad();       // 9
int16_t InstallAcadR12();       // 10
int16_t InstallAcadR13();       // 11
int16_t InstallAutoShade();     // 12
int16_t Install3DStudio();      // 13
int16_t InstallMicroStation4(); // 14
int16_t InstallMicroStation5(); // 15

}  // namespace install
