// The machine interface of pc/pc.h on the simulated PC: every call lands in
// Machine::current().  Near data is host memory here, so data_seg() is 0 and
// near_to_far() always says no.
#include <algorithm>
#include <cstring>
#include <vector>

#include "pc/pc.h"
#include "sim/machine.h"

namespace pc {

namespace {
sim::Machine& M() { return sim::Machine::current(); }
}  // namespace

void initregs(Regs* r) {
    std::memset(r, 0, sizeof *r);
    r->ds = r->es = data_seg();
}

void intcall(uint8_t vec, const Regs* in, Regs* out) {
    Regs r = *in;
    M().count_interrupt(vec);
    M().intcall(vec, r);
    *out = r;
}

uint8_t inb(uint16_t port) { return M().port_in(port); }
void outb(uint16_t port, uint8_t value) { M().port_out(port, value); }
// A 16-bit access is the low byte at `port` and the high byte at port + 1,
// as an 8-bit device sees a word access on the bus.
uint16_t inw(uint16_t port) { return M().port_in16(port); }
void outw(uint16_t port, uint16_t value) { M().port_out16(port, value); }

void cli() { M().set_interrupts_enabled(false); }
void sti() { M().set_interrupts_enabled(true); }

uint8_t peek8(uint16_t seg, uint16_t off) { return M().read8(seg, off); }
uint16_t peek16(uint16_t seg, uint16_t off) { return M().read16(seg, off); }
uint32_t peek32(uint16_t seg, uint16_t off) {
    sim::Machine& m = M();
    return m.read16(seg, off) | static_cast<uint32_t>(m.read16(seg, static_cast<uint16_t>(off + 2))) << 16;
}
void poke8(uint16_t seg, uint16_t off, uint8_t v) { M().write8(seg, off, v); }
void poke16(uint16_t seg, uint16_t off, uint16_t v) { M().write16(seg, off, v); }
void poke32(uint16_t seg, uint16_t off, uint32_t v) {
    sim::Machine& m = M();
    m.write16(seg, off, v & 0xFFFF);
    m.write16(seg, static_cast<uint16_t>(off + 2), static_cast<uint16_t>(v >> 16));
}

// Block moves wrap inside the segment like a 16-bit string instruction; the
// range check covers every byte touched.  Where a run touches the display
// window or the ROM of an attached adapter it goes byte by byte, as the
// string instruction's bus cycles would.
namespace {
template <typename F>
void each_run(uint16_t off, uint16_t n, F f) {
    uint32_t first = std::min<uint32_t>(n, 0x10000u - off);
    if (first) f(off, static_cast<uint16_t>(0), first);
    if (n > first) f(static_cast<uint16_t>(0), static_cast<uint16_t>(first), n - first);
}

void read_run(sim::Machine& m, uint8_t* dst, uint16_t seg, uint16_t off, uint32_t len) {
    if (m.plain_memory(seg, off, len)) {
        std::memcpy(dst, m.host_pointer(seg, off, len), len);
        return;
    }
    m.check_range(seg, off, len);
    for (uint32_t i = 0; i < len; ++i) dst[i] = m.read8(seg, static_cast<uint16_t>(off + i));
}

void write_run(sim::Machine& m, uint16_t seg, uint16_t off, const uint8_t* src, uint32_t len) {
    if (m.plain_memory(seg, off, len)) {
        std::memcpy(m.host_pointer(seg, off, len), src, len);
        return;
    }
    m.check_range(seg, off, len);
    for (uint32_t i = 0; i < len; ++i) m.write8(seg, static_cast<uint16_t>(off + i), src[i]);
}
}  // namespace

void copy_from_far(void* dst, uint16_t seg, uint16_t off, uint16_t n) {
    sim::Machine& m = M();
    each_run(off, n, [&](uint16_t o, uint16_t at, uint32_t len) {
        read_run(m, static_cast<uint8_t*>(dst) + at, seg, o, len);
    });
}

void copy_to_far(uint16_t seg, uint16_t off, const void* src, uint16_t n) {
    sim::Machine& m = M();
    each_run(off, n, [&](uint16_t o, uint16_t at, uint32_t len) {
        write_run(m, seg, o, static_cast<const uint8_t*>(src) + at, len);
    });
}

void copy_far(uint16_t dseg, uint16_t doff, uint16_t sseg, uint16_t soff, uint16_t n) {
    sim::Machine& m = M();
    // Through a temporary: overlapping moves behave like memmove.
    std::vector<uint8_t> tmp(n);
    each_run(soff, n, [&](uint16_t o, uint16_t at, uint32_t len) { read_run(m, tmp.data() + at, sseg, o, len); });
    each_run(doff, n, [&](uint16_t o, uint16_t at, uint32_t len) { write_run(m, dseg, o, tmp.data() + at, len); });
}

void fill_far(uint16_t seg, uint16_t off, uint8_t v, uint16_t n) {
    sim::Machine& m = M();
    each_run(off, n, [&](uint16_t o, uint16_t, uint32_t len) {
        if (m.plain_memory(seg, o, len)) {
            std::memset(m.host_pointer(seg, o, len), v, len);
            return;
        }
        m.check_range(seg, o, len);
        for (uint32_t i = 0; i < len; ++i) m.write8(seg, static_cast<uint16_t>(o + i), v);
    });
}

uint16_t data_seg() { return 0; }

bool near_to_far(const void*, Far*) { return false; }

Far xfer() { return M().dos().xfer(); }

// The view of a FarBytes: kept by the program and written through later.
uint8_t* host_pointer(uint16_t seg, uint16_t off, uint32_t len) { return M().view(seg, off, len); }

void view_fault(uint16_t seg, uint16_t off, uint32_t len) {
    sim::fault("access at offset %04X of the view %04X:0000, which is %u bytes long", off, seg, len);
}

// Both ranges are checked before anything is copied.  memmove gives what
// the upward string move gives unless the destination starts inside the
// source above it; then the bytes go one at a time.
void FarBytes::copy_to(uint16_t off, FarBytes& to, uint16_t to_off, uint16_t n) const {
    if (n == 0) return;
    auto check = [n](const FarBytes& v, uint16_t at) {
        if (static_cast<uint32_t>(at) + n > v.len_)
            sim::fault("copy of %u bytes at offset %04X of the view %04X:0000, which is %u bytes long", n, at,
                       v.seg_, v.len_);
    };
    check(*this, off);
    check(to, to_off);
    const uint8_t* s = base_ + off;
    uint8_t* d = to.base_ + to_off;
    if (d > s && d < s + n) {
        for (uint16_t i = 0; i < n; ++i) d[i] = s[i];
    } else {
        std::memmove(d, s, n);
    }
}

void trace_text(int16_t x, int16_t y, int16_t colour, int16_t height, int16_t width, const char* text) {
    M().trace_text(sim::Machine::TextTrace{x, y, colour, height, width, text ? std::string(text) : std::string()});
}

}  // namespace pc
