// HZTUNE's profile reader and writer on any file.  The first input byte
// picks a section and key from small tables (names the installed profile
// uses, odd ones with blanks, brackets and case changes), the second a
// destination size and a fault for the write (none, a disk that fills up
// after a number of bytes taken from the third byte, too little memory for
// the pieces, a failed write, a hidden and system profile, files of the
// user's under HZTUNE.$$$ and the first of the temporary names, as many as
// the third byte says); the rest is HZTUNE.CFG, NUL bytes and any line ends
// included.  Checks:
//   - the readers never write past the destination's size; what they give
//     as found or as the default ends inside it, and a missing file leaves
//     the destination as it was;
//   - the write's result says what happened: 0 leaves the old file byte for
//     byte; 1 (always, when nothing is in the way) gives a file from which
//     the reader gets exactly the value written, that keeps the hidden and
//     system attributes, and that is the old text (up to a 1Ah, which ends
//     it) with one change in one place: at most one old line taken out and
//     nothing put in but the header and entry that the writer adds; the
//     bytes from that 1Ah on follow it unchanged;
//   - the rewrite leaves no temporary file, never touches a file of the
//     user's, fails when all ten temporary names are taken, and gives back
//     all its memory.

#include <cstring>
#include <string>
#include <vector>

#include "fuzz/harness.h"
#include "hztune/app/profile.h"
#include "rt/dos.h"
#include "sim/machine.h"

namespace q7fuzz {

namespace {

const char* const SECTIONS[8] = {"Monitor", "Custom", "Init", "Title", "monitor", " Custom", "S", "Version"};
const char* const KEYS[8] = {"Type", "640x480", "IsInit", "Text", "TYPE", "Type ", "1280x1024", "K"};
const int16_t SIZES[4] = {1, 16, 80, 100};

enum Fault { NONE, DISK_FULL, LITTLE_MEMORY, WRITE_ERROR, HIDDEN, TAKEN, FAULTS };

// HZTUNE.$$$, which is not one of the writer's names, then the ten that are.
const char TEMP_ENDS[] = "$0123456789";
std::string temp_name(char end) { return std::string("HZTUNE.$$") + end; }

size_t count_of(const std::string& s, char c) {
    size_t n = 0;
    for (char x : s) n += x == c;
    return n;
}

}  // namespace

void hztune_profile_run(const uint8_t* data, size_t size) {
    Reader rd(data, size);
    uint8_t pick = rd.u8();
    uint8_t how = rd.u8();
    uint8_t room = rd.u8();
    const char* section = SECTIONS[pick & 7];
    const char* key = KEYS[(pick >> 3) & 7];
    int16_t dest_size = SIZES[how & 3];
    Fault fault = (Fault)((how >> 2) % FAULTS);
    std::string value = "v" + std::to_string(how);
    std::string file((const char*)rd.rest(), rd.left());

    Pc pc;
    pc.put("HZTUNE.CFG", file);
    const char* path = "C:\\HZTUNE.CFG";
    if (fault == DISK_FULL) pc.machine().dos().set_drive_free_bytes('C', (int64_t)room * 8);
    if (fault == LITTLE_MEMORY) pc.machine().dos().set_free_paragraphs(room);
    // The first free temporary name is the one written.
    if (fault == WRITE_ERROR) pc.machine().dos().fail_writes_to("C:\\HZTUNE.$$0");
    // The user's files: HZTUNE.$$$ and the first `taken` of the ten names.
    size_t taken = fault == TAKEN ? room % 11 : 0;
    std::string users = fault == TAKEN ? std::string(TEMP_ENDS, taken + 1) : "";
    for (char e : users) pc.put(temp_name(e), "the user's " + temp_name(e));
    int16_t written = 0;
    int16_t attr_after = -1;
    pc.run([&] {
        const uint8_t hidden = rt::DOS_ATTR_HIDDEN | rt::DOS_ATTR_SYSTEM;
        if (fault == HIDDEN) {
            pc::Regs r;
            pc::initregs(&r);
            pc::Far x = pc::xfer();
            pc::copy_to_far(x.seg, x.off, path, (uint16_t)(std::strlen(path) + 1));
            r.ax = 0x4301;
            r.cx = hidden;
            r.ds = x.seg;
            r.dx = x.off;
            pc::intcall(0x21, &r, &r);
        }
        // The fill is no NUL, so only a text the reader wrote ends inside the
        // destination (a value may begin with any other byte, "#" included).
        char dest[128];
        std::memset(dest, '#', sizeof dest);
        int16_t r = hztune::read_profile_string(section, key, "d", dest, dest_size, path);
        // An entry without "=" is no entry; a found one with an empty value
        // still writes its terminator.
        if ((r == 1 || r == 0) && std::memchr(dest, 0, (size_t)dest_size) == nullptr)
            finding("read_profile_string gave %d and wrote no text ending inside %d bytes", r, dest_size);
        for (size_t i = 0; i < sizeof dest; i++)
            if (dest[i] != '#' && (r < 0 || i >= (size_t)dest_size))
                finding("read_profile_string gave %d and wrote at byte %zu of %d", r, i, dest_size);
        hztune::read_profile_int(section, key, 5, path);

        uint16_t free_before = largest_free_block();
        written = hztune::write_profile_string(section, key, value.c_str(), path);
        if (largest_free_block() != free_before) finding("the writer kept memory");
        if (written == 1) {
            char back[128] = "";
            int16_t found = hztune::read_profile_string(section, key, "", back, sizeof back, path);
            if (found != 1 || value != back) finding("wrote %s, read back %d \"%s\"", value.c_str(), found, back);
            attr_after = rt::dos_get_attr(path);
            if (fault == HIDDEN && (attr_after & hidden) != hidden) finding("attributes %02X lost", attr_after);
        } else if (written != 0) {
            finding("write_profile_string gave %d", written);
        }
    });
    for (const char* e = TEMP_ENDS; *e; e++) {
        bool theirs = users.find(*e) != std::string::npos;
        if (theirs && pc.get(temp_name(*e)) != "the user's " + temp_name(*e))
            finding("the user's %s changed", temp_name(*e).c_str());
        if (!theirs && pc.exists(temp_name(*e))) finding("temporary file %s left behind", temp_name(*e).c_str());
    }
    if (taken == 10 && written != 0) finding("written with all ten temporary names taken");
    std::string now = pc.get("HZTUNE.CFG");
    if (written == 0) {
        if ((fault == NONE || (fault == TAKEN && taken < 10)) && file.size() <= 4096)
            finding("a write with nothing in the way failed");
        if (now != file) finding("a failed write changed the profile");
        return;
    }

    // The bytes from the first 1Ah on stay at the end as they were.
    size_t cut = file.find('\x1A');
    std::string tail = cut == std::string::npos ? "" : file.substr(cut);
    if (now.size() < tail.size() || now.compare(now.size() - tail.size(), tail.size(), tail) != 0)
        finding("the %zu bytes from the 1Ah on were not kept at the end", tail.size());
    now.resize(now.size() - tail.size());

    // One change in one place.  The old text ends at a 1Ah.
    std::string old = file.substr(0, cut);
    size_t pre = 0;
    while (pre < old.size() && pre < now.size() && old[pre] == now[pre]) pre++;
    size_t suf = 0;
    while (suf < old.size() - pre && suf < now.size() - pre &&
           old[old.size() - 1 - suf] == now[now.size() - 1 - suf])
        suf++;
    std::string removed = old.substr(pre, old.size() - pre - suf);
    std::string added = now.substr(pre, now.size() - pre - suf);
    if (count_of(removed, '\n') > 1) finding("more than one old line lost in the rewrite");
    // What the writer adds, twice over: where the added text repeats what
    // stands next to it, the common ends cut it at another place, so what
    // differs is a rotation of it.
    std::string entry = std::string(key) + "=" + value + "\r\n";
    std::string most = "\r\n[" + std::string(section) + "]\r\n" + entry;
    if ((most + most).find(added) == std::string::npos && (entry + entry).find(added) == std::string::npos)
        finding("the rewrite put in %zu bytes the writer never writes", added.size());
}

void hztune_profile_seeds(std::vector<std::string>& out) {
    using namespace std::string_literals;
    const std::vector<std::string> files = {
        "",
        "[Monitor]\r\nType=5\r\n[Custom]\r\n640x480=2\r\n800x600=3\r\n\r\n1024x768=1\r\n[Init]\r\nIsInit=1\r\n",
        "[Title]\r\nText=Q7 refresh rates\r\n[Copyright]\r\nShow=1\r\nText=x\r\n[Version]\r\nNumber=1.0\r\n",
        "[monitor]\r\nTYPE=0x1F\r\ntype=2\r\n; comment\r\n=empty key\r\n[ Custom]\r\n",
        "[S]\r\nK=1",
        "[S]\r\n;" + std::string(98, 'c') + "[Monitor]\r\nK=1\r\n",
        "[S]\r\nK=" + std::string(200, 'v') + "\r\n\x1A[Init]\r\n",
        "no header\r\nType=3\r\n[Monitor]",
        "[Monitor]\r\n;a\0b\r\nType=1\r\n[Init]\0\r\nIsInit=0\r\n"s,
        "[S]\nK=1\n[Init]\nIsInit=1\r\n\r[Title]\rText=x\r\n",
        "[Monitor]\r\nType=1\r\n[Init",
    };
    for (const std::string& f : files)
        for (uint8_t pick : {0x00, 0x08, 0x12, 0x1B, 0x24, 0x2D, 0x36, 0x3F})
            for (uint8_t fault = 0; fault < FAULTS; fault++)
                out.push_back(std::string(1, (char)pick) + std::string(1, (char)((pick & 3) | fault << 2)) +
                              std::string(1, (char)(pick * 3)) + f);
}

}  // namespace q7fuzz
