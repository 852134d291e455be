// Windows raster font files (.FON) built in memory for the font tests and
// the font fuzz target: FNT 2.0 and 3.0 resources from glyphs drawn as
// text, an MZ header and an NE header with a resource table around them,
// and where each part went, so that a test can damage one field.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace fon {

// A glyph as rows of '#' (ink) and '.' (background), all `width` long.
struct Glyph {
    std::vector<std::string> rows;
    uint16_t width() const { return rows.empty() ? 0 : (uint16_t)rows[0].size(); }
};

struct Font {
    uint16_t version = 0x300;
    std::string face = "Test Face";
    uint16_t height = 8;
    uint16_t avg_width = 5;
    uint16_t ascent = 6;
    uint8_t first = 0x20, last = 0x7E;
    uint8_t default_char = '?';  // a code; stored relative to `first`
    uint16_t type = 0;           // dfType; bit 0 a vector font
    uint32_t flags = 0x0012;     // version 3.0 dfFlags
    // Glyphs by code; every other code of first..last is blank, blank_width wide.
    std::map<uint8_t, Glyph> glyphs;
    uint16_t blank_width = 4;

    Glyph glyph(uint8_t c) const {
        auto it = glyphs.find(c);
        if (it != glyphs.end()) return it->second;
        return Glyph{std::vector<std::string>(height, std::string(blank_width, '.'))};
    }
};

inline void put16(std::string& s, size_t at, uint16_t v) {
    s[at] = (char)(v & 0xFF);
    s[at + 1] = (char)(v >> 8);
}
inline void put32(std::string& s, size_t at, uint32_t v) {
    put16(s, at, (uint16_t)v);
    put16(s, at + 2, (uint16_t)(v >> 16));
}
inline uint16_t get16(const std::string& s, size_t at) {
    return (uint16_t)((uint8_t)s[at] | (uint8_t)s[at + 1] << 8);
}
inline uint32_t get32(const std::string& s, size_t at) { return get16(s, at) | (uint32_t)get16(s, at + 2) << 16; }

// Field offsets of the FNT header.
enum : size_t {
    F_VERSION = 0, F_SIZE = 2, F_COPYRIGHT = 6, F_TYPE = 66, F_POINTS = 68, F_ASCENT = 74, F_PIX_WIDTH = 86,
    F_PIX_HEIGHT = 88, F_PITCH = 90, F_AVG_WIDTH = 91, F_MAX_WIDTH = 93, F_FIRST = 95, F_LAST = 96, F_DEFAULT = 97,
    F_BREAK = 98, F_FACE = 105, F_BITS_OFFSET = 113, F_FLAGS = 118,
};

inline size_t header_size(uint16_t version) { return version == 0x200 ? 118 : 148; }
inline size_t entry_size(uint16_t version) { return version == 0x200 ? 4 : 6; }
// Offset of the glyph table entry of code c.
inline size_t entry_at(const Font& f, uint8_t c) { return header_size(f.version) + (c - f.first) * entry_size(f.version); }

// The bitmap of a glyph: bands eight pixels wide, `height` bytes each,
// bit 7 the leftmost pixel of a band.
inline std::string glyph_bits(const Glyph& g) {
    std::string out;
    uint16_t w = g.width();
    for (uint16_t band = 0; band < (w + 7) / 8; band++)
        for (const std::string& row : g.rows) {
            uint8_t b = 0;
            for (int i = 0; i < 8; i++) {
                size_t x = band * 8 + i;
                if (x < row.size() && row[x] == '#') b |= (uint8_t)(0x80 >> i);
            }
            out += (char)b;
        }
    return out;
}

// The FNT resource of a font.
inline std::string fnt(const Font& f) {
    size_t hs = header_size(f.version), es = entry_size(f.version);
    size_t count = f.last - f.first + 2;  // and the entry after the last
    std::string s(hs + count * es, '\0');
    std::string bits;
    size_t bits_at = s.size();
    for (size_t i = 0; i < count; i++) {
        Glyph g = i + f.first <= f.last ? f.glyph((uint8_t)(f.first + i)) : f.glyph(' ');
        size_t at = hs + i * es;
        put16(s, at, g.width());
        uint32_t off = (uint32_t)(bits_at + bits.size());
        if (es == 4) put16(s, at + 2, (uint16_t)off);
        else put32(s, at + 2, off);
        bits += glyph_bits(g);
    }
    s += bits;
    size_t face_at = s.size();
    s += f.face;
    s += '\0';
    put16(s, F_VERSION, f.version);
    put32(s, F_SIZE, (uint32_t)s.size());
    std::memcpy(&s[F_COPYRIGHT], "test font", 9);
    put16(s, F_TYPE, f.type);
    put16(s, F_POINTS, f.height);
    put16(s, 70, 96);
    put16(s, 72, 96);
    put16(s, F_ASCENT, f.ascent);
    put16(s, 83, 400);
    s[85] = (char)0xFF;
    put16(s, F_PIX_WIDTH, 0);
    put16(s, F_PIX_HEIGHT, f.height);
    s[F_PITCH] = 0x11;
    put16(s, F_AVG_WIDTH, f.avg_width);
    uint16_t maxw = 0;
    for (int c = f.first; c <= f.last; c++) maxw = std::max(maxw, f.glyph((uint8_t)c).width());
    put16(s, F_MAX_WIDTH, maxw);
    s[F_FIRST] = (char)f.first;
    s[F_LAST] = (char)f.last;
    s[F_DEFAULT] = (char)(uint8_t)(f.default_char - f.first);
    s[F_BREAK] = (char)(uint8_t)(' ' - f.first);
    put32(s, F_FACE, (uint32_t)face_at);
    put32(s, F_BITS_OFFSET, (uint32_t)bits_at);
    if (f.version == 0x300) put32(s, F_FLAGS, f.flags);
    return s;
}

// Where the parts of a built file are (file offsets).
struct Layout {
    size_t ne = 0;                    // the NE header
    size_t resource_table = 0;        // its alignment shift
    size_t dir_record = 0;            // the font directory's resource record
    size_t dir = 0;                   // the font directory
    std::vector<size_t> font_record;  // each font's resource record
    std::vector<size_t> font;         // each font resource
};

struct Options {
    bool directory = true;   // with the font directory
    uint16_t shift = 4;      // alignment shift
    bool fonts_first = false;  // the font type record before the directory's
};

// A .FON file holding `resources` (FNT resources, or any bytes) as RT_FONT.
inline std::string file(const std::vector<std::string>& resources, Layout* where = nullptr, Options o = {}) {
    Layout l;
    std::string s(0x80, '\0');
    s[0] = 'M';
    s[1] = 'Z';
    put16(s, 0x18, 0x40);
    l.ne = 0x80;
    put32(s, 0x3C, (uint32_t)l.ne);
    std::string ne(64, '\0');
    ne[0] = 'N';
    ne[1] = 'E';
    // Resource table right behind the header.
    std::string rt;
    rt.append(2, '\0');
    put16(rt, 0, o.shift);
    auto type_record = [&](uint16_t type, uint16_t count) {
        size_t at = rt.size();
        rt.append(8, '\0');
        put16(rt, at, type);
        put16(rt, at + 2, count);
    };
    std::vector<size_t> font_rec;
    size_t dir_rec = 0;
    auto dir_block = [&] {
        if (!o.directory) return;
        type_record(0x8007, 1);
        dir_rec = rt.size();
        rt.append(12, '\0');
    };
    auto font_block = [&] {
        if (resources.empty()) return;
        type_record(0x8008, (uint16_t)resources.size());
        for (size_t i = 0; i < resources.size(); i++) {
            font_rec.push_back(rt.size());
            rt.append(12, '\0');
            put16(rt, rt.size() - 6, (uint16_t)(0x8001 + i));
        }
    };
    if (o.fonts_first) {
        font_block();
        dir_block();
    } else {
        dir_block();
        font_block();
    }
    rt.append(2, '\0');
    size_t rt_at = l.ne + 64;
    put16(ne, 0x24, 64);
    // The resident names: the module name, then a 0.
    std::string names = std::string("\x04TEST\0\0\0", 8);
    put16(ne, 0x26, (uint16_t)(64 + rt.size()));
    put16(ne, 0x32, o.shift);
    std::string body = ne + rt + names;
    s += body;
    l.resource_table = rt_at;
    // The directory: its count and, per font, the ordinal and the first
    // 113 bytes of the header, then device and face names.
    std::string dir(2, '\0');
    put16(dir, 0, (uint16_t)resources.size());
    for (size_t i = 0; i < resources.size(); i++) {
        dir.append(2, '\0');
        put16(dir, dir.size() - 2, (uint16_t)(i + 1));
        std::string h = resources[i].substr(0, 113);
        h.resize(113, '\0');
        dir += h;
        dir += '\0';
        dir += "face";
        dir += '\0';
    }
    size_t align = (size_t)1 << o.shift;
    auto place = [&](const std::string& data, size_t record) {
        while (s.size() % align) s += '\0';
        size_t at = s.size();
        s += data;
        while (s.size() % align) s += '\0';
        size_t rec = rt_at + record;
        put16(s, rec, (uint16_t)(at >> o.shift));
        put16(s, rec + 2, (uint16_t)((s.size() - at) >> o.shift));
        return at;
    };
    if (o.directory) {
        l.dir_record = rt_at + dir_rec;
        l.dir = place(dir, dir_rec);
    }
    for (size_t i = 0; i < resources.size(); i++) {
        l.font_record.push_back(rt_at + font_rec[i]);
        l.font.push_back(place(resources[i], font_rec[i]));
    }
    if (where) *where = l;
    return s;
}

// The fonts of a well-formed .FON file as its headers say, read here on
// their own: the resource table's font records, each resource's header
// fields and the widths of its glyph table.
struct FileFont {
    uint16_t version, height, avg_width, ascent;
    uint32_t size;
    std::string face;
    uint8_t first, last, default_char;  // default_char as a code
    std::vector<uint16_t> widths;       // the glyph table's, first..last
    // A character's advance: its glyph's width, or the default character's.
    uint16_t width_of(uint8_t c) const {
        if (c < first || c > last) c = default_char;
        return widths[c - first];
    }
    int text_width(const std::string& text) const {
        int w = 0;
        for (unsigned char c : text) w += width_of(c);
        return w;
    }
};
inline std::vector<FileFont> fonts_in(const std::string& data) {
    std::vector<FileFont> out;
    size_t ne = get32(data, 0x3C);
    size_t rt = ne + get16(data, ne + 0x24);
    uint16_t shift = get16(data, rt);
    for (size_t pos = rt + 2; get16(data, pos) != 0;) {
        uint16_t type = get16(data, pos), count = get16(data, pos + 2);
        pos += 8;
        for (uint16_t i = 0; i < count; i++, pos += 12) {
            if (type != 0x8008) continue;
            size_t at = (size_t)get16(data, pos) << shift;
            FileFont f;
            f.version = get16(data, at + F_VERSION);
            f.size = get32(data, at + F_SIZE);
            f.height = get16(data, at + F_PIX_HEIGHT);
            f.avg_width = get16(data, at + F_AVG_WIDTH);
            f.ascent = get16(data, at + F_ASCENT);
            f.face = data.c_str() + at + get32(data, at + F_FACE);
            f.first = (uint8_t)data[at + F_FIRST];
            f.last = (uint8_t)data[at + F_LAST];
            f.default_char = (uint8_t)(f.first + (uint8_t)data[at + F_DEFAULT]);
            for (int c = f.first; c <= f.last; c++)
                f.widths.push_back(
                    get16(data, at + header_size(f.version) + (size_t)(c - f.first) * entry_size(f.version)));
            out.push_back(f);
        }
    }
    return out;
}

}  // namespace fon
