// Whole-file copy: the input is C:\IN.EX_ on the simulated PC.  ExpandOpenFile
// and ExpandCopy into C:\OUT.EXE must give exactly what the independent
// expander in the harness gives (or the plain file itself), with the error
// the header and the data call for, and the input's date and time.
// ExpandGetName must name the file after the header's stored character.  The
// copy is made twice, the second time from a plain DOS handle with little
// memory (buffers of a few KB instead of 32 KB), and must not change; and
// once more by ExpandCopyByName to the name the header gives.

#include <cstring>

#include "expand/expand.h"
#include "fuzz/harness.h"
#include "rt/dos.h"
#include "sim/machine.h"

namespace q7fuzz {

namespace {

const uint8_t MAGIC[8] = {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33};
// Room for the 4 KB window and two buffers of about 3 KB.
const int32_t LITTLE_MEMORY = 646;

uint32_t le32(const std::string& s, size_t at) {
    return (uint32_t)(uint8_t)s[at] | (uint32_t)(uint8_t)s[at + 1] << 8 | (uint32_t)(uint8_t)s[at + 2] << 16 |
           (uint32_t)(uint8_t)s[at + 3] << 24;
}

// The name the expanded file gets: the extension's final "_" becomes the
// stored character, in the case of the name's first letter.
std::string expected_name(char stored) {
    if (stored >= 'a' && stored <= 'z') stored = (char)(stored - 'a' + 'A');
    std::string n = "C:\\IN.EX";
    if (stored) n += stored;
    return n;
}

}  // namespace

void expand_copy_run(const uint8_t* data, size_t size) {
    std::string file((const char*)data, size);
    bool compressed = size >= szdd::HEADER_SIZE && memcmp(data, MAGIC, 8) == 0;
    char method = compressed ? file[8] : 0;
    uint32_t expanded = compressed ? le32(file, 10) : 0;

    Pc pc;
    pc.put("IN.EX_", file);
    int16_t opened = 0;
    int32_t copied = 0;
    int16_t named = 0;
    char name[EXPAND_NAME_MAX];
    uint16_t in_date = 0, in_time = 0, out_date = 1, out_time = 1;
    pc.run([&] {
        ExpandResetState();
        uint16_t free_before = largest_free_block();
        int16_t h = ExpandOpenFile("C:\\IN.EX_", 0);
        opened = h;
        int16_t o = rt::dos_create("C:\\OUT.EXE", 0);
        if (o < 0) finding("cannot create the output file");
        if (h >= 0) {
            copied = ExpandCopy(h, o);
            rt::dos_get_ftime(o, &out_date, &out_time);
            ExpandClose(h);
        }
        rt::dos_close(o);
        int16_t ih = rt::dos_open("C:\\IN.EX_", 0);
        if (ih < 0) finding("cannot reopen the input (handle left open?)");
        rt::dos_get_ftime(ih, &in_date, &in_time);
        rt::dos_close(ih);
        memset(name, 0x7E, sizeof name);
        named = ExpandGetName("C:\\IN.EX_", name);
        if (!memchr(name, 0, sizeof name)) finding("ExpandGetName left no terminated name");
        if (largest_free_block() != free_before) finding("DOS memory still held after ExpandClose");
    });

    if (named != 1) finding("ExpandGetName failed (%d)", named);
    std::string want_name = compressed ? expected_name(file[9]) : "C:\\IN.EX_";
    if (name != want_name) finding("ExpandGetName gave \"%s\", expected \"%s\"", name, want_name.c_str());

    // The same copy from a plain DOS handle with little memory: the copy's
    // buffers shrink to a few KB, so its reads and writes fall elsewhere;
    // what it writes must not change.
    int32_t small_copied = 0;
    pc.machine().dos().set_free_paragraphs(LITTLE_MEMORY);
    pc.run([&] {
        ExpandResetState();
        int16_t h = rt::dos_open("C:\\IN.EX_", 0);
        int16_t o = rt::dos_create("C:\\SMALL.OUT", 0);
        if (h < 0 || o < 0) finding("cannot open the files for the small copy");
        small_copied = ExpandCopy(h, o);
        rt::dos_close(h);
        rt::dos_close(o);
    });
    std::string small_out = pc.get("SMALL.OUT");
    if (small_copied != copied && !(compressed && method != 'A' && small_copied == EXPAND_E_METHOD))
        finding("with little memory the copy gave %d, with plenty %d", small_copied, copied);

    // ExpandCopyByName to a name taken from the header: C:\BYNAME.EX_ with
    // its "_" replaced.  It must copy what ExpandCopy did, into the file of
    // that name.
    int32_t by_name = 0;
    int32_t by_name_size = -1;
    std::string by_name_head;
    pc.run([&] {
        ExpandResetState();
        if (ExpandStartup() != 1) finding("ExpandStartup failed");
        by_name = ExpandCopyByName(nullptr, "C:\\IN.EX_", "C:\\BYNAME.EX_", 1);
        ExpandShutdown();
        char expect[EXPAND_NAME_MAX];
        if (compressed) ExpandExpandedName("C:\\BYNAME.EX_", (uint8_t)file[9], expect);
        else strcpy(expect, "C:\\BYNAME.EX_");
        int16_t h = rt::dos_open(expect, 0);
        if (h < 0) return;
        uint32_t end = 0;
        rt::dos_seek(h, 0, rt::DOS_SEEK_END, &end);
        rt::dos_seek(h, 0, rt::DOS_SEEK_SET, nullptr);
        by_name_size = (int32_t)end;
        char head[256];
        int32_t got = rt::dos_read(h, head, sizeof head);
        if (got > 0) by_name_head.assign(head, (size_t)got);
        rt::dos_close(h);
    });
    {
        int32_t want = copied < 0 ? copied : 1;
        if (compressed && method != 'A') want = EXPAND_E_METHOD;
        // A stored character that is no letter or digit may make a name DOS
        // refuses.
        uint8_t c = compressed ? (uint8_t)file[9] : 'X';
        bool plain_char = c == 0 || (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
        if (by_name != want && !(by_name == EXPAND_E_OUTPUT && !plain_char))
            finding("ExpandCopyByName gave %d, ExpandCopy %d", by_name, copied);
        if (by_name == 1) {
            std::string out = pc.get("OUT.EXE");
            if (by_name_size != (int32_t)out.size() || by_name_head != out.substr(0, 256))
                finding("ExpandCopyByName wrote %d bytes, ExpandCopy %zu (or other bytes)", by_name_size, out.size());
        }
    }

    if (compressed && method != 'A') {
        if (opened != EXPAND_E_METHOD) finding("method %02X: open gave %d, not EXPAND_E_METHOD", (uint8_t)method, opened);
        return;
    }
    if (opened < 0) finding("ExpandOpenFile failed (%d)", opened);
    if ((opened >= EXPAND_HANDLE_BASE) != compressed)
        finding("ExpandOpenFile gave handle %d for a %s file", opened, compressed ? "compressed" : "plain");

    std::string out = pc.get("OUT.EXE");
    if (!compressed) {
        if (copied != (int32_t)size || out != file || small_out != file)
            finding("plain copy gave %d, %zu bytes of %zu", copied, out.size(), size);
    } else {
        // The decoder stops between items once the header's size is reached.
        szdd::Expanded want = szdd::expand(file.substr(szdd::HEADER_SIZE), szdd::limit_for(expanded));
        if (want.cut) {
            if (copied != EXPAND_E_DATA) finding("cut stream: copy gave %d, not EXPAND_E_DATA", copied);
            for (const std::string* o : {&out, &small_out})
                if (o->size() > want.data.size() || want.data.compare(0, o->size(), *o) != 0)
                    finding("cut stream: %zu bytes written are not what the stream holds", o->size());
            return;
        }
        if (small_out != want.data) finding("with little memory the copy wrote other bytes");
        if (out != want.data)
            finding("copy wrote %zu bytes, expected %zu (or different bytes)", out.size(), want.data.size());
        int32_t want_result = want.data.size() == expanded ? (int32_t)expanded : EXPAND_E_DATA;
        if (copied != want_result) finding("copy gave %d, expected %d", copied, want_result);
    }
    if (out_date != in_date || out_time != in_time)
        finding("date/time %04X %04X copied as %04X %04X", in_date, in_time, out_date, out_time);
}

void expand_copy_seeds(std::vector<std::string>& out) {
    out = szdd::sample_files();
}

}  // namespace q7fuzz
