// Names of compressed files: the last character of the extension is stored
// in the header and replaced by "_" in the name (HZTUNE.EXE is HZTUNE.EX_,
// FILE.C is FILE.C_, README is README._).

#include "expand/internal.h"
#include "rt/dos.h"
#include "rt/string.h"

namespace {

// The start of the extension: after the first "." of the last path
// component, or null without one.
char* find_extension(char* name) {
    char* last = name;
    for (char* p = name; *p; p++)
        if (*p == '\\' || *p == '/' || *p == ':') last = p + 1;
    char* dot = rt::strchr(last, '.');
    return dot ? dot + 1 : nullptr;
}

}  // namespace

int16_t ExpandCompressedName(const char* name, char* out) {
    size_t n = rt::strlen(name);
    if (n + 1 > EXPAND_NAME_MAX) return 0;
    char tmp[EXPAND_NAME_MAX];
    rt::strcpy(tmp, name);
    char* ext = find_extension(tmp);
    if (!ext) {
        if (n + 3 > EXPAND_NAME_MAX) return 0;
        rt::strcat(tmp, "._");
    } else if (rt::strlen(ext) < 3) {
        if (n + 2 > EXPAND_NAME_MAX) return 0;
        rt::strcat(tmp, "_");
    } else {
        ext[rt::strlen(ext) - 1] = '_';
    }
    rt::strcpy(out, tmp);
    return 1;
}

int16_t ExpandExpandedName(const char* name, uint8_t c, char* out) {
    if (rt::strlen(name) + 1 > EXPAND_NAME_MAX) return 0;
    char tmp[EXPAND_NAME_MAX];
    rt::strcpy(tmp, name);
    char* ext = find_extension(tmp);
    if (ext) {
        if (rt::isalpha(c)) {
            // The stored letter takes the case of the name's first letter.
            for (const char* p = tmp; *p; p++) {
                if (rt::isalpha((uint8_t)*p)) {
                    c = (uint8_t)(rt::islower((uint8_t)*p) ? rt::tolower(c) : rt::toupper(c));
                    break;
                }
            }
        }
        size_t len = rt::strlen(ext);
        if (len && ext[len - 1] == '_') ext[len - 1] = (char)c;
        if (!ext[0]) ext[-1] = 0;  // an empty extension loses its "."
    }
    rt::strcpy(out, tmp);
    return 1;
}

int16_t ExpandSameFile(const char* source, const char* dest) {
    char d[EXPAND_NAME_MAX], s[EXPAND_NAME_MAX];
    if (!rt::dos_truename(dest, d, sizeof d)) return 0;
    if (rt::dos_truename(source, s, sizeof s) && rt::strcmp(s, d) == 0) return 1;
    // ExpandOpenFile takes the compressed name when DOS finds no file of
    // the given one.  The disk is asked only when that name is the
    // destination's.
    char packed[EXPAND_NAME_MAX];
    if (!ExpandCompressedName(source, packed) || !rt::dos_truename(packed, s, sizeof s) || rt::strcmp(s, d) != 0)
        return 0;
    int16_t h = rt::dos_open(source, rt::DOS_READ);
    if (h >= 0) {
        rt::dos_close(h);
        return 0;
    }
    return rt::dos_error() == rt::DOSERR_FILE_NOT_FOUND;
}
