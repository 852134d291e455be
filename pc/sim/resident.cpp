// Resident handlers of programs on the simulated PC (pc/pc.h).
//
// A program's code is host code here, which real-mode memory cannot hold,
// so only the resident image's bytes go there: the loader's block (its PSP
// and transfer buffer) is grown through 21h/4Ah and the image copied in
// behind the transfer buffer, paragraph-aligned, and 21h/31h later keeps
// the grown block.  Each handler entry gets a host routine at its
// real-mode address; the vector the program points there reaches it like
// any other, and a later run finds the entry's bytes (jump, signature,
// fields) in memory as on a PC.  The code slot holds an IRET: no machine
// code runs here.
//
// The routine makes its image the current resident copy while the body
// runs (pc::resident_copy), and puts the previous one back afterwards, so a
// handler that runs in the middle of another program's loader leaves that
// loader's copy current.
//
// The routines lie inside the loader's memory block, so the machine drops
// them when that block is freed (the end of a run that did not stay
// resident, or a later run's removal through 21h/49h).
//
// Only the public interfaces of the Machine and its DOS are used.
#include <cstring>

#include "pc/pc.h"
#include "sim/machine.h"

namespace pc {

namespace {

uint8_t* current = nullptr;  // the current resident copy, in machine memory

uint32_t linear(Far f) { return (static_cast<uint32_t>(f.seg) << 4) + f.off; }

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

struct MakeCurrent {
    uint8_t* saved;
    explicit MakeCurrent(uint8_t* p) : saved(current) { current = p; }
    ~MakeCurrent() { current = saved; }
};

}  // namespace

void resident_image(const void* image, uint16_t size, ResidentPlace* place) {
    sim::Machine& m = sim::Machine::current();
    uint16_t psp = m.dos().current_psp();
    Far x = m.dos().xfer();
    if (x.seg != psp) sim::fault("resident image: the transfer buffer is not in the PSP's block");
    uint16_t first = static_cast<uint16_t>((x.off + XFER_SIZE + 15u) / 16);
    uint16_t paras = static_cast<uint16_t>(first + (size + 15u) / 16);
    Regs r;
    std::memset(&r, 0, sizeof r);
    r.ah = 0x4A;
    r.es = psp;
    r.bx = paras;
    m.intcall(0x21, r);
    if (r.flags & FLAG_CF)
        sim::fault("resident image: the program's block cannot grow to %u paragraphs (DOS error %u)", paras, r.ax);
    place->at = Far{0, static_cast<uint16_t>(psp + first)};
    place->keep_paras = paras;
    // Kept and written through by the bodies later on, inside the block.
    uint8_t* p = m.view(place->at.seg, 0, size);
    std::memcpy(p, image, size);
    current = p;
}

void* resident_current() {
    if (!current) sim::fault("resident code runs without a resident image");
    return current;
}

Far attach_resident_handler(const ResidentHandler& h) {
    sim::Machine& m = sim::Machine::current();
    uint8_t* base = current;
    ptrdiff_t at = base ? base - m.memory() : -1;
    if (at < 0 || at >= static_cast<ptrdiff_t>(sim::Machine::MEMORY_SIZE) || (at & 15))
        sim::fault("attach_resident_handler: no resident image placed in this machine's memory");
    Far img{0, static_cast<uint16_t>(at >> 4)};
    Far entry{h.entry, img.seg};
    base[h.code] = 0xCF;  // IRET
    base[h.code + 1] = 0x90;
    base[h.code + 2] = 0x90;
    sim::Machine* mp = &m;
    m.set_callback(entry, [mp, img, h](Regs& r) {
        uint8_t* p = mp->memory() + linear(img);
        const uint8_t* v = p + h.old_vector;
        Far old{get16(v), get16(v + 2)};
        if (h.chain == Chain::CALL_OLD_FIRST) {
            mp->call_far(old, r);
            MakeCurrent mc(p);
            h.body();
        } else {
            {
                MakeCurrent mc(p);
                h.body();
            }
            // The old vector as the image holds it after the body.
            old = Far{get16(v), get16(v + 2)};
            mp->call_far(old, r);
        }
    });
    return entry;
}

// SI, DI and BP go in as zero here, DS and ES as 0 (resident code has no
// data segment the simulated BIOS could see).
ResidentRegs resident_int_call(uint8_t vec, uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    Regs q;
    std::memset(&q, 0, sizeof q);
    q.ax = ax;
    q.bx = bx;
    q.cx = cx;
    q.dx = dx;
    sim::Machine::current().intcall(vec, q);
    return ResidentRegs{q.ax, q.bx, q.cx, q.dx};
}

// The text services, through int 10h call by call, as on DOS.
namespace {
ResidentRegs video(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) { return resident_int_call(0x10, ax, bx, cx, dx); }

// Each cell of a block, row by row, with the cursor set on it first.
template <typename F>
void each_cell(uint16_t pos, uint16_t rows_cols, F f) {
    for (unsigned row = 0; row < (rows_cols >> 8); ++row)
        for (unsigned col = 0; col < (rows_cols & 0xFF); ++col) {
            resident_set_cursor(static_cast<uint16_t>(pos + row * 0x100 + col));
            f();
        }
}
}  // namespace

void resident_set_cursor(uint16_t pos) { video(0x0200, 0, 0, pos); }
uint16_t resident_cursor() { return video(0x0300, 0, 0, 0).dx; }
void resident_write_cell(uint8_t ch, uint8_t attr) { video(static_cast<uint16_t>(0x0900 | ch), attr, 1, 0); }

void resident_save_cells(uint16_t pos, uint16_t rows_cols, uint16_t* buf) {
    each_cell(pos, rows_cols, [&] { *buf++ = video(0x0800, 0, 0, 0).ax; });
}

void resident_restore_cells(uint16_t pos, uint16_t rows_cols, const uint16_t* buf) {
    each_cell(pos, rows_cols, [&] {
        uint16_t c = *buf++;
        resident_write_cell(static_cast<uint8_t>(c), static_cast<uint8_t>(c >> 8));
    });
}

void resident_recolour_cells(uint16_t pos, uint16_t rows_cols, uint8_t attr) {
    each_cell(pos, rows_cols, [&] { resident_write_cell(static_cast<uint8_t>(video(0x0800, 0, 0, 0).ax), attr); });
}

uint16_t resident_peek16(uint16_t seg, uint16_t off) { return peek16(seg, off); }
void resident_poke16(uint16_t seg, uint16_t off, uint16_t v) { poke16(seg, off, v); }

}  // namespace pc
