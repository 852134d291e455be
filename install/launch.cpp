// Entries 10 to 13: the ADI driver set, a batch file that points the
// application at the driver and starts it, and the application's display
// configuration removed or edited so that it configures itself anew.
#include "install/entries.h"
#include "install/files.h"
#include "install/menu.h"
#include "install/paths.h"
#include "install/screen.h"
#include "install/texts.h"
#include "rt/console.h"
#include "rt/dos.h"
#include "rt/path.h"
#include "rt/printf.h"
#include "rt/stream.h"
#include "rt/string.h"

namespace install {

namespace {

// The longest line piece a settings edit handles as one line.
enum : uint16_t { SETTING_LINE = 255 };

void show_create(const char* path) { ShowStatusPaths("Create %s", path); }

// Removes an application's configuration file.  A file that is not there
// is no error; one that is there and stays (read-only, a write-protected
// disk) is the entry's failure, shown and acknowledged: the application
// would go on with its old display configuration.
bool remove_config(const char* path) {
    if (rt::dos_delete(path)) return true;
    uint16_t e = rt::dos_error();
    if (e == rt::DOSERR_FILE_NOT_FOUND || e == rt::DOSERR_PATH_NOT_FOUND) return true;
    StatusPromptPaths("Fail to delete %s", path);
    return false;
}

// The lines of a batch file; after the first write that fails the rest are
// not tried.
struct BatchWriter {
    rt::Stream* f;
    bool ok;
    __attribute__((format(printf, 2, 3))) void line(const char* format, ...) {
        if (!ok) return;
        va_list ap;
        va_start(ap, format);
        ok = rt::vfprintf(f, format, ap) >= 0;
        va_end(ap);
    }
};

void finish_box(const char* box) {
    MessageBox(box);
    ClearStatus();
    if (rt::getch() == 0) rt::getch();  // an extended key is two bytes
}

// Reads one line piece of at most SETTING_LINE characters into `line`
// without its line end, its length into *length (a NUL byte is a character
// like any other); false at the end of the text.  A piece cut at the limit
// leaves the rest of its line for the next call.
bool read_piece(rt::Stream* in, char* line, uint16_t* length, int* pending) {
    uint16_t n = 0;
    bool any = false;
    for (;;) {
        int c = *pending >= 0 ? *pending : rt::fgetc(in);
        *pending = -1;
        if (c < 0) break;
        any = true;
        if (c == '\n') break;
        if (n == SETTING_LINE) {
            *pending = c;
            break;
        }
        line[n++] = (char)c;
    }
    *length = n;
    return any;
}

bool starts_with(const char* line, uint16_t length, const char* prefix, size_t prefix_len) {
    return length >= prefix_len && rt::memcmp(line, prefix, prefix_len) == 0;
}

}  // namespace

bool WriteLaunchBatch(const char* path, uint8_t entry) {
    rt::Stream* f = rt::fopen(path, "wt");
    if (!f) return false;
    const char* d = DestDir;
    const char* a = AdiDirectory;
    char driver[PATH_SIZE];
    JoinPath(driver, a, "RCP_Q7.EXP");
    BatchWriter w = {f, true};
    w.line("SET DSPADI=%s\n", driver);
    w.line("SET RCPADI=%%DSPADI%%\n");
    w.line("SET RDPADI=%%DSPADI%%\n");
    if (entry == ENTRY_ACAD_R12) {
        char drv[PATH_SIZE];
        JoinPath(drv, d, "DRV");
        w.line("SET ACAD=%s;%s\\SUPPORT;%s\\FONTS;%s\\ADS\n", d, d, d, d);
        w.line("SET ACADCFG=%s\n", d);
        w.line("SET ACADDRV=%s;%s\n", a, drv);
    } else if (entry == ENTRY_ACAD_R13) {
        w.line("SET ACAD=%s\\DOS;%s\\DOS\\SUPPORT;%s\\COMMON\\FONTS;%s\\DOS\\ADS;%s\\COMMON\\SUPPORT\n", d, d, d, d, d);
        w.line("SET ACADCFG=%s\\DOS\n", d);
        w.line("SET ACADDRV=%s;%s\\DOS\\DRV\n", a, d);
    } else if (entry == ENTRY_AUTOSHADE) {
        w.line("SET SHADECFG=%s\n", d);
        w.line("SET SHADE=%s\\RMANSUPT\n", d);
    }
    if (d[0] && d[1] == ':') w.line("%c:\n", d[0]);
    if (entry == ENTRY_ACAD_R13)
        w.line("CD %s\\DOS\n", d);
    else
        w.line("CD %s\n", d);
    w.line("%s\n", entry == ENTRY_AUTOSHADE ? "SHADE %1 %2" : entry == ENTRY_3DSTUDIO ? "3DS" : "ACAD");
    // The close writes the last buffered lines and tells of any write that
    // failed or came out short (a full disk).  A batch file that is not
    // whole would start the application half set up: it goes.
    if (rt::fclose(f) != 0 || !w.ok) {
        rt::dos_delete(path);
        StatusPromptPaths("Fail to create %s", path);
        return false;
    }
    return true;
}

int16_t ReplaceSetting(const char* file, const char* key, const char* value) {
    if (!key[0]) return -1;
    char commented[PATH_SIZE];
    commented[0] = ';';
    rt::strlcpy(commented + 1, key, sizeof commented - 1);
    size_t key_len = rt::strlen(key);
    if (key_len + 1 >= sizeof commented) return -1;

    char drive[rt::MAX_DRIVE], dir[rt::MAX_DIR], temp[PATH_SIZE];
    rt::splitpath(file, drive, dir, nullptr, nullptr);
    if (!rt::makepath(temp, sizeof temp, drive, dir, "~TEMP", "$$$")) return -1;

    rt::Stream* out = rt::fopen(temp, "wt");
    if (!out) return -1;
    rt::Stream* in = rt::fopen(file, "rt");
    if (!in) {
        rt::fclose(out);
        return -1;
    }
    char line[SETTING_LINE];
    uint16_t length = 0;
    int pending = -1;
    bool ok = true;
    while (ok && read_piece(in, line, &length, &pending)) {
        if (starts_with(line, length, key, key_len) || starts_with(line, length, commented, key_len + 1)) {
            ok = rt::fprintf(out, "%s = %s\n", key, value) >= 0;
        } else {
            // Copied byte for byte: what the line holds is kept whole.
            for (uint16_t i = 0; i < length && ok; i++) ok = rt::fputc((uint8_t)line[i], out) >= 0;
            ok = ok && rt::fputc('\n', out) >= 0;
        }
    }
    bool read_failed = rt::ferror(in);
    rt::fclose(in);
    // The settings file is given up only for a replacement that is whole on
    // disk: a short or failed write (a full disk) keeps the original.
    if (rt::fclose(out) != 0 || !ok || read_failed) {
        rt::dos_delete(temp);
        return -1;
    }
    // A settings file that cannot be deleted (read-only) stays as it was.
    if (!rt::dos_delete(file)) {
        rt::dos_delete(temp);
        return -1;
    }
    return rt::dos_rename(temp, file) ? 0 : -1;
}

namespace {

// The entry's launch batch file (shown on the status line as it is made),
// then the removal of the application's display configuration: the
// configuration goes only once the batch file that replaces it stands
// whole.  False when either failed.
bool write_launch_files(uint8_t entry) {
    const InstallerEntry* e = FindEntry(entry);
    if (!e || !e->launch) return false;
    char path[PATH_SIZE];
    JoinPath(path, DestDir, e->launch);
    show_create(path);
    if (!WriteLaunchBatch(path, entry)) return false;
    if (!e->display_config) return true;
    JoinPath(path, DestDir, e->display_config);
    return remove_config(path);
}

// AutoCAD R12 and R13, AutoShade.
int16_t install_with_batch(uint8_t entry, const char* box) {
    if (!InstallAdiCommon()) return 0;
    if (!write_launch_files(entry)) return 0;
    finish_box(box);
    return 1;
}

}  // namespace

int16_t InstallAcadR12() { return install_with_batch(ENTRY_ACAD_R12, AcadBoxText); }
int16_t InstallAcadR13() { return install_with_batch(ENTRY_ACAD_R13, AcadBoxText); }
int16_t InstallAutoShade() { return install_with_batch(ENTRY_AUTOSHADE, ShadeBoxText); }

int16_t Install3DStudio() {
    if (!InstallAdiCommon()) return 0;
    char path[PATH_SIZE];
    JoinPath(path, DestDir, "3DS.SET");
    static const char* const KEYS[3] = {"DEFAULT-DISPLAY", "MAIN-DISPLAY", "MATERIAL-DISPLAY"};
    bool edited = true;
    for (const char* key : KEYS)
        if (ReplaceSetting(path, key, "RCPADI") != 0) {
            edited = false;
            break;
        }
    if (!edited) StatusPrompt("Fail to modify 3DS.SET.");
    if (!write_launch_files(ENTRY_3DSTUDIO)) return 0;
    finish_box(StudioBoxText);
    return edited ? 1 : 0;
}

}  // namespace install
