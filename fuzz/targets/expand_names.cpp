// The name rules.  The first input byte is the stored character of a header,
// the rest a file name (up to its first NUL).  ExpandCompressedName must agree
// with the compressor's rule, both must stay inside their 128-byte buffers,
// and expanding a compressed name with the character the compressor stores
// gives the name back whenever the case rule allows it (the stored letter
// takes the case of the name's first letter).

#include <cstring>

#include "expand/expand.h"
#include "fuzz/harness.h"
#include "tools/pakr/pakr.h"

namespace q7fuzz {

namespace {

enum : size_t { SLACK = 32 };

// Buffer of EXPAND_NAME_MAX bytes followed by bytes that must stay as they are.
struct NameBuf {
    char b[EXPAND_NAME_MAX + SLACK];
    NameBuf() { memset(b, 0x7E, sizeof b); }
    void check(const char* what) const {
        for (size_t i = EXPAND_NAME_MAX; i < sizeof b; i++)
            if (b[i] != 0x7E) finding("%s wrote past its %d-byte buffer", what, (int)EXPAND_NAME_MAX);
    }
};

bool is_lower(char c) { return c >= 'a' && c <= 'z'; }
bool is_upper(char c) { return c >= 'A' && c <= 'Z'; }

}  // namespace

void expand_names_run(const uint8_t* data, size_t size) {
    if (size == 0) return;
    uint8_t stored = data[0];
    std::string name((const char*)data + 1, strnlen((const char*)data + 1, size - 1));

    NameBuf expanded;
    int16_t er = ExpandExpandedName(name.c_str(), stored, expanded.b);
    expanded.check("ExpandExpandedName");
    if (er != (name.size() < EXPAND_NAME_MAX ? 1 : 0))
        finding("ExpandExpandedName of a %zu-character name gave %d", name.size(), er);
    if (er && strnlen(expanded.b, EXPAND_NAME_MAX) >= EXPAND_NAME_MAX) finding("expanded name not terminated");

    NameBuf packed;
    int16_t cr = ExpandCompressedName(name.c_str(), packed.b);
    packed.check("ExpandCompressedName");
    pakr::CompressedName ref = pakr::compressed_name(name);
    bool fits = ref.name.size() < EXPAND_NAME_MAX;
    if (cr != (fits ? 1 : 0)) finding("ExpandCompressedName gave %d for a %zu-character result", cr, ref.name.size());
    if (!cr) return;
    if (ref.name != packed.b) finding("compressed name \"%s\", the compressor says \"%s\"", packed.b, ref.name.c_str());

    // Back again.
    NameBuf back;
    if (ExpandExpandedName(packed.b, ref.stored_char, back.b) != 1) finding("expanding a compressed name failed");
    back.check("ExpandExpandedName");
    char first = 0;
    for (char c : name)
        if (is_lower(c) || is_upper(c)) {
            first = c;
            break;
        }
    char sc = (char)ref.stored_char;
    bool case_kept = !(is_lower(sc) || is_upper(sc)) || (is_lower(first) == is_lower(sc));
    // A name whose extension already ends in "_" cannot tell that apart
    // from a compressed one; an empty extension ("NAME.") loses its dot.
    bool plain_ext = name.empty() || (name.back() != '_' && name.back() != '.');
    if (case_kept && plain_ext && name != back.b)
        finding("\"%s\" compressed to \"%s\" (stored %02X) expands to \"%s\"", name.c_str(), packed.b,
                ref.stored_char, back.b);
}

void expand_names_seeds(std::vector<std::string>& out) {
    const char* names[] = {
        "HZTUNE.EXE", "FILE.C", "README", "readme.txt", "C:\\DIR.X\\FILE", "A:\\SUB\\X.TX_", "..\\UP.DAT",
        "a.b.c", "NAME.", "C:", "\\", "x/y.longext", "DRV:FILE.EXE",
    };
    for (const char* n : names)
        for (char stored : {'E', 'e', '\0', '_', '7'}) out.push_back(std::string(1, stored) + n);
    out.push_back("E" + std::string(126, 'A'));
    out.push_back("E" + std::string(125, 'A') + ".");
    out.push_back("E" + std::string(124, 'A') + ".E");
    out.push_back("E" + std::string(127, 'A'));
}

}  // namespace q7fuzz
