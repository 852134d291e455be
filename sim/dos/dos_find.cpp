// Disk transfer area and find first/next.
//
// The 43-byte find record DOS leaves in the DTA:
//   00h drive (1 = A:)          01h search template, 11 bytes
//   0Ch search attributes       0Dh word: index of the next entry to look at
//   0Fh word: search slot       11h 4 bytes reserved
//   15h attribute found         16h word time   18h word date
//   1Ah dword size              1Eh name "NAME.EXT", NUL ended, 13 bytes
// The first 21 bytes are DOS's own; here the slot names the directory of the
// search, so a program may copy the record and go on with the copy later.
//
// Normal files (read-only and archive ones too) are always found; hidden,
// system and directory entries only when their bits are in the search
// attributes.  Entries come in DOS name order, "." and ".." first in a
// subdirectory.
#include <sys/stat.h>

#include <cstring>

#include "sim/dos/dos.h"

namespace sim {

namespace {

constexpr size_t MAX_SEARCHES = 64;

void put16(uint8_t* p, uint16_t v) {
    p[0] = v & 0xFF;
    p[1] = v >> 8;
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

// Look for the next match from dta's index on; fill the record and return
// true, or false when there is none.
bool Dos::find_from(uint8_t* dta, const SearchSlot& slot) {
    std::string tmpl(reinterpret_cast<const char*>(dta + 1), 11);
    uint8_t want = dta[0x0C];
    uint16_t index = get16(dta + 0x0D);

    std::vector<std::pair<std::string, std::string>> entries;
    if (!slot.root) {
        entries.emplace_back(".", ".");
        entries.emplace_back("..", "..");
    }
    for (auto& e : list_dos_dir(slot.host_dir)) entries.push_back(e);

    for (size_t i = index; i < entries.size(); ++i) {
        const std::string& name = entries[i].first;
        std::string host = slot.host_dir + "/" + entries[i].second;
        if (name == "." || name == "..") host = slot.host_dir;
        if (!template_matches(tmpl, name)) continue;
        uint8_t attr = host_attributes(host);
        if (attr & ~want & (ATTR_HIDDEN | ATTR_SYSTEM | ATTR_DIRECTORY)) continue;
        struct stat st;
        if (stat(host.c_str(), &st) != 0) continue;
        put16(dta + 0x0D, static_cast<uint16_t>(i + 1));
        dta[0x15] = attr;
        uint16_t date, time;
        to_dos_time(st.st_mtime, date, time);
        put16(dta + 0x16, time);
        put16(dta + 0x18, date);
        uint32_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint32_t>(st.st_size);
        put16(dta + 0x1A, size & 0xFFFF);
        put16(dta + 0x1C, static_cast<uint16_t>(size >> 16));
        std::memset(dta + 0x1E, 0, 13);
        std::memcpy(dta + 0x1E, name.data(), name.size());
        return true;
    }
    put16(dta + 0x0D, static_cast<uint16_t>(entries.size()));
    return false;
}

// 1Ah: DTA = DS:DX.
void Dos::dos_1Ah_set_dta(pc::Regs& r) { proc().dta = pc::Far{r.dx, r.ds}; }

// 2Fh: ES:BX = DTA.
void Dos::dos_2Fh_get_dta(pc::Regs& r) {
    r.es = proc().dta.seg;
    r.bx = proc().dta.off;
}

// 4Eh: find the first entry matching DS:DX with attributes CX.
void Dos::dos_4Eh_find_first(pc::Regs& r) {
    Resolved res;
    uint16_t e = resolve(m_.read_asciz(r.ds, r.dx), res, true);
    if (e) return fail(r, e);
    if (res.name.empty()) return fail(r, E_PATH_NOT_FOUND);
    pc::Far d = proc().dta;
    uint8_t* dta = m_.host_pointer(d.seg, d.off, 43);
    std::memset(dta, 0, 43);
    dta[0] = static_cast<uint8_t>(res.drive + 1);
    std::string tmpl = make_template(res.name);
    std::memcpy(dta + 1, tmpl.data(), 11);
    dta[0x0C] = static_cast<uint8_t>(r.cx);
    // No volume labels on these disks.
    if ((r.cx & 0xFF) == ATTR_VOLUME) return fail(r, E_NO_MORE_FILES);

    auto slot = std::make_unique<SearchSlot>();
    slot->host_dir = res.parent_host;
    slot->root = res.dos_dir.size() == 2;
    uint16_t id;
    if (searches_.size() < MAX_SEARCHES) {
        id = static_cast<uint16_t>(searches_.size());
        searches_.push_back(std::move(slot));
    } else {
        // Reuse the slots in turn, as DOS forgets old searches.
        static_assert(MAX_SEARCHES <= 0x8000, "slot ids fit a word");
        id = static_cast<uint16_t>(search_turn_++ % MAX_SEARCHES);
        searches_[id] = std::move(slot);
    }
    put16(dta + 0x0F, static_cast<uint16_t>(id | 0x8000));
    if (!find_from(dta, *searches_[id])) return fail(r, E_NO_MORE_FILES);
    ok(r);
}

// 4Fh: the next entry of the search in the DTA.
void Dos::dos_4Fh_find_next(pc::Regs& r) {
    pc::Far d = proc().dta;
    uint8_t* dta = m_.host_pointer(d.seg, d.off, 43);
    uint16_t id = get16(dta + 0x0F);
    if (!(id & 0x8000) || (id & 0x7FFF) >= searches_.size()) return fail(r, E_NO_MORE_FILES);
    if (!find_from(dta, *searches_[id & 0x7FFF])) return fail(r, E_NO_MORE_FILES);
    ok(r);
}

}  // namespace sim
