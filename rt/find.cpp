#include "rt/find.h"

#include "pc/pc.h"
#include "rt/dos.h"
#include "rt/string.h"

namespace rt {

namespace {

enum : uint16_t {
    DTA_SIZE = 43,
    // The record sits at the end of the transfer buffer, the search name at
    // its start.
    DTA_AT = pc::XFER_SIZE - 64,
};

pc::Far get_dta() {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x2F;
    pc::intcall(0x21, &r, &r);
    return pc::Far{r.bx, r.es};
}

void set_dta(pc::Far at) {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x1A;
    r.ds = at.seg;
    r.dx = at.off;
    pc::intcall(0x21, &r, &r);
}

uint16_t get16(const uint8_t* p) { return (uint16_t)(p[0] | p[1] << 8); }

void decode(const uint8_t* rec, FindData* f) {
    memcpy(f->state, rec, sizeof f->state);
    f->attr = rec[0x15];
    f->time = get16(rec + 0x16);
    f->date = get16(rec + 0x18);
    f->size = get16(rec + 0x1A) | (uint32_t)get16(rec + 0x1C) << 16;
    memcpy(f->name, rec + 0x1E, 13);
    f->name[12] = 0;
}

// Runs `r` (4Eh or 4Fh) with the DTA in the transfer buffer holding `rec`
// beforehand; reads the record back on success.
bool search(pc::Regs& r, uint8_t* rec, FindData* found) {
    pc::Far x = pc::xfer();
    pc::Far dta = {(uint16_t)(x.off + DTA_AT), x.seg};
    pc::copy_to_far(dta.seg, dta.off, rec, DTA_SIZE);
    pc::Far saved = get_dta();
    set_dta(dta);
    pc::intcall(0x21, &r, &r);
    set_dta(saved);
    if (r.flags & pc::FLAG_CF) return false;
    pc::copy_from_far(rec, dta.seg, dta.off, DTA_SIZE);
    decode(rec, found);
    return true;
}

}  // namespace

bool find_first(const char* pattern, uint16_t attrs, FindData* found) {
    size_t n = strlen(pattern);
    if (n + 1 > DTA_AT) return false;
    pc::Far x = pc::xfer();
    pc::copy_to_far(x.seg, x.off, pattern, (uint16_t)(n + 1));
    uint8_t rec[DTA_SIZE];
    memset(rec, 0, sizeof rec);
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x4E;
    r.cx = attrs;
    r.ds = x.seg;
    r.dx = x.off;
    return search(r, rec, found);
}

bool find_next(FindData* found) {
    uint8_t rec[DTA_SIZE];
    memset(rec, 0, sizeof rec);
    memcpy(rec, found->state, sizeof found->state);
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x4F;
    return search(r, rec, found);
}

}  // namespace rt
