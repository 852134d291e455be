#include "hztune/app/profile.h"

#include "rt/dos.h"
#include "rt/path.h"
#include "rt/stream.h"
#include "rt/string.h"

namespace hztune {

void section_name_of(const char* piece, int16_t limit, char* out) {
    int16_t n = 0;
    if (piece[0] == '[')
        for (const char* p = piece + 1; *p && *p != ']' && n < limit - 1; p++) out[n++] = *p;
    out[n] = 0;
}

void key_name_of(const char* piece, int16_t limit, char* out) {
    int16_t n = 0;
    if (piece[0] != '[' && piece[0] != ';' && piece[0] != '=')
        for (const char* p = piece; *p && *p != '=' && n < limit; p++) out[n++] = *p;
    out[n] = 0;
}

namespace {

// The value after the first "=" among the first 100 characters, or null.
const char* value_of(const char* piece) {
    for (int16_t i = 0; i < PROFILE_PIECE && piece[i]; i++)
        if (piece[i] == '=') return piece + i + 1;
    return nullptr;
}

bool is_section(const char* piece, const char* section) {
    char name[PROFILE_HEADER_PIECE];
    if (piece[0] != '[') return false;
    section_name_of(piece, PROFILE_HEADER_PIECE, name);
    return rt::stricmp(name, section) == 0;
}

bool is_key(const char* piece, const char* key) {
    char name[PROFILE_HEADER_PIECE + 1];
    key_name_of(piece, PROFILE_PIECE, name);
    return name[0] && rt::stricmp(name, key) == 0;
}

bool ends_line(const char* piece) {
    size_t n = rt::strlen(piece);
    return n && piece[n - 1] == '\n';
}

// Opens the profile and finds `key` in `section`: 1 with the entry's piece in
// `piece`, 0 when missing, -1 when the file cannot be opened.  A piece that
// continues a longer line belongs to that line: it is never a header or an
// entry of its own.
int16_t find_entry(const char* section, const char* key, const char* path, char* piece) {
    rt::Stream* f = rt::fopen(path, "rt");
    if (!f) return -1;
    int16_t found = 0;
    char header[PROFILE_HEADER_PIECE];
    bool line_start = true;
    while (rt::fgets(header, sizeof header, f)) {
        bool starts = line_start;
        line_start = ends_line(header);
        if (!starts || !is_section(header, section)) continue;
        while (rt::fgets(piece, PROFILE_PIECE, f)) {
            starts = line_start;
            line_start = ends_line(piece);
            if (!starts) continue;
            if (piece[0] == '[') break;
            if (is_key(piece, key)) {
                found = 1;
                break;
            }
        }
        break;
    }
    rt::fclose(f);
    return found;
}

}  // namespace

void copy_profile_value(const char* piece, char* dest, int16_t size) {
    const char* v = value_of(piece);
    if (!v || size <= 0) return;
    size_t n = rt::strlen(v);
    if (n >= (size_t)size) n = (size_t)size - 1;
    rt::memcpy(dest, v, n);
    dest[n] = 0;
    for (char* p = dest; *p; p++)
        if (*p == '\r' || *p == '\n') {
            *p = 0;
            break;
        }
}

int16_t hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return (int16_t)(c - '0');
    if (c >= 'A' && c <= 'F') return (int16_t)(c - 'A' + 10);
    if (c >= 'a' && c <= 'f') return (int16_t)(c - 'a' + 10);
    return 0;
}

int16_t parse_profile_int(const char* piece, int16_t def) {
    const char* v = value_of(piece);
    if (!v || !rt::isdigit((uint8_t)v[0])) return def;
    uint16_t result = 0;
    if (v[1] == 'x' || v[1] == 'X') {
        for (const char* p = v + 2; rt::isxdigit((uint8_t)*p); p++)
            result = (uint16_t)(result * 16 + hex_digit_value(*p));
    } else {
        for (const char* p = v; rt::isdigit((uint8_t)*p); p++) result = (uint16_t)(result * 10 + (*p - '0'));
    }
    return (int16_t)result;
}

int16_t read_profile_string(const char* section, const char* key, const char* def, char* dest,
                            int16_t size, const char* path) {
    char piece[PROFILE_PIECE];
    int16_t found = find_entry(section, key, path, piece);
    if (found < 0) return -1;
    if (found) {
        copy_profile_value(piece, dest, size);
        return 1;
    }
    // The default, cut like a value to what the destination holds.
    if (size > 0) rt::strlcpy(dest, def, (size_t)size);
    return 0;
}

int16_t read_profile_int(const char* section, const char* key, int16_t def, const char* path) {
    char piece[PROFILE_PIECE];
    int16_t found = find_entry(section, key, path, piece);
    if (found < 0) return -1;
    return found ? parse_profile_int(piece, def) : def;
}

// --- The piece list -------------------------------------------------------

namespace {

bool grow_list(ProfileLines& l) {
    uint16_t cap = l.capacity ? (uint16_t)(l.capacity * 2) : 64;
    uint16_t seg;
    if (!rt::dos_alloc((uint16_t)(cap * 4u / 16 + 1), &seg)) return false;
    if (l.list_seg) {
        pc::copy_far(seg, 0, l.list_seg, 0, (uint16_t)(l.capacity * 4));
        rt::dos_free(l.list_seg);
    }
    l.list_seg = seg;
    l.capacity = cap;
    return true;
}

bool set_entry(ProfileLines& l, uint16_t i, uint16_t seg) {
    pc::poke16(l.list_seg, (uint16_t)(i * 4), 0);
    pc::poke16(l.list_seg, (uint16_t)(i * 4 + 2), seg);
    return true;
}

}  // namespace

ProfileLines load_profile_lines(const char* path) {
    ProfileLines l = {0, 0, 0, true};
    rt::Stream* f = rt::fopen(path, "rt");
    if (!f) return l;
    char piece[PROFILE_PIECE];
    while (rt::fgets(piece, sizeof piece, f)) {
        // One more entry for the piece and one for the null that ends the list.
        if ((uint32_t)l.count + 2 > l.capacity && !grow_list(l)) {
            l.complete = false;
            break;
        }
        uint16_t len = (uint16_t)rt::strlen(piece);
        uint16_t seg;
        if (!rt::dos_alloc((uint16_t)((len + 5) / 16 + 1), &seg)) {
            l.complete = false;
            break;
        }
        pc::copy_to_far(seg, 0, piece, (uint16_t)(len + 1));
        set_entry(l, l.count++, seg);
    }
    if (l.list_seg) set_entry(l, l.count, 0);
    if (rt::ferror(f)) l.complete = false;
    rt::fclose(f);
    return l;
}

void profile_piece(const ProfileLines& l, uint16_t i, char* buf) {
    uint16_t seg = pc::peek16(l.list_seg, (uint16_t)(i * 4 + 2));
    // The block holds the piece and its terminator, no more.
    uint16_t n = 0;
    while (n < PROFILE_PIECE - 1 && (buf[n] = (char)pc::peek8(seg, n)) != 0) n++;
    buf[n] = 0;
}

void free_profile_lines(ProfileLines& l) {
    for (uint16_t i = 0; i < l.count; i++) rt::dos_free(pc::peek16(l.list_seg, (uint16_t)(i * 4 + 2)));
    if (l.list_seg) rt::dos_free(l.list_seg);
    l = ProfileLines{0, 0, 0, true};
}

// --- The writer ------------------------------------------------------------

namespace {

// The temporary file beside the profile: same name, extension "$$$".
void temp_name_for(const char* path, char* out, size_t size) {
    char drive[rt::MAX_DRIVE], dir[rt::MAX_DIR], name[rt::MAX_FNAME];
    rt::splitpath(path, drive, dir, name, nullptr);
    rt::makepath(out, size, drive, dir, name, "$$$");
}

void write_entry(rt::Stream* f, const char* key, const char* value) { rt::fprintf(f, "%s=%s\n", key, value); }

}  // namespace

int16_t write_profile_string(const char* section, const char* key, const char* value, const char* path) {
    ProfileLines l = load_profile_lines(path);
    char temp[rt::MAX_PATH];
    temp_name_for(path, temp, sizeof temp);
    rt::Stream* f = l.complete ? rt::fopen(temp, "wt") : nullptr;
    if (f) {
        char piece[PROFILE_PIECE];
        uint16_t i = 0;
        bool in_section = false;
        bool line_start = true;  // the next piece begins a line
        // Up to and including the section's header.
        while (i < l.count && !in_section) {
            profile_piece(l, i++, piece);
            rt::fputs(piece, f);
            in_section = line_start && is_section(piece, section);
            line_start = ends_line(piece);
        }
        if (!in_section) {
            // A new section at the end, on a line of its own.
            if (!line_start) rt::fputs("\n", f);
            rt::fprintf(f, "[%s]\n", section);
            write_entry(f, key, value);
        } else {
            // The key block.  Pieces that continue a longer line go with it:
            // the block ends only where a line begins, and a replaced entry
            // loses all of its old line.
            bool written = false;
            bool dropping = false;
            while (i < l.count && !written) {
                profile_piece(l, i, piece);
                bool starts = line_start;
                if (starts) {
                    char c = piece[0];
                    if (c == '[' || c == '\r' || c == '\n' || c == ' ') break;
                    if (is_key(piece, key)) {
                        write_entry(f, key, value);
                        dropping = true;
                    }
                }
                i++;
                line_start = ends_line(piece);
                if (!dropping) rt::fputs(piece, f);
                if (dropping && line_start) written = true;
            }
            // An old entry cut off at the end of the file without a line end.
            if (dropping) written = true;
            if (!written) {
                if (!line_start) rt::fputs("\n", f);
                write_entry(f, key, value);
            }
            for (; i < l.count; i++) {
                profile_piece(l, i, piece);
                rt::fputs(piece, f);
            }
        }
        if (rt::fclose(f) != 0) {
            rt::dos_delete(temp);  // cut short (disk full): the old profile stays
        } else if (!rt::dos_delete(path) && rt::dos_error() != rt::DOSERR_FILE_NOT_FOUND) {
            rt::dos_delete(temp);  // the old one cannot be replaced (read-only)
        } else {
            // The complete new profile takes the old one's place.
            rt::dos_rename(temp, path);
        }
    }
    free_profile_lines(l);
    return 1;
}

}  // namespace hztune
