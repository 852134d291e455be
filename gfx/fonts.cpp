// Registration of the fonts of a .FON file, and font selection.
//
// The file: an MZ header whose 32-bit field at 3Ch gives the file offset
// of the NE header ("NE").  The NE header's 16-bit fields at 24h and 26h
// give the offsets, from the NE header, of the resource table and of the
// resident-name table that follows it.  The resource table is a 16-bit
// alignment shift, then type records, each a type ID (8000h + the type
// number), a count and four reserved bytes, followed by `count` resource
// records: offset and length in alignment units (so shifted left by the
// alignment shift to give bytes), flags, ID and four reserved bytes.  A
// type ID of 0 ends the table.  The font directory is type 7, each font
// type 8.
//
// A font resource (FNT, version 2.0 or 3.0) starts with a header, 118
// bytes in version 2.0 and 148 in 3.0, of which this layer reads:
//   0  version (0200h, 0300h)     2  size of the resource in bytes
//   66 type (bit 0: vector font)  74 ascent (rows above the baseline)
//   88 cell height                91 average character width
//   95 first character            96 last character
//   97 default character, relative to the first
//   105 offset of the face name (NUL-terminated)
//   118 (3.0 only) flags: bits 2-3 ABC spacing, bits 5-7 colour fonts
// The glyph table follows the header: one entry per character from the
// first to the last, a 16-bit width and the offset of the glyph's bitmap
// from the start of the resource, 16 bits in version 2.0 and 32 in 3.0.
//
// Nothing of the file is trusted: every offset and length is checked
// against the file before it is read, and every glyph against the loaded
// resource before the font counts as registered.

#include "gfx/fonts.h"

#include "gfx/font_table.h"
#include "rt/dos.h"
#include "rt/string.h"

namespace gfx {

FontTable font_table = {{}, 0, -1};

namespace {

uint16_t u16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }
uint32_t u32(const uint8_t* p) { return (uint32_t)u16(p) | (uint32_t)u16(p + 2) << 16; }

enum : uint16_t {
    MZ_HEADER = 64,
    MZ_NEW_HEADER = 0x3C,
    NE_HEADER = 64,
    NE_RESOURCE_TABLE = 0x24,
    NE_RESIDENT_NAMES = 0x26,
    TYPE_RECORD = 8,
    RESOURCE_RECORD = 12,
    RT_FONTDIR = 0x8007,
    RT_FONT = 0x8008,
    // An alignment shift past this would make a 16-bit offset overflow 32
    // bits.
    MAX_ALIGN_SHIFT = 15,
};

enum : uint16_t {
    FNT_VERSION = 0,
    FNT_SIZE = 2,
    FNT_TYPE = 66,
    FNT_ASCENT = 74,
    FNT_PIX_HEIGHT = 88,
    FNT_AVG_WIDTH = 91,
    FNT_FIRST_CHAR = 95,
    FNT_LAST_CHAR = 96,
    FNT_DEFAULT_CHAR = 97,
    FNT_FACE = 105,
    FNT_FLAGS = 118,
    FNT2_HEADER = 118,
    FNT3_HEADER = 148,
    FNT_TYPE_VECTOR = 0x0001,
    // Version 3.0 flags of fonts drawn otherwise than as one-colour glyph
    // bitmaps: ABC spacing, 16-colour, 256-colour and RGB fonts.
    FNT_FLAGS_NOT_DRAWN = 0x00EC,
};

// The open file: its handle and its size.
struct FontFile {
    int16_t handle;
    uint32_t size;
};

// Bytes pos..pos+n-1 of the file into buf: 0, FONT_FILE_DAMAGED when they
// are not all in the file, FONT_FILE_READ_ERROR when DOS fails.
int16_t read_at(const FontFile& f, uint32_t pos, void* buf, uint16_t n) {
    if (pos > f.size || n > f.size - pos) return FONT_FILE_DAMAGED;
    if (!rt::dos_seek(f.handle, (int32_t)pos, rt::DOS_SEEK_SET, nullptr)) return FONT_FILE_READ_ERROR;
    if (rt::dos_read(f.handle, buf, n) != n) return FONT_FILE_READ_ERROR;
    return 0;
}

// Gives back the blocks of the fonts from `first` on.
void drop_fonts_from(int16_t first) {
    while (font_table.count > first) {
        font_table.count--;
        rt::dos_free(font_table.font[font_table.count].seg);
    }
    if (font_table.selected >= font_table.count) font_table.selected = -1;
}

// The header (hdr, the resource's first `header` bytes) and every glyph
// of the font loaded into lf.seg, lf.size bytes; fills in lf.
int16_t check_font(LoadedFont& lf, const uint8_t* hdr, uint16_t header) {
    if (u16(hdr + FNT_TYPE) & FNT_TYPE_VECTOR) return FONT_FILE_UNSUPPORTED;
    if (lf.version == 0x300 && (u32(hdr + FNT_FLAGS) & FNT_FLAGS_NOT_DRAWN)) return FONT_FILE_UNSUPPORTED;
    uint16_t height = u16(hdr + FNT_PIX_HEIGHT);
    uint16_t avg_width = u16(hdr + FNT_AVG_WIDTH);
    uint16_t ascent = u16(hdr + FNT_ASCENT);
    if (height == 0 || height > 0x7FFF || avg_width > 0x7FFF || ascent > 0x7FFF) return FONT_FILE_DAMAGED;
    uint8_t first = hdr[FNT_FIRST_CHAR], last = hdr[FNT_LAST_CHAR], def = hdr[FNT_DEFAULT_CHAR];
    if (first > last || def > last - first) return FONT_FILE_DAMAGED;

    lf.table = header;
    lf.entry_size = lf.version == 0x200 ? 4 : 6;
    uint32_t entries = (uint32_t)(last - first + 1);
    if (entries * lf.entry_size > (uint32_t)(lf.size - lf.table)) return FONT_FILE_DAMAGED;
    pc::FarBytes v(lf.seg, lf.size);
    for (uint32_t i = 0; i < entries; i++) {
        uint16_t at = (uint16_t)(lf.table + i * lf.entry_size);
        uint8_t e[6];
        for (uint8_t k = 0; k < lf.entry_size; k++) e[k] = v.get((uint16_t)(at + k));
        uint32_t width = u16(e);
        uint32_t bits = lf.entry_size == 4 ? u16(e + 2) : u32(e + 2);
        uint32_t bytes = (width + 7) / 8 * height;
        if (bits > lf.size || bytes > lf.size - bits) return FONT_FILE_DAMAGED;
    }
    uint32_t face = u32(hdr + FNT_FACE);
    if (face >= lf.size) return FONT_FILE_DAMAGED;
    uint16_t n = 0;
    while (v.get((uint16_t)(face + n)) != 0) {
        if (++n >= MAX_FACE || face + n >= lf.size) return FONT_FILE_DAMAGED;
    }

    lf.first_char = first;
    lf.last_char = last;
    lf.default_char = (uint8_t)(first + def);
    lf.height = (int16_t)height;
    lf.avg_width = (int16_t)avg_width;
    lf.ascent = (int16_t)ascent;
    lf.face = (uint16_t)face;
    return 0;
}

// The font resource at off, len bytes of the file, into a block of its
// own, registered once checked.
int16_t load_font(const FontFile& f, uint32_t off, uint32_t len) {
    if (font_table.count >= MAX_FONTS) return FONT_TABLE_FULL;
    if (len < FNT2_HEADER) return FONT_FILE_DAMAGED;
    uint8_t hdr[FNT3_HEADER];
    int16_t r = read_at(f, off, hdr, (uint16_t)(len < FNT3_HEADER ? len : (uint32_t)FNT3_HEADER));
    if (r < 0) return r;
    uint16_t version = u16(hdr + FNT_VERSION);
    if (version == 0x100) return FONT_FILE_UNSUPPORTED;
    if (version != 0x200 && version != 0x300) return FONT_FILE_DAMAGED;
    uint16_t header = version == 0x200 ? FNT2_HEADER : FNT3_HEADER;
    uint32_t size = u32(hdr + FNT_SIZE);
    if (len < header || size < header || size > len) return FONT_FILE_DAMAGED;
    if (size > 0xFFFF) return FONT_FILE_UNSUPPORTED;

    uint16_t seg;
    if (!rt::dos_alloc((uint16_t)((size + 15) >> 4), &seg)) return FONT_NO_MEMORY;
    // Counted from here on, so that a failure below gives the block back.
    LoadedFont& lf = font_table.font[font_table.count++];
    lf.seg = seg;
    lf.size = (uint16_t)size;
    lf.version = version;
    if (!rt::dos_seek(f.handle, (int32_t)off, rt::DOS_SEEK_SET, nullptr)) return FONT_FILE_READ_ERROR;
    if (rt::dos_read_far(f.handle, seg, 0, lf.size) != lf.size) return FONT_FILE_READ_ERROR;
    // From here on only the loaded copy counts.
    pc::copy_from_far(hdr, seg, 0, header);
    if (u16(hdr + FNT_VERSION) != version || u32(hdr + FNT_SIZE) != size) return FONT_FILE_DAMAGED;
    return check_font(lf, hdr, header);
}

// Every font of the open file: the number registered, or a failure (the
// fonts loaded so far still in the table).
int16_t read_fonts(FontFile& f) {
    uint32_t end = 0;
    if (!rt::dos_seek(f.handle, 0, rt::DOS_SEEK_END, &end)) return FONT_FILE_READ_ERROR;
    f.size = end;

    uint8_t h[NE_HEADER];
    if (f.size < MZ_HEADER) return FONT_FILE_NOT_FONTS;
    int16_t r = read_at(f, 0, h, MZ_HEADER);
    if (r < 0) return r;
    if (h[0] != 'M' || h[1] != 'Z') return FONT_FILE_NOT_FONTS;
    uint32_t ne = u32(h + MZ_NEW_HEADER);
    if (ne > f.size || f.size - ne < NE_HEADER) return FONT_FILE_NOT_FONTS;
    r = read_at(f, ne, h, NE_HEADER);
    if (r < 0) return r;
    if (h[0] != 'N' || h[1] != 'E') return FONT_FILE_NOT_FONTS;
    uint32_t table = ne + u16(h + NE_RESOURCE_TABLE);
    uint32_t names = ne + u16(h + NE_RESIDENT_NAMES);
    if (table == names) return FONT_FILE_NOT_FONTS;  // no resources at all
    // The table ends where the resident names begin, or, when they come
    // first, at the end of the file.
    uint32_t table_end = names > table && names < f.size ? names : f.size;

    uint8_t rec[RESOURCE_RECORD];
    if ((r = read_at(f, table, rec, 2)) < 0) return r;
    uint16_t shift = u16(rec);
    if (shift > MAX_ALIGN_SHIFT) return FONT_FILE_DAMAGED;
    uint32_t pos = table + 2;
    bool directory = false;
    int16_t added = 0;
    for (;;) {
        if (pos + 2 > table_end) return FONT_FILE_DAMAGED;
        if ((r = read_at(f, pos, rec, 2)) < 0) return r;
        uint16_t type = u16(rec);
        if (type == 0) break;
        if (pos + TYPE_RECORD > table_end) return FONT_FILE_DAMAGED;
        if ((r = read_at(f, pos, rec, TYPE_RECORD)) < 0) return r;
        uint32_t count = u16(rec + 2);
        pos += TYPE_RECORD;
        if (count * RESOURCE_RECORD > table_end - pos) return FONT_FILE_DAMAGED;
        for (uint32_t i = 0; i < count; i++, pos += RESOURCE_RECORD) {
            if ((r = read_at(f, pos, rec, RESOURCE_RECORD)) < 0) return r;
            uint32_t off = (uint32_t)u16(rec) << shift;
            uint32_t len = (uint32_t)u16(rec + 2) << shift;
            if (off > f.size || len > f.size - off) return FONT_FILE_DAMAGED;
            if (type == RT_FONTDIR) {
                if (len < 2) return FONT_FILE_DAMAGED;  // not even its count
                directory = true;
            } else if (type == RT_FONT) {
                if ((r = load_font(f, off, len)) < 0) return r;
                added++;
            }
        }
    }
    if (!directory) return FONT_FILE_NOT_FONTS;
    if (!added) return FONT_FILE_NO_FONTS;
    return added;
}

// The face name of a registered font, into out (MAX_FACE bytes).
void face_of(const LoadedFont& f, char* out) {
    pc::FarBytes v(f.seg, f.size);
    int16_t n = 0;
    for (; n < MAX_FACE - 1; n++) {
        out[n] = (char)v.get((uint16_t)(f.face + n));
        if (!out[n]) break;
    }
    out[n] = 0;
}

// What an option string asks for.
struct Request {
    char face[MAX_FACE];
    bool has_face, has_height, has_width, best;
    int16_t height, width;
};

bool parse_number(const char*& s, int16_t* out) {
    if (!rt::isdigit(*s)) return false;
    int32_t v = 0;
    while (rt::isdigit(*s)) {
        v = v * 10 + (*s++ - '0');
        if (v > 0x7FFF) return false;
    }
    *out = (int16_t)v;
    return true;
}

bool parse_options(const char* s, Request* q) {
    q->has_face = q->has_height = q->has_width = q->best = false;
    q->height = q->width = 0;
    q->face[0] = 0;
    while (*s) {
        char c = (char)rt::tolower((uint8_t)*s++);
        if (rt::isspace(c)) continue;
        switch (c) {
        case 't': {
            if (*s++ != '\'') return false;
            int16_t n = 0;
            while (*s && *s != '\'') {
                if (n >= MAX_FACE - 1) return false;  // no face is that long
                q->face[n++] = *s++;
            }
            if (*s++ != '\'') return false;
            q->face[n] = 0;
            q->has_face = true;
            break;
        }
        case 'h':
            if (!parse_number(s, &q->height)) return false;
            q->has_height = true;
            break;
        case 'w':
            if (!parse_number(s, &q->width)) return false;
            q->has_width = true;
            break;
        case 'b':
            q->best = true;
            break;
        default:
            return false;
        }
    }
    return true;
}

int16_t distance(int16_t a, int16_t b) { return (int16_t)(a > b ? a - b : b - a); }

}  // namespace

int16_t register_font_file(const char* path) {
    int16_t h = rt::dos_open(path, rt::DOS_READ);
    if (h < 0) {
        uint16_t e = rt::dos_error();
        if (e == rt::DOSERR_FILE_NOT_FOUND || e == rt::DOSERR_PATH_NOT_FOUND) return FONT_FILE_NOT_FOUND;
        return FONT_FILE_READ_ERROR;
    }
    int16_t before = font_table.count;
    FontFile f = {h, 0};
    int16_t r = read_fonts(f);
    rt::dos_close(h);
    if (r < 0) drop_fonts_from(before);
    return r;
}

void unregister_fonts() {
    drop_fonts_from(0);
    font_table.selected = -1;
}

void reset_fonts() {
    font_table.count = 0;
    font_table.selected = -1;
}

// Selection.  The candidates are the registered fonts of the face named
// (compared case-insensitively), or all of them when no face is named.
//
// Without "b": the first registered candidate whose cell height is the
// height asked for and whose average width is the width asked for (a
// dimension not given matches any).
//
// With "b", best fit: the candidate nearest in cell height (|height - h|,
// 0 for every font when no height is given); among those equally near,
// the one nearest in average width (likewise); among those equally near
// in both, the smaller height, then the smaller width (a font a little
// too small stays inside the room laid out for the text, one a little too
// large may not); and among fonts equal in all of that, the one registered
// first.  Best fit finds a font whenever the face has one.
int16_t select_font(const char* options) {
    font_table.selected = -1;
    Request q;
    if (!options || !parse_options(options, &q)) return 0;
    int16_t chosen = -1;
    for (int16_t i = 0; i < font_table.count; i++) {
        const LoadedFont& f = font_table.font[i];
        if (q.has_face) {
            char face[MAX_FACE];
            face_of(f, face);
            if (rt::stricmp(face, q.face) != 0) continue;
        }
        int16_t dh = q.has_height ? distance(f.height, q.height) : 0;
        int16_t dw = q.has_width ? distance(f.avg_width, q.width) : 0;
        if (!q.best) {
            if (dh == 0 && dw == 0) {
                chosen = i;
                break;
            }
            continue;
        }
        if (chosen < 0) {
            chosen = i;
            continue;
        }
        const LoadedFont& c = font_table.font[chosen];
        int16_t ch = q.has_height ? distance(c.height, q.height) : 0;
        int16_t cw = q.has_width ? distance(c.avg_width, q.width) : 0;
        bool better = dh != ch                      ? dh < ch
                      : dw != cw                    ? dw < cw
                      : f.height != c.height        ? f.height < c.height
                                                    : f.avg_width < c.avg_width;
        if (better) chosen = i;
    }
    font_table.selected = chosen;
    return chosen >= 0 ? 1 : 0;
}

int16_t font_count() { return font_table.count; }

bool font_info(int16_t index, FontInfo* out) {
    if (index < 0 || index >= font_table.count) return false;
    const LoadedFont& f = font_table.font[index];
    out->version = f.version;
    out->height = f.height;
    out->avg_width = f.avg_width;
    out->ascent = f.ascent;
    out->first_char = f.first_char;
    out->last_char = f.last_char;
    out->default_char = f.default_char;
    face_of(f, out->face);
    return true;
}

int16_t selected_font() { return font_table.selected; }

}  // namespace gfx
