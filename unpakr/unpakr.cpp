// UNPAKR source destination: copies one file, expanding it when it is
// compressed, and creates the destination's directory when it is missing.
//
// The copy is written to a new file beside the destination (UNPAKR.$$0 to
// UNPAKR.$$9, whichever is free), which takes the destination's place only
// once it is whole: a copy that fails leaves an existing destination as it
// was and no partial file.  A device (CON, NUL, PRN...) is written to
// directly.

#include "unpakr/unpakr.h"

#include "expand/expand.h"
#include "rt/dos.h"
#include "rt/io.h"
#include "rt/path.h"
#include "rt/printf.h"
#include "rt/string.h"

int unpakr_main(int argc, char** argv) {
    ExpandResetState();
    if (argc != 3) {
        rt::printf("[Usage]: UNPAKR [source file] [destination file]\n");
        return 1;
    }
    const char* source = argv[1];
    const char* dest = argv[2];
    // The destination is emptied before the source is read: the same file
    // under another spelling would be lost.
    if (ExpandSameFile(source, dest)) {
        rt::printf("Source and destination are the same file\n");
        return 1;
    }

    // The destination's directory, without its closing backslash.
    char drive[rt::MAX_DRIVE], dir[rt::MAX_DIR];
    char path[rt::MAX_PATH];
    rt::splitpath(dest, drive, dir, nullptr, nullptr);
    rt::makepath(path, sizeof path, drive, dir, nullptr, nullptr);
    size_t n = rt::strlen(path);
    if (n && path[n - 1] == '\\') path[n - 1] = 0;
    // Only a missing path above it stops the copy; an existing directory
    // (or any other refusal) is left for the create to find out.
    if (rt::mkdir(path) != 0 && rt::errno_value() == rt::ERR_NOENT) {
        rt::printf("Fail to create directory %s\n", path);
        return 1;
    }

    int16_t in = ExpandOpenFile(source, 0);
    if (in == EXPAND_E_INPUT) {
        rt::printf("Fail to open %s\n", source);
        return 1;
    }
    // An existing destination must be one DOS lets us write (no directory,
    // no read-only file); a device is the target itself.
    bool existed = false, device = false;
    int16_t probe = rt::dos_open(dest, rt::DOS_WRITE);
    if (probe >= 0) {
        existed = true;
        device = rt::dos_is_device(probe);
        rt::dos_close(probe);
    }
    char temp[rt::MAX_PATH];
    const char* target = device ? dest : temp;
    bool usable = probe >= 0 || rt::dos_error() == rt::DOSERR_FILE_NOT_FOUND;
    if (!usable || (!device && !rt::create_temp_beside(drive, dir, "UNPAKR", temp, sizeof temp))) {
        rt::printf("Fail to create %s\n", dest);
        ExpandClose(in);
        return 1;
    }

    rt::printf("Copying %s to %s\r", source, dest);
    int16_t out = ExpandOpenFile(target, 1);
    if (out == EXPAND_E_INPUT) {
        rt::printf("\nFail to open %s\n", dest);
        ExpandClose(in);
        if (!device) rt::dos_delete(temp);
        return 1;
    }
    int32_t result = ExpandCopy(in, out);
    ExpandClose(in);
    ExpandClose(out);
    if (ExpandFailed(result)) {
        rt::printf("\nFail to copy from %s to %s\n", source, dest);
        if (!device) rt::dos_delete(temp);
        return 1;
    }
    // The whole copy takes the old file's place.  Should the rename fail
    // once the old file is gone, the copy stays under its temporary name.
    if (!device) {
        if (existed && !rt::dos_delete(dest)) {
            rt::printf("\nFail to create %s\n", dest);
            rt::dos_delete(temp);
            return 1;
        }
        if (!rt::dos_rename(temp, dest)) {
            rt::printf("\nFail to create %s\n", dest);
            if (!existed) rt::dos_delete(temp);
            return 1;
        }
    }
    rt::printf("\n");
    return 0;
}
