// Driver table merges of the CADKEY and DataCAD entries and the
// configuration program run after a successful entry.
#include "install/entries.h"
#include "install/files.h"
#include "install/paths.h"
#include "install/screen.h"
#include "rt/dos.h"
#include "rt/path.h"
#include "rt/process.h"
#include "rt/string.h"

namespace install {

namespace {

// True when `name` (with its extension) names a program file; ".BAT" in
// any case goes to the command interpreter.
bool is_batch(const char* ext) { return rt::stricmp(ext, ".BAT") == 0; }

}  // namespace

void RunProgram(const char* command) {
    char name[PATH_SIZE];
    const char* args = rt::strchr(command, ' ');
    size_t n = args ? (size_t)(args - command) : rt::strlen(command);
    if (n >= sizeof name) return;
    rt::memcpy(name, command, n);
    name[n] = 0;
    args = args ? args + 1 : "";

    char program[PATH_SIZE];
    if (!FindProgram(name, program)) return;
    char ext[rt::MAX_EXT];
    rt::splitpath(program, nullptr, nullptr, nullptr, ext);

    // The child starts with no variables: a block holding only the empty
    // string that ends the list.
    uint16_t env = 0;
    if (!rt::dos_alloc(1, &env)) return;
    pc::poke16(env, 0, 0);
    if (is_batch(ext)) {
        char comspec[PATH_SIZE];
        char tail[PATH_SIZE + PATH_SIZE];
        if (rt::getenv("COMSPEC", comspec, sizeof comspec)) {
            rt::strcpy(tail, "/c ");
            rt::strlcat(tail, program, sizeof tail);
            if (args[0]) {
                rt::strlcat(tail, " ", sizeof tail);
                rt::strlcat(tail, args, sizeof tail);
            }
            rt::exec(comspec, tail, env);
        }
    } else {
        rt::exec(program, args, env);
    }
    rt::dos_free(env);
}

namespace {

// `from` takes the name `to`, whose old file goes first; a missing `to` is
// no error.
bool replace_file(const char* from, const char* to) {
    if (!rt::dos_delete(to) && rt::dos_error() != rt::DOSERR_FILE_NOT_FOUND) return false;
    return rt::dos_rename(from, to);
}

}  // namespace

bool MergeDriverTable(const char* dir, const char* table, const char* backup, const char* source,
                      const char* temporary) {
    char table_path[PATH_SIZE], backup_path[PATH_SIZE], temp_path[PATH_SIZE];
    JoinPath(table_path, dir, table);
    JoinPath(backup_path, dir, backup);
    JoinPath(temp_path, dir, temporary);
    if (!FileExists(table_path, 0)) {
        if (CopyExpanded(SourceDir, source, dir, table) == 0) return true;
        // No table stood here: a part of the adapter's is no table either.
        // A table that can be seen now was made by the copy (one that
        // stays hidden, or on a drive not ready, is not touched).
        if (FileExists(table_path, 0)) rt::dos_delete(table_path);
        return false;
    }
    // The backup is replaced only by a whole copy of the table: the copy
    // is made under the temporary name (which the adapter's entries take
    // next) and renamed once it stands.  A copy cut short by a full disk
    // or by too little memory leaves the older backup as it was.
    if (CopyExpanded(dir, table, dir, temporary) != 0) {
        rt::dos_delete(temp_path);
        return false;
    }
    if (!replace_file(temp_path, backup_path)) {
        rt::dos_delete(temp_path);
        StatusPromptPaths("Fail to create %s", backup_path);
        return false;
    }
    if (CopyExpanded(SourceDir, source, dir, temporary) != 0) return false;
    // An append that fails cuts the table back to its old end before it
    // says so; Esc stops between blocks and keeps what was appended.
    return AppendFile(temp_path, table_path) == 1;
}

int16_t RunConfigProgram(uint8_t entry) {
    char drive[rt::MAX_DRIVE];
    rt::splitpath(DestDir, drive, nullptr, nullptr, nullptr);
    rt::strupr(drive);
    if (rt::isupper(drive[0])) rt::dos_set_drive((uint8_t)(drive[0] - 'A'));
    rt::dos_chdir(DestDir);

    const InstallerEntry* e = FindEntry(entry);
    if (!e || !e->config) return 1;
    // The first of the names that exists in DestDir, else the last.
    char command[PATH_SIZE];
    for (const char* const* name = e->config;; name++) {
        JoinPath(command, DestDir, *name);
        if (!name[1] || FileExists(command, 0)) break;
    }

    SetWindow(0, 0, 79, 24);
    SetAttribute(ATTR_PLAIN);
    ClearScreen();
    GotoWindowXY(0, 0);
    CursorNormal();
    RunProgram(command);
    CursorHidden();
    return 1;
}

}  // namespace install
