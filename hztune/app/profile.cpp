#include "hztune/app/profile.h"

#include "rt/dos.h"
#include "rt/io.h"
#include "rt/path.h"
#include "rt/stream.h"
#include "rt/string.h"

namespace hztune {

int16_t section_name_of(const char* piece, int16_t limit, char* out) {
    out[0] = 0;
    if (piece[0] != '[') return -1;
    int16_t n = 0;
    for (const char* p = piece + 1; *p && n < limit - 1; p++, n++) {
        if (*p == ']') {
            rt::memcpy(out, piece + 1, (size_t)n);
            out[n] = 0;
            return n;
        }
    }
    return -1;  // no "]": not a header of any section
}

int16_t key_name_of(const char* piece, int16_t limit, char* out) {
    out[0] = 0;
    if (piece[0] == '[' || piece[0] == ';' || piece[0] == '=') return -1;
    int16_t n = 0;
    for (const char* p = piece; *p && n < limit; p++, n++) {
        if (*p == '=') {
            rt::memcpy(out, piece, (size_t)n);
            out[n] = 0;
            return n;
        }
    }
    return -1;  // no "=": not an entry
}

namespace {

// A line piece as read: its characters (the line end, if it ends the line,
// as one LF), their count, and how the line end was written in the file.
struct Piece {
    char text[PROFILE_HEADER_PIECE];
    uint16_t len;
    uint8_t flags;
};

bool ends_line(const Piece& p) { return p.len && p.text[p.len - 1] == '\n'; }

// Reads a file in pieces with the text-mode rules (CR LF is one line end, a
// 1Ah ends the text) from a binary stream, so that a bare LF and a lone CR
// can be written back as they were.
struct PieceReader {
    rt::Stream* f;
    int16_t ahead;  // the byte read after a lone CR, or -1
    int16_t ended;  // 0 while the text goes on; then the 1Ah that ended it,
                    // or -1 at the end of the file
};

int16_t next_byte(PieceReader& r) {
    if (r.ahead >= 0) {
        int16_t c = r.ahead;
        r.ahead = -1;
        return c;
    }
    return (int16_t)rt::fgetc(r.f);
}

// The next piece of at most size - 1 characters; false at the end of the
// text (or at a read error: see rt::ferror).
bool read_piece(PieceReader& r, Piece& p, uint16_t size) {
    p.len = 0;
    p.flags = 0;
    while (!r.ended && p.len < size - 1) {
        int16_t c = next_byte(r);
        if (c < 0 || c == 0x1A) {
            r.ended = c;
            break;
        }
        if (c == '\r') {
            int16_t n = next_byte(r);
            if (n == '\n') {
                p.text[p.len++] = '\n';
                break;
            }
            r.ahead = n;
        } else if (c == '\n') {
            p.flags |= PIECE_BARE_LF;
            p.text[p.len++] = '\n';
            break;
        }
        p.text[p.len++] = (char)c;
    }
    p.text[p.len] = 0;
    return p.len != 0;
}

PieceReader open_reader(const char* path) {
    PieceReader r = {rt::fopen(path, "rb"), -1, 0};
    return r;
}

// The value after the first "=" among the first 100 characters, or null.
// (Only pieces whose key matched get here: no NUL comes before that "=".)
const char* value_of(const char* piece) {
    for (int16_t i = 0; i < PROFILE_PIECE && piece[i]; i++)
        if (piece[i] == '=') return piece + i + 1;
    return nullptr;
}

bool is_section(const Piece& p, const char* section) {
    char name[PROFILE_HEADER_PIECE];
    return section_name_of(p.text, PROFILE_HEADER_PIECE, name) >= 0 && rt::stricmp(name, section) == 0;
}

bool is_key(const Piece& p, const char* key) {
    char name[PROFILE_HEADER_PIECE + 1];
    return key_name_of(p.text, PROFILE_PIECE, name) > 0 && rt::stricmp(name, key) == 0;
}

// Opens the profile and finds `key` in `section`: 1 with the entry's piece in
// `piece`, 0 when missing, -1 when the file cannot be opened or a read fails
// before the entry is found.  A piece that continues a longer line belongs
// to that line: it is never a header or an entry of its own.
int16_t find_entry(const char* section, const char* key, const char* path, Piece& piece) {
    PieceReader r = open_reader(path);
    if (!r.f) return -1;
    int16_t found = 0;
    Piece header;
    bool line_start = true;
    while (read_piece(r, header, PROFILE_HEADER_PIECE)) {
        bool starts = line_start;
        line_start = ends_line(header);
        if (!starts || !is_section(header, section)) continue;
        while (read_piece(r, piece, PROFILE_PIECE)) {
            starts = line_start;
            line_start = ends_line(piece);
            if (!starts) continue;
            if (piece.text[0] == '[') break;
            if (is_key(piece, key)) {
                found = 1;
                break;
            }
        }
        break;
    }
    if (!found && rt::ferror(r.f)) found = -1;
    rt::fclose(r.f);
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
    Piece piece;
    int16_t found = find_entry(section, key, path, piece);
    if (found < 0) return -1;
    if (found) {
        copy_profile_value(piece.text, dest, size);
        return 1;
    }
    // The default, cut like a value to what the destination holds.
    if (size > 0) rt::strlcpy(dest, def, (size_t)size);
    return 0;
}

int16_t read_profile_int(const char* section, const char* key, int16_t def, const char* path) {
    Piece piece;
    int16_t found = find_entry(section, key, path, piece);
    if (found < 0) return -1;
    return found ? parse_profile_int(piece.text, def) : def;
}

int16_t profile_readable(const char* path) {
    PieceReader r = open_reader(path);
    if (!r.f) return 0;
    Piece p;
    while (read_piece(r, p, PROFILE_PIECE)) {
    }
    bool ok = !rt::ferror(r.f);
    rt::fclose(r.f);
    return ok ? 1 : 0;
}

// --- The piece list -------------------------------------------------------

namespace {

// A piece's block: its length (16 bits), its flags, then its characters.
enum { BLOCK_LEN = 0, BLOCK_FLAGS = 2, BLOCK_TEXT = 3 };

bool grow_list(ProfileLines& l) {
    // At most 8192 entries, so that the list stays inside one segment (a
    // profile of 800 KB would not fit in DOS memory anyway).
    if (l.capacity >= 8192) return false;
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

void set_entry(ProfileLines& l, uint16_t i, uint16_t seg) {
    pc::poke16(l.list_seg, (uint16_t)(i * 4), 0);
    pc::poke16(l.list_seg, (uint16_t)(i * 4 + 2), seg);
}

}  // namespace

ProfileLines load_profile_lines(const char* path) {
    ProfileLines l = {0, 0, 0, true};
    PieceReader r = open_reader(path);
    if (!r.f) {
        // A missing profile is an empty one; any other failure (a drive that
        // is not ready, no handle left) says nothing of what the file holds.
        l.complete = rt::dos_error() == rt::DOSERR_FILE_NOT_FOUND;
        return l;
    }
    Piece piece;
    while (read_piece(r, piece, PROFILE_PIECE)) {
        // One more entry for the piece and one for the null that ends the list.
        if ((uint32_t)l.count + 2 > l.capacity && !grow_list(l)) {
            l.complete = false;
            break;
        }
        uint16_t seg;
        if (!rt::dos_alloc((uint16_t)((piece.len + 5) / 16 + 1), &seg)) {
            l.complete = false;
            break;
        }
        pc::poke16(seg, BLOCK_LEN, piece.len);
        pc::poke8(seg, BLOCK_FLAGS, piece.flags);
        pc::copy_to_far(seg, BLOCK_TEXT, piece.text, piece.len);
        set_entry(l, l.count++, seg);
    }
    if (l.list_seg) set_entry(l, l.count, 0);
    if (rt::ferror(r.f)) l.complete = false;
    rt::fclose(r.f);
    return l;
}

uint16_t profile_piece(const ProfileLines& l, uint16_t i, char* buf, uint8_t* flags) {
    uint16_t seg = pc::peek16(l.list_seg, (uint16_t)(i * 4 + 2));
    uint16_t n = pc::peek16(seg, BLOCK_LEN);
    if (n > PROFILE_PIECE - 1) n = PROFILE_PIECE - 1;  // never more than was stored
    pc::copy_from_far(buf, seg, BLOCK_TEXT, n);
    buf[n] = 0;
    if (flags) *flags = pc::peek8(seg, BLOCK_FLAGS);
    return n;
}

void free_profile_lines(ProfileLines& l) {
    for (uint16_t i = 0; i < l.count; i++) rt::dos_free(pc::peek16(l.list_seg, (uint16_t)(i * 4 + 2)));
    if (l.list_seg) rt::dos_free(l.list_seg);
    l = ProfileLines{0, 0, 0, true};
}

// --- The writer ------------------------------------------------------------

namespace {

// Buffered binary output to a DOS handle that remembers any failed or short
// write (a full disk writes fewer bytes than asked).
struct Output {
    int16_t handle;
    uint16_t used;
    bool failed;
    uint8_t buf[256];
};

Output out;

void flush_out() {
    if (out.used && !out.failed && rt::dos_write(out.handle, out.buf, out.used) != out.used) out.failed = true;
    out.used = 0;
}

void put_bytes(const char* p, uint16_t n) {
    for (uint16_t i = 0; i < n; i++) {
        if (out.used == sizeof out.buf) flush_out();
        out.buf[out.used++] = (uint8_t)p[i];
    }
}

void put_text(const char* s) { put_bytes(s, (uint16_t)rt::strlen(s)); }

// A piece as the file had it: its line end CR LF, or LF alone.
void put_piece(const Piece& p) {
    if (!ends_line(p)) return put_bytes(p.text, p.len);
    put_bytes(p.text, (uint16_t)(p.len - 1));
    put_text(p.flags & PIECE_BARE_LF ? "\n" : "\r\n");
}

void put_entry(const char* key, const char* value) {
    put_text(key);
    put_text("=");
    put_text(value);
    put_text("\r\n");
}

void get_piece(const ProfileLines& l, uint16_t i, Piece& p) { p.len = profile_piece(l, i, p.text, &p.flags); }

// The profile's bytes from the 1Ah that ended its text to its end, exactly
// as they stand (none when no 1Ah came): what a text reader never sees is no
// business of ours to drop.
void put_tail(const char* path) {
    PieceReader r = open_reader(path);
    if (!r.f) {
        out.failed = true;
        return;
    }
    Piece p;
    while (read_piece(r, p, PROFILE_PIECE)) {
    }
    for (int16_t c = r.ended; c >= 0; c = (int16_t)rt::fgetc(r.f)) {
        char b = (char)c;
        put_bytes(&b, 1);
    }
    if (rt::ferror(r.f)) out.failed = true;
    rt::fclose(r.f);
}

// The new profile from the old pieces and the one entry.
void write_pieces(const ProfileLines& l, const char* section, const char* key, const char* value) {
    Piece piece;
    uint16_t i = 0;
    bool in_section = false;
    bool line_start = true;  // the next piece begins a line
    // Up to and including the section's header.
    while (i < l.count && !in_section) {
        get_piece(l, i++, piece);
        put_piece(piece);
        in_section = line_start && is_section(piece, section);
        line_start = ends_line(piece);
    }
    if (!in_section) {
        // A new section at the end, on a line of its own.
        if (!line_start) put_text("\r\n");
        put_text("[");
        put_text(section);
        put_text("]\r\n");
        put_entry(key, value);
        return;
    }
    // The key block.  Pieces that continue a longer line go with it: the
    // block ends only where a line begins, and a replaced entry loses all of
    // its old line.
    bool written = false;
    bool dropping = false;
    while (i < l.count && !written) {
        get_piece(l, i, piece);
        if (line_start) {
            char c = piece.text[0];
            if (c == '[' || c == '\r' || c == '\n' || c == ' ') break;
            if (is_key(piece, key)) {
                put_entry(key, value);
                dropping = true;
            }
        }
        i++;
        line_start = ends_line(piece);
        if (!dropping) put_piece(piece);
        if (dropping && line_start) written = true;
    }
    // An old entry cut off at the end of the file without a line end.
    if (dropping) written = true;
    if (!written) {
        if (!line_start) put_text("\r\n");
        put_entry(key, value);
    }
    for (; i < l.count; i++) {
        get_piece(l, i, piece);
        put_piece(piece);
    }
}

}  // namespace

int16_t write_profile_string(const char* section, const char* key, const char* value, const char* path) {
    int16_t attr = rt::dos_get_attr(path);
    if (attr < 0 && rt::dos_error() != rt::DOSERR_FILE_NOT_FOUND) return 0;  // not ready, no such path
    if (attr >= 0 && (attr & (rt::DOS_ATTR_READONLY | rt::DOS_ATTR_DIRECTORY | rt::DOS_ATTR_LABEL))) return 0;
    ProfileLines l = load_profile_lines(path);
    if (!l.complete) {
        free_profile_lines(l);
        return 0;
    }
    // The new profile is written under a name of its own beside the old one,
    // HZTUNE.$$0 .. HZTUNE.$$9, the first that no file or directory has.
    char drive[rt::MAX_DRIVE], dir[rt::MAX_DIR], name[rt::MAX_FNAME], temp[rt::MAX_PATH];
    rt::splitpath(path, drive, dir, name, nullptr);
    if (!rt::create_temp_beside(drive, dir, name, temp, sizeof temp)) {
        free_profile_lines(l);
        return 0;
    }
    // Created again, now ours, with the attributes the profile will keep.
    uint8_t keep = attr >= 0 ? (uint8_t)(attr & (rt::DOS_ATTR_HIDDEN | rt::DOS_ATTR_SYSTEM)) : 0;
    out.handle = rt::dos_create(temp, (uint8_t)(keep | rt::DOS_ATTR_ARCHIVE));
    if (out.handle < 0) {
        free_profile_lines(l);
        rt::dos_delete(temp);
        return 0;
    }
    out.used = 0;
    out.failed = false;
    // Every new line goes before the 1Ah that ends the text, where a reader
    // sees it; the bytes from that 1Ah on follow unchanged.
    write_pieces(l, section, key, value);
    free_profile_lines(l);
    if (attr >= 0) put_tail(path);
    flush_out();
    if (!rt::dos_close(out.handle)) out.failed = true;
    if (out.failed) {
        rt::dos_delete(temp);  // cut short (disk full, write error): the old profile stays
        return 0;
    }
    if (attr >= 0 && !rt::dos_delete(path) && rt::dos_error() != rt::DOSERR_FILE_NOT_FOUND) {
        rt::dos_delete(temp);  // the old one cannot be replaced
        return 0;
    }
    // The complete new profile takes the old one's place; when even that
    // fails, it stays under the temporary name rather than being lost.
    return rt::dos_rename(temp, path) ? 1 : 0;
}

}  // namespace hztune
