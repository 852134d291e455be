#include "rt/io.h"

#include "rt/dos.h"
#include "rt/path.h"
#include "rt/string.h"

namespace rt {

namespace {
int last_errno;

int fail(int e) {
    last_errno = e;
    return -1;
}

int fail_dos() { return fail(errno_from_dos(dos_error())); }
}  // namespace

int errno_value() { return last_errno; }

int errno_from_dos(uint16_t e) {
    switch (e) {
    case DOSERR_FILE_NOT_FOUND:
    case DOSERR_PATH_NOT_FOUND:
    case DOSERR_INVALID_DRIVE:
        return ERR_NOENT;
    case DOSERR_TOO_MANY_FILES:
        return ERR_MFILE;
    case DOSERR_ACCESS_DENIED:
        return ERR_ACCES;
    case DOSERR_INVALID_HANDLE:
        return ERR_BADF;
    case DOSERR_NO_MEMORY:
        return ERR_NOMEM;
    default:
        return ERR_INVAL;
    }
}

int16_t open(const char* name, int flags, int perm) {
    uint8_t mode = (uint8_t)(flags & 3);
    if (flags & OPEN_CREAT) {
        bool exists = dos_get_attr(name) >= 0;
        if (exists && (flags & OPEN_EXCL)) return (int16_t)fail(ERR_EXIST);
        if (!exists || (flags & OPEN_TRUNC)) {
            // Create (or truncate) the file; DOS opens it for reading and writing.
            uint8_t attr = (perm & PERM_WRITE) ? 0 : DOS_ATTR_READONLY;
            int16_t h = dos_create(name, attr);
            if (h < 0) return (int16_t)fail_dos();
            return h;
        }
    }
    int16_t h = dos_open(name, mode);
    if (h < 0) return (int16_t)fail_dos();
    if (flags & OPEN_TRUNC) {
        // A write of zero bytes cuts the file at the file pointer.
        if (dos_write(h, "", 0) < 0) {
            int e = errno_from_dos(dos_error());
            dos_close(h);
            return (int16_t)fail(e);
        }
    }
    return h;
}

int close(int16_t h) { return dos_close(h) ? 0 : fail_dos(); }

int mkdir(const char* path) {
    if (!path[0] || (path[1] == ':' && !path[2])) return fail(ERR_ACCES);
    if (!dos_mkdir(path)) return fail_dos();
    return 0;
}

bool create_temp_beside(const char* drive, const char* dir, const char* stem, char* path, size_t size) {
    // Straight onto DOS rather than through open(): the same test and the
    // same create, without pulling open() into a program that needs only this.
    for (char digit = '0'; digit <= '9'; digit++) {
        char ext[5] = {'.', '$', '$', digit, 0};
        if (!makepath(path, size, drive, dir, stem, ext)) return false;
        if (dos_get_attr(path) >= 0) continue;  // a file or directory has the name
        int16_t h = dos_create(path, 0);
        if (h < 0) return false;
        dos_close(h);
        return true;
    }
    return false;
}

}  // namespace rt
