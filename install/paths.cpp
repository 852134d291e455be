#include "install/paths.h"

#include "install/screen.h"
#include "install/texts.h"
#include "rt/find.h"
#include "rt/string.h"

namespace install {

char SourceEntry[SOURCE_ENTRY_SIZE];
char SourceDir[PATH_SIZE];
char DestDir[PATH_SIZE];

namespace {

// The dialogs' box and edit field.
enum : uint8_t {
    DIALOG_LEFT = 20, DIALOG_TOP = 8, DIALOG_RIGHT = 63, DIALOG_BOTTOM = 14,
    FIELD_COLUMN = 23, FIELD_ROW = 12,
};

// What each entry installs from and to, and how its application is found.
struct EntryPaths {
    const char* default_dest;
    const char* source_subdir;
    const char* check_subdir;  // directory of the check file inside DestDir, or null
    const char* check_file;    // null: no application check
    const char* missing;
};

const EntryPaths ENTRY_PATHS[ENTRY_COUNT] = {
    {"C:\\UTIL", "UTILITY", nullptr, nullptr, nullptr},
    {"C:\\123", "LOTUS123", nullptr, nullptr, nullptr},
    {"C:\\WORD5", "MSWORD", nullptr, nullptr, nullptr},
    {"C:\\WP51", "WORDPERF", nullptr, nullptr, nullptr},
    {"C:\\LEVEL2", "GENERIC", nullptr, nullptr, nullptr},
    {"C:\\CAD", "CADVANCE", nullptr, nullptr, nullptr},
    {"C:\\VCAD386", "VERSACAD", nullptr, nullptr, nullptr},
    {"C:\\CADKEY", "CADKEY", nullptr, "CADKEY.EXE", "CadKey not found"},
    // DataCAD's files come from CADKEY's source directory.
    {"C:\\MTEC", "CADKEY", nullptr, "DCAD.EXE", "DataCad not found"},
    {"C:\\ACADR12", "ADI42", nullptr, "ACAD.EXE", "AutoCAD not found"},
    {"C:\\ACADR13", "ADI42", "DOS", "ACAD.EXE", "AutoCAD not found"},
    {"C:\\SHADE", "ADI42", nullptr, "SHADE.EXE", "AutoShade not found"},
    {"C:\\3DS", "ADI42", nullptr, "3DS.EXE", "3D Studio not found"},
    {"C:\\USTATION", "PMUSTAT4", nullptr, nullptr, nullptr},
    {"C:\\USTATION", "PMUSTAT5", nullptr, nullptr, nullptr},
};

// Entry numbers outside 1..15 are taken as entry 1.
const EntryPaths& paths_of(uint8_t entry) { return ENTRY_PATHS[entry >= 1 && entry <= ENTRY_COUNT ? entry - 1 : 0]; }
const char* dest_dialog_of(uint8_t entry) {
    return DestDialogTexts[entry >= 1 && entry <= ENTRY_COUNT ? entry - 1 : 0];
}

void show_dialog(const char* box) {
    SetWindow(DIALOG_LEFT, DIALOG_TOP, DIALOG_RIGHT, DIALOG_BOTTOM);
    SetAttribute(ATTR_DIALOG);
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
    if (lead) rt::memmove(s, s + lead, n - lead + 1);
}

int16_t FileExists(const char* path, uint16_t attributes) {
    rt::FindData found;
    if (!rt::find_first(path, attributes, &found)) return 0;
    return (found.attr & attributes) == attributes ? 1 : 0;
}

void JoinPath(char* out, const char* dir, const char* name) {
    char joined[PATH_SIZE];
    rt::strlcpy(joined, dir, sizeof joined);
    size_t n = rt::strlen(joined);
    if (n > 0 && joined[n - 1] != '\\') rt::strlcat(joined, "\\", sizeof joined);
    rt::strlcat(joined, name, sizeof joined);
    rt::strcpy(out, joined);
}

int16_t CheckSourceDisk(const char* dir) {
    char path[PATH_SIZE];
    JoinPath(path, dir, "UNPAKR.EXE");
    if (FileExists(path, 0)) {
        ClearStatus();
        return 1;
    }
    ShowStatus("Cannot find Utilities & Drivers Disk");
    return 0;
}

int16_t CheckApplication(uint8_t entry) {
    const EntryPaths& p = paths_of(entry);
    if (p.check_file) {
        char path[PATH_SIZE];
        rt::strlcpy(path, DestDir, sizeof path);
        if (p.check_subdir) JoinPath(path, path, p.check_subdir);
        JoinPath(path, path, p.check_file);
        if (!FileExists(path, 0)) {
            ShowStatus(p.missing);
            return 0;
        }
    }
    ClearStatus();
    return 1;
}

int16_t AskSourcePath(uint8_t entry) {
    show_dialog(SourceDialogText);
    for (;;) {
        if (!EditLine(FIELD_COLUMN, FIELD_ROW, SourceEntry, FIELD_WIDTH, ATTR_FIELD)) return 0;
        TrimSpaces(SourceEntry);
        // Nothing typed: the files come from the previous source directory.
        if (!SourceEntry[0]) return 1;
        rt::strupr(SourceEntry);
        if (CheckSourceDisk(SourceEntry)) break;
    }
    JoinPath(SourceDir, SourceEntry, paths_of(entry).source_subdir);
    return 1;
}

int16_t AskDestinationPath(uint8_t entry) {
    show_dialog(dest_dialog_of(entry));
    rt::strlcpy(DestDir, paths_of(entry).default_dest, sizeof DestDir);
    int16_t result;
    for (;;) {
        if (!EditLine(FIELD_COLUMN, FIELD_ROW, DestDir, FIELD_WIDTH, ATTR_FIELD)) {
            result = 0;
            break;
        }
        TrimSpaces(DestDir);
        result = 1;
        // Nothing typed: the files go to the current directory, unchecked.
        if (!DestDir[0] || CheckApplication(entry)) break;
    }
    rt::strupr(DestDir);
    return result;
}

}  // namespace install
