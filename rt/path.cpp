/*
 * Splits a DOS path into parts and joins parts into a path. splitpath() works from the front,
 * taking the drive, then the directory through its last separator, then the name up to its last
 * dot; makepath() appends in the same order and supplies missing separators.
 */
#include "rt/path.h"

#include "rt/string.h"

namespace rt {

namespace {

// With an output given, size must be at least 1, since size - 1 would wrap at 0; n = 0 stores an
// empty string.
void copy_part(char* out, size_t size, const char* from, size_t n) {
    if (!out) return;
    if (n > size - 1) n = size - 1;
    memcpy(out, from, n);
    out[n] = 0;
}

bool is_sep(char c) { return c == '\\' || c == '/'; }

}  // namespace

void splitpath(const char* path, char* drive, char* dir, char* fname, char* ext) {
    const char* p = path;
    if (p[0] && p[1] == ':') {
        copy_part(drive, MAX_DRIVE, p, 2);
        p += 2;
    } else {
        copy_part(drive, MAX_DRIVE, p, 0);
    }
    // The directory runs up to and including the last separator.
    const char* last_sep = nullptr;
    for (const char* q = p; *q; q++)
        if (is_sep(*q)) last_sep = q;
    const char* name = last_sep ? last_sep + 1 : p;
    copy_part(dir, MAX_DIR, p, (size_t)(name - p));
    // The extension starts at the last "." of the name.
    const char* dot = strrchr(name, '.');
    // The search began at name, so a dot in a directory does not count: "\A.B\C" gives "C" and an
    // empty extension.
    if (!dot) dot = name + strlen(name);
    copy_part(fname, MAX_FNAME, name, (size_t)(dot - name));
    copy_part(ext, MAX_EXT, dot, strlen(dot));
}

bool makepath(char* out, size_t size, const char* drive, const char* dir, const char* fname,
              const char* ext) {
    if (!size) return false;
    out[0] = 0;
    size_t need = 0;
    if (drive && drive[0]) {
        // Takes just the letter, so "C" and "C:" both give "C:".
        char d[3] = {drive[0], ':', 0};
        need = strlcat(out, d, size);
    }
    if (dir && dir[0]) {
        need = strlcat(out, dir, size);
        if (!is_sep(dir[strlen(dir) - 1])) need = strlcat(out, "\\", size);
    }
    if (fname) need = strlcat(out, fname, size);
    if (ext && ext[0]) {
        if (ext[0] != '.') need = strlcat(out, ".", size);
        need = strlcat(out, ext, size);
    }
    return need < size;
}

}  // namespace rt
