// STAND-INS.  The entry routines (copying and expanding each entry's files,
// writing the launch batch files, merging the driver tables) and the
// configuration step are not written yet; until they are, every entry's
// work and its configuration step succeed at once without touching a file,
// so that the menu, the dialogs and the completion box can be used end to
// end.  The real routines replace this file.
#include "install/entries.h"

namespace install {

namespace {

using EntryRoutine = int16_t (*)();

// Stand-in for every entry routine: succeeds without doing anything.
int16_t EntryStandIn() { return 1; }

// The routine of each entry, by menu index.
const EntryRoutine ENTRY_ROUTINES[15] = {
    EntryStandIn,  // 1 Utilities
    EntryStandIn,  // 2 Lotus 1-2-3
    EntryStandIn,  // 3 Word
    EntryStandIn,  // 4 Word Perfect
    EntryStandIn,  // 5 Generic CADD
    EntryStandIn,  // 6 Cadvance
    EntryStandIn,  // 7 VersaCAD
    EntryStandIn,  // 8 CADKEY
    EntryStandIn,  // 9 DataCAD
    EntryStandIn,  // 10 AutoCAD R12
    EntryStandIn,  // 11 AutoCAD R13
    EntryStandIn,  // 12 AutoShade
    EntryStandIn,  // 13 3D Studio
    EntryStandIn,  // 14 MicroStation V4.0
    EntryStandIn,  // 15 MicroStation V5.0
};

}  // namespace

int16_t RunEntryWork(uint8_t entry) {
    if (entry < 1 || entry > 15) return 0;
    return ENTRY_ROUTINES[entry - 1]();
}

// Stand-in: no configuration program is run yet.
int16_t RunConfigProgram(uint8_t entry) {
    (void)entry;
    return 1;
}

}  // namespace install
