/*
 * Settles where an entry's files come from and where they go, and supplies the path helpers used
 * for that. AskSourcePath and AskDestinationPath each repeat their edit field until a check
 * passes, the field is left empty or Esc is pressed, and leave their results in the shared
 * SourceDir and DestDir. The checks report on the status line, below the dialog, so the user can
 * correct the text in place. FindProgram combines the same helpers to look in the current
 * directory and then along PATH.
 */
#include "install/paths.h"

#include "install/entries.h"
#include "install/screen.h"
#include "install/texts.h"
#include "rt/find.h"
#include "rt/path.h"
#include "rt/process.h"
#include "rt/string.h"

namespace install {

// As large as the edit field is wide: EditLine accepts one character less than the width, 37 here,
// plus the terminator. The two sizes must change together.
char SourceEntry[SOURCE_ENTRY_SIZE];
char SourceDir[PATH_SIZE];
char DestDir[PATH_SIZE];

namespace {

// The dialogs' box and edit field.
enum : uint8_t {
    DIALOG_LEFT = 20, DIALOG_TOP = 8, DIALOG_RIGHT = 63, DIALOG_BOTTOM = 14,
    FIELD_COLUMN = 23, FIELD_ROW = 12,
};

void show_dialog(const char* box) {
    SetWindow(DIALOG_LEFT, DIALOG_TOP, DIALOG_RIGHT, DIALOG_BOTTOM);
    SetAttribute(ATTR_DIALOG);
    // The rectangle is 44 columns by 7 rows; a stored text of another width would wrap at the
    // wrong places.
    WriteWindowText(0, 0, box, DIALOG_BOX_COLS * DIALOG_BOX_ROWS);
    DrawShadow(DIALOG_LEFT, DIALOG_TOP, DIALOG_RIGHT, DIALOG_BOTTOM);
}

}  // namespace

void ResetPaths() {
    rt::strcpy(SourceEntry, "A:\\");
    rt::strcpy(SourceDir, "A:\\");
    rt::strcpy(DestDir, "C:\\");
}

void TrimSpaces(char* s) {
    size_t n = rt::strlen(s);
    while (n > 0 && s[n - 1] == ' ') s[--n] = 0;
    size_t lead = 0;
    while (s[lead] == ' ') lead++;
    // The extra 1 moves the terminator too: two blanks before "C:\" give n = 5 and lead = 2, so 4
    // bytes move. Text of blanks alone is already empty here.
    if (lead) rt::memmove(s, s + lead, n - lead + 1);
}

int16_t FileExists(const char* path, uint16_t attributes) {
    rt::FindData found;
    if (!rt::find_first(path, attributes, &found)) return 0;
    // A DOS search with attribute bits set also returns ordinary files, so the bits are tested
    // again on what was found.
    return (found.attr & attributes) == attributes ? 1 : 0;
}

void JoinPath(char* out, const char* dir, const char* name) {
    // Built apart from `out`, because `out` may be the same buffer as `dir`.
    char joined[PATH_SIZE];
    rt::strlcpy(joined, dir, sizeof joined);
    size_t n = rt::strlen(joined);
    if (n > 0 && joined[n - 1] != '\\') rt::strlcat(joined, "\\", sizeof joined);
    rt::strlcat(joined, name, sizeof joined);
    rt::strcpy(out, joined);
}

namespace {

// The program file for `name` in `out`: the name itself when it has an
// extension and exists, else the first of name.COM, name.EXE and name.BAT
// that exists.
bool resolve(const char* name, char* out) {
    char ext[rt::MAX_EXT];
    rt::splitpath(name, nullptr, nullptr, nullptr, ext);
    if (ext[0]) {
        // A name that had to be cut would point at a different file, so it counts as not found.
        if (rt::strlcpy(out, name, PATH_SIZE) >= PATH_SIZE) return false;
        return FileExists(out, 0) != 0;
    }
    static const char* const TRY[3] = {".COM", ".EXE", ".BAT"};
    for (const char* e : TRY) {
        rt::strlcpy(out, name, PATH_SIZE);
        if (rt::strlcat(out, e, PATH_SIZE) >= PATH_SIZE) return false;
        if (FileExists(out, 0)) return true;
    }
    return false;
}

}  // namespace

bool FindProgram(const char* name, char* out) {
    // `out` is overwritten by each attempt, so after a false return its content means nothing.
    if (resolve(name, out)) return true;
    char drive[rt::MAX_DRIVE], dir[rt::MAX_DIR];
    rt::splitpath(name, drive, dir, nullptr, nullptr);
    // A name that states its place is not looked for anywhere else.
    if (drive[0] || dir[0]) return false;
    char path[512];  // PATH as SET leaves it, up to a command line's length
    if (!rt::getenv("PATH", path, sizeof path)) return false;
    // Cuts the list apart in its local copy. In "C:\DOS;;D:\BIN" the empty middle piece is
    // skipped; joined, it would give the bare name already tried above.
    for (char* p = path; *p;) {
        char* end = rt::strchr(p, ';');
        if (end) *end = 0;
        // Blanks around a directory are not part of it.
        char candidate[PATH_SIZE];
        rt::strlcpy(candidate, p, sizeof candidate);
        TrimSpaces(candidate);
        if (candidate[0]) {
            JoinPath(candidate, candidate, name);
            if (resolve(candidate, out)) return true;
        }
        if (!end) break;
        p = end + 1;
    }
    return false;
}

int16_t CheckSourceDisk(const char* dir) {
    char path[PATH_SIZE];
    JoinPath(path, dir, "UNPAKR.EXE");
    if (FileExists(path, 0)) {
        // Removes the message an earlier failed try may have left.
        ClearStatus();
        return 1;
    }
    ShowStatus("Cannot find Utilities & Drivers Disk");
    return 0;
}

int16_t CheckApplication(uint8_t entry) {
    const InstallerEntry* e = FindEntry(entry);
    // An entry without a check file passes, whatever DestDir holds.
    if (e && e->check) {
        char path[PATH_SIZE];
        JoinPath(path, DestDir, e->check);
        if (!FileExists(path, 0)) {
            ShowStatus(e->missing);
            return 0;
        }
    }
    ClearStatus();
    return 1;
}

int16_t AskSourcePath(uint8_t entry) {
    const InstallerEntry* e = FindEntry(entry);
    if (!e) return 0;
    show_dialog(SourceDialogText);
    for (;;) {
        if (!EditLine(FIELD_COLUMN, FIELD_ROW, SourceEntry, FIELD_WIDTH, ATTR_FIELD)) return 0;
        TrimSpaces(SourceEntry);
        // Nothing typed: the files come from the previous source directory.
        if (!SourceEntry[0]) return 1;
        rt::strupr(SourceEntry);
        if (CheckSourceDisk(SourceEntry)) break;
    }
    // The entry's own part goes only into SourceDir. SourceEntry keeps the typed text, so the next
    // entry's dialog offers it without that addition.
    JoinPath(SourceDir, SourceEntry, e->source);
    return 1;
}

int16_t AskDestinationPath(uint8_t entry) {
    const InstallerEntry* e = FindEntry(entry);
    if (!e) return 0;
    show_dialog(DestDialogTexts[entry - 1]);
    // Each entry starts from its own default; a destination typed for an earlier entry is not
    // carried over.
    rt::strlcpy(DestDir, e->dest, sizeof DestDir);
    int16_t result;
    for (;;) {
        if (!EditLine(FIELD_COLUMN, FIELD_ROW, DestDir, FIELD_WIDTH, ATTR_FIELD)) {
            result = 0;
            break;
        }
        // Must precede the check, which reads DestDir itself.
        TrimSpaces(DestDir);
        result = 1;
        // Nothing typed: the files go to the current directory, unchecked.
        if (!DestDir[0] || CheckApplication(entry)) break;
    }
    // Reached after Esc as well, so DestDir has changed even when 0 is returned.
    rt::strupr(DestDir);
    return result;
}

}  // namespace install
