// Entries 10 to 13: the ADI driver set, a batch file that points the
// application at the driver and starts it, and the application's display
// configuration removed or edited so that it configures itself anew.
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

void show_create(const char* path) {
    char text[MESSAGE_SIZE];
    rt::snprintf(text, sizeof text, "Create %s", path);
    ShowStatus(text);
}

void finish_box(const char* box) {
    MessageBox(box);
    ClearStatus();
    if (rt::getch() == 0) rt::getch();  // an extended key is two bytes
}

// The path of entry n's batch file into `out`.
void batch_path(char* out, uint8_t entry) {
    if (entry == 11) {
        JoinPath(out, DestDir, "DOS");
        JoinPath(out, out, "ACADQ7.BAT");
    } else {
        JoinPath(out, DestDir, entry == 10 ? "ACADQ7.BAT" : entry == 12 ? "SHADEQ7.BAT" : "3DSQ7.BAT");
    }
}

// Reads one line piece of at most SETTING_LINE characters into `line`
// without its line end; false at the end of the text.  A piece cut at the
// limit leaves the rest of its line for the next call.
bool read_piece(rt::Stream* in, char* line, int* pending) {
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
    line[n] = 0;
    return any;
}

}  // namespace

bool WriteLaunchBatch(const char* path, uint8_t entry) {
    rt::Stream* f = rt::fopen(path, "wt");
    if (!f) return false;
    const char* d = DestDir;
    const char* a = AdiDirectory;
    char driver[PATH_SIZE];
    JoinPath(driver, a, "RCP_Q7.EXP");
    rt::fprintf(f, "SET DSPADI=%s\n", driver);
    rt::fprintf(f, "SET RCPADI=%%DSPADI%%\n");
    rt::fprintf(f, "SET RDPADI=%%DSPADI%%\n");
    if (entry == 10) {
        char drv[PATH_SIZE];
        JoinPath(drv, d, "DRV");
        rt::fprintf(f, "SET ACAD=%s;%s\\SUPPORT;%s\\FONTS;%s\\ADS\n", d, d, d, d);
        rt::fprintf(f, "SET ACADCFG=%s\n", d);
        rt::fprintf(f, "SET ACADDRV=%s;%s\n", a, drv);
    } else if (entry == 11) {
        rt::fprintf(f, "SET ACAD=%s\\DOS;%s\\DOS\\SUPPORT;%s\\COMMON\\FONTS;%s\\DOS\\ADS;%s\\COMMON\\SUPPORT\n", d, d, d,
                    d, d);
        rt::fprintf(f, "SET ACADCFG=%s\\DOS\n", d);
        rt::fprintf(f, "SET ACADDRV=%s;%s\\DOS\\DRV\n", a, d);
    } else if (entry == 12) {
        rt::fprintf(f, "SET SHADECFG=%s\n", d);
        rt::fprintf(f, "SET SHADE=%s\\RMANSUPT\n", d);
    }
    if (d[0] && d[1] == ':') rt::fprintf(f, "%c:\n", d[0]);
    rt::fprintf(f, entry == 11 ? "CD %s\\DOS\n" : "CD %s\n", d);
    rt::fprintf(f, entry == 12 ? "SHADE %%1 %%2\n" : entry == 13 ? "3DS\n" : "ACAD\n");
    rt::fclose(f);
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
    char line[SETTING_LINE + 1];
    int pending = -1;
    bool ok = true;
    while (ok && read_piece(in, line, &pending)) {
        if (rt::strncmp(line, key, key_len) == 0 || rt::strncmp(line, commented, key_len + 1) == 0)
            ok = rt::fprintf(out, "%s = %s\n", key, value) >= 0;
        else
            ok = rt::fputs(line, out) >= 0 && rt::fputc('\n', out) >= 0;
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

// Entries 10, 11 and 12.
int16_t install_with_batch(uint8_t entry, const char* box) {
    if (!InstallAdiCommon()) return 0;
    char path[PATH_SIZE];
    batch_path(path, entry);
    show_create(path);
    if (!WriteLaunchBatch(path, entry)) return 0;
    if (entry == 10 || entry == 11) {
        char cfg[PATH_SIZE];
        if (entry == 11) {
            JoinPath(cfg, DestDir, "DOS");
            JoinPath(cfg, cfg, "ACAD.CFG");
        } else {
            JoinPath(cfg, DestDir, "ACAD.CFG");
        }
        rt::dos_delete(cfg);
    }
    finish_box(box);
    return 1;
}

}  // namespace

int16_t InstallAcadR12() { return install_with_batch(10, AcadBoxText); }
int16_t InstallAcadR13() { return install_with_batch(11, AcadBoxText); }
int16_t InstallAutoShade() { return install_with_batch(12, ShadeBoxText); }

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
    JoinPath(path, DestDir, "3DADI.CFG");
    rt::dos_delete(path);
    batch_path(path, 13);
    show_create(path);
    if (!WriteLaunchBatch(path, 13)) return 0;
    finish_box(StudioBoxText);
    return edited ? 1 : 0;
}

}  // namespace install
