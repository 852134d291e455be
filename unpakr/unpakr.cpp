// UNPAKR source destination: copies one file, expanding it when it is
// compressed, and creates the destination's directory when it is missing.

#include "unpakr/unpakr.h"

#include "expand/expand.h"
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
    int16_t made = rt::open(dest, rt::OPEN_RDWR | rt::OPEN_CREAT | rt::OPEN_TRUNC, rt::PERM_READ | rt::PERM_WRITE);
    if (made < 0) {
        rt::printf("Fail to create %s\n", dest);
        ExpandClose(in);
        return 1;
    }
    rt::close(made);

    rt::printf("Copying %s to %s\r", source, dest);
    int16_t out = ExpandOpenFile(dest, 1);
    if (out == EXPAND_E_INPUT) {
        rt::printf("\nFail to open %s\n", dest);
        ExpandClose(in);
        return 1;
    }
    int32_t result = ExpandCopy(in, out);
    ExpandClose(in);
    ExpandClose(out);
    if (result >= -8 && result <= -1) {
        rt::printf("\nFail to copy from %s to %s\n", source, dest);
        return 1;
    }
    rt::printf("\n");
    return 0;
}
