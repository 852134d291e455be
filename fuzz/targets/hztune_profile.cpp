// HZTUNE's profile reader and writer on any file.  The first input byte
// picks a section and key from small tables (names the installed profile
// uses, odd ones with blanks, brackets and case changes), the second a
// destination size; the rest is HZTUNE.CFG.  Checks:
//   - the readers never write past the destination's size and end what
//     they write inside it;
//   - after write_profile_string the reader finds exactly the value written;
//   - the rewrite leaves no temporary file and gives back all its memory;
//   - every line of the old file that is not the replaced entry is still
//     there, in order (up to a 1Ah, which ends the text).
// Files with NUL bytes are checked for memory safety only.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "hztune/app/profile.h"
#include "sim/machine.h"

namespace q7fuzz {

namespace {

const char* const SECTIONS[8] = {"Monitor", "Custom", "Init", "Title", "monitor", " Custom", "S", "Version"};
const char* const KEYS[8] = {"Type", "640x480", "IsInit", "Text", "TYPE", "Type ", "1280x1024", "K"};
const int16_t SIZES[4] = {1, 16, 80, 100};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == 0x1A) break;
        if (c == '\n') {
            if (!cur.empty() && cur.back() == '\r') cur.pop_back();
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) out.push_back(cur);
    return out;
}

}  // namespace

void hztune_profile_run(const uint8_t* data, size_t size) {
    Reader rd(data, size);
    uint8_t pick = rd.u8();
    uint8_t how = rd.u8();
    const char* section = SECTIONS[pick & 7];
    const char* key = KEYS[(pick >> 3) & 7];
    int16_t dest_size = SIZES[how & 3];
    std::string value = "v" + std::to_string(how);
    std::string file((const char*)rd.rest(), rd.left());
    // A NUL byte ends a piece as it ends any C string, so what follows it in
    // the same piece is not part of the text: such files are only checked
    // for memory safety.
    bool has_nul = file.find('\0') != std::string::npos;

    Pc pc;
    pc.put("HZTUNE.CFG", file);
    const char* path = "C:\\HZTUNE.CFG";
    pc.run([&] {
        char dest[128];
        std::memset(dest, '#', sizeof dest);
        int16_t r = hztune::read_profile_string(section, key, "d", dest, dest_size, path);
        // An entry without "=" counts as found and leaves the destination
        // as it was; anything written must end inside it.
        bool touched = dest[0] != '#';
        if ((r == 1 || r == 0) && touched && std::memchr(dest, 0, (size_t)dest_size) == nullptr)
            finding("read_profile_string left no terminator");
        for (size_t i = (size_t)dest_size; i < sizeof dest; i++)
            if (dest[i] != '#') finding("read_profile_string wrote past %d bytes", dest_size);
        hztune::read_profile_int(section, key, 5, path);

        uint16_t free_before = largest_free_block();
        hztune::write_profile_string(section, key, value.c_str(), path);
        if (largest_free_block() != free_before) finding("the writer kept memory");
        char back[128] = "";
        int16_t found = hztune::read_profile_string(section, key, "", back, sizeof back, path);
        if (!has_nul && (found != 1 || value != back)) finding("wrote %s, read back %d \"%s\"", value.c_str(), found, back);
    });
    if (pc.exists("HZTUNE.$$$")) finding("temporary file left behind");

    // Every old line survives, in order, except the one entry replaced.
    if (has_nul) return;
    std::vector<std::string> before = lines_of(file), after = lines_of(pc.get("HZTUNE.CFG"));
    if (before.size() > 2000 || after.size() > 2000) return;
    // Longest common subsequence of the two line lists.
    std::vector<size_t> row(after.size() + 1, 0), prev(after.size() + 1, 0);
    for (size_t i = 1; i <= before.size(); i++) {
        for (size_t k = 1; k <= after.size(); k++)
            row[k] = before[i - 1] == after[k - 1] ? prev[k - 1] + 1 : std::max(prev[k], row[k - 1]);
        std::swap(row, prev);
    }
    size_t missing = before.size() - prev[after.size()];
    if (missing > 1) finding("%zu old lines lost in the rewrite", missing);
}

void hztune_profile_seeds(std::vector<std::string>& out) {
    const std::vector<std::string> files = {
        "",
        "[Monitor]\r\nType=5\r\n[Custom]\r\n640x480=2\r\n800x600=3\r\n\r\n1024x768=1\r\n[Init]\r\nIsInit=1\r\n",
        "[Title]\r\nText=Q7 refresh rates\r\n[Copyright]\r\nShow=1\r\nText=x\r\n[Version]\r\nNumber=1.0\r\n",
        "[monitor]\r\nTYPE=0x1F\r\ntype=2\r\n; comment\r\n=empty key\r\n[ Custom]\r\n",
        "[S]\r\nK=1",
        "[S]\r\n;" + std::string(98, 'c') + "[Monitor]\r\nK=1\r\n",
        "[S]\r\nK=" + std::string(200, 'v') + "\r\n\x1A[Init]\r\n",
        "no header\r\nType=3\r\n[Monitor]",
    };
    for (const std::string& f : files)
        for (uint8_t pick : {0x00, 0x08, 0x12, 0x1B, 0x24, 0x2D, 0x36, 0x3F})
            out.push_back(std::string(1, (char)pick) + std::string(1, (char)(pick * 7)) + f);
}

}  // namespace q7fuzz
