// The DOS memory arena: a chain of memory control blocks from FIRST_MCB up to
// the end of conventional memory at A000h.  Each block starts with a 16-byte
// header: 'M' (or 'Z' for the last one), the owner's PSP segment (0 free,
// 8 DOS), the size in paragraphs, and at +8 the owner's name.  The chain lives
// in simulated memory, where a program can see it and damage it.
//
// Free blocks next to each other are joined when memory is allocated, freed or
// resized, so that after a process ends the chain looks as before it started.
// Memory given back takes the host routines registered inside it along
// (Hardware::set_callback), so a resident handler that was removed never runs.
//
// The services read the chain from the DOS's index of it
// (sim/dos/chain_index.h: the walk below without the names), which is told of
// every header written here and, as the hardware's memory watch
// (block_size() below and dos.h), of every write the hardware makes or hands
// out a pointer for; Dos::mcb_chain() walks memory afresh.
#include <algorithm>

#include "sim/dos/dos.h"

namespace sim {

namespace {

uint8_t* mcb_ptr(Hardware& m, uint16_t mcb) { return m.memory() + (static_cast<uint32_t>(mcb) << 4); }

uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

uint32_t linear(uint16_t seg) { return static_cast<uint32_t>(seg) << 4; }

}  // namespace

void Dos::write_mcb(uint16_t mcb, char type, uint16_t owner, uint16_t size) {
    uint8_t* p = mcb_ptr(m_, mcb);
    p[0] = static_cast<uint8_t>(type);
    p[1] = owner & 0xFF;
    p[2] = owner >> 8;
    p[3] = size & 0xFF;
    p[4] = size >> 8;
    chain_.header_written(mcb);
}

void Dos::set_mcb_owner(uint16_t mcb, uint16_t owner) {
    uint8_t* p = mcb_ptr(m_, mcb);
    p[1] = owner & 0xFF;
    p[2] = owner >> 8;
    chain_.header_written(mcb);
}

void Dos::set_mcb_name(uint16_t mcb, const std::string& name) {
    uint8_t* p = mcb_ptr(m_, mcb) + 8;
    for (size_t i = 0; i < 8; ++i) p[i] = i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
}

bool Dos::walk(std::vector<McbInfo>& out) {
    out.clear();
    uint32_t mcb = FIRST_MCB;
    for (;;) {
        if (mcb >= ARENA_END) return false;
        const uint8_t* p = mcb_ptr(m_, static_cast<uint16_t>(mcb));
        if (p[0] != 'M' && p[0] != 'Z') return false;
        McbInfo b;
        b.mcb = static_cast<uint16_t>(mcb);
        b.type = static_cast<char>(p[0]);
        b.owner = get16(p + 1);
        b.size = get16(p + 3);
        for (int i = 0; i < 8 && p[8 + i]; ++i) b.name += static_cast<char>(p[8 + i]);
        out.push_back(b);
        uint32_t next = mcb + 1 + b.size;
        if (b.type == 'Z') return next == ARENA_END;
        mcb = next;
    }
}

using Block = ChainIndex::Block;

// The chain vectors below stay as they are while headers are written, until
// the next question to the index (sim/dos/chain_index.h).
void Dos::coalesce() {
    const std::vector<Block>& chain = chain_.blocks();
    if (!chain_.intact()) return;
    for (size_t i = 0; i < chain.size(); ++i) {
        if (chain[i].owner != 0) continue;
        size_t j = i;
        uint32_t size = chain[i].size;
        while (j + 1 < chain.size() && chain[j + 1].owner == 0) {
            ++j;
            size += 1u + chain[j].size;
        }
        if (j != i) {
            write_mcb(chain[i].mcb, chain[j].type, 0, static_cast<uint16_t>(size));
            i = j;
        }
    }
}

int32_t Dos::allocated_block_size(uint16_t seg) { return chain_.allocated_size(seg); }

int32_t Dos::block_size(uint16_t seg) {
    if (seg <= FIRST_MCB || seg >= ARENA_END) return -1;
    return chain_.allocated_size(seg);
}

uint16_t Dos::allocate(uint16_t paras, uint16_t owner, uint16_t* seg, uint16_t* largest) {
    coalesce();
    const std::vector<Block>& chain = chain_.blocks();
    if (!chain_.intact()) return E_MCB_DESTROYED;
    uint16_t big = 0;
    int pick = -1;
    for (size_t i = 0; i < chain.size(); ++i) {
        if (chain[i].owner != 0) continue;
        big = std::max(big, chain[i].size);
        if (chain[i].size < paras) continue;
        switch (alloc_strategy_ & 3) {
        case 0:  // first fit
            if (pick < 0) pick = static_cast<int>(i);
            break;
        case 1:  // best fit
            if (pick < 0 || chain[i].size < chain[pick].size) pick = static_cast<int>(i);
            break;
        default:  // last fit
            pick = static_cast<int>(i);
            break;
        }
    }
    if (pick < 0) {
        *largest = big;
        return E_NO_MEMORY;
    }
    const Block b = chain[pick];
    if (b.size == paras) {
        write_mcb(b.mcb, b.type, owner, paras);
        *seg = b.seg();
    } else if ((alloc_strategy_ & 3) >= 2) {
        // Last fit takes the top of the block.
        uint16_t rest = static_cast<uint16_t>(b.size - paras - 1);
        write_mcb(b.mcb, 'M', 0, rest);
        uint16_t at = static_cast<uint16_t>(b.mcb + 1 + rest);
        write_mcb(at, b.type, owner, paras);
        *seg = static_cast<uint16_t>(at + 1);
    } else {
        write_mcb(b.mcb, 'M', owner, paras);
        write_mcb(static_cast<uint16_t>(b.seg() + paras), b.type, 0, static_cast<uint16_t>(b.size - paras - 1));
        set_mcb_name(static_cast<uint16_t>(b.seg() + paras), "");
        *seg = b.seg();
    }
    set_mcb_name(static_cast<uint16_t>(*seg - 1), "");
    return 0;
}

namespace {
int find_block(const std::vector<Block>& chain, uint16_t seg) {
    for (size_t i = 0; i < chain.size(); ++i)
        if (chain[i].seg() == seg) return static_cast<int>(i);
    return -1;
}
}  // namespace

uint16_t Dos::free_block(uint16_t seg) {
    const std::vector<Block>& chain = chain_.blocks();
    if (!chain_.intact()) return E_MCB_DESTROYED;
    int i = find_block(chain, seg);
    if (i < 0 || chain[i].owner == 0) return E_INVALID_BLOCK;
    const Block b = chain[i];
    write_mcb(b.mcb, b.type, 0, b.size);
    m_.remove_callbacks(linear(seg), linear(seg) + b.size * 16u);
    coalesce();
    return 0;
}

uint16_t Dos::resize(uint16_t seg, uint16_t paras, uint16_t* maxp) {
    {
        const std::vector<Block>& chain = chain_.blocks();
        if (!chain_.intact()) return E_MCB_DESTROYED;
        int i = find_block(chain, seg);
        if (i < 0 || chain[i].owner == 0) return E_INVALID_BLOCK;
    }
    coalesce();
    const std::vector<Block>& chain = chain_.blocks();
    int i = find_block(chain, seg);
    Block b = chain[i];
    uint32_t avail = b.size;
    char last_type = b.type;
    if (i + 1 < static_cast<int>(chain.size()) && chain[i + 1].owner == 0) {
        avail += 1u + chain[i + 1].size;
        last_type = chain[i + 1].type;
    }
    if (paras > avail) {
        *maxp = static_cast<uint16_t>(std::min<uint32_t>(avail, 0xFFFF));
        return E_NO_MEMORY;
    }
    if (paras < b.size) m_.remove_callbacks(linear(static_cast<uint16_t>(b.seg() + paras)), linear(b.seg()) + b.size * 16u);
    if (avail == paras) {
        write_mcb(b.mcb, last_type, b.owner, paras);
    } else {
        write_mcb(b.mcb, 'M', b.owner, paras);
        uint16_t at = static_cast<uint16_t>(b.seg() + paras);
        write_mcb(at, last_type, 0, static_cast<uint16_t>(avail - paras - 1));
        set_mcb_name(at, "");
    }
    coalesce();
    return 0;
}

void Dos::free_owned_by(uint16_t psp) {
    const std::vector<Block>& chain = chain_.blocks();
    if (!chain_.intact()) return;
    for (const Block& b : chain)
        if (b.owner == psp) {
            write_mcb(b.mcb, b.type, 0, b.size);
            m_.remove_callbacks(linear(b.seg()), linear(b.seg()) + b.size * 16u);
        }
    coalesce();
}

std::vector<McbInfo> Dos::mcb_chain() {
    std::vector<McbInfo> chain;
    if (!walk(chain)) fault("the memory control block chain is damaged");
    return chain;
}

bool Dos::mcb_chain_intact() {
    // Every write into a header reaches the index; a fresh walk that finds
    // another chain means one did not, and the bounds checks since then
    // may have been wrong.
    if (!chain_.chain_matches())
        fault("the memory control block chain was changed by a write the bounds check did not see");
    return chain_.intact();
}

uint16_t Dos::largest_free_block() {
    uint16_t big = 0;
    for (const McbInfo& b : mcb_chain())
        if (b.owner == 0) big = std::max(big, b.size);
    return big;
}

uint32_t Dos::free_paragraphs_total() {
    uint32_t total = 0;
    for (const McbInfo& b : mcb_chain())
        if (b.owner == 0) total += b.size;
    return total;
}

// Power-on: the whole arena is one free block.
void Dos::init_memory() {
    write_mcb(FIRST_MCB, 'Z', 0, static_cast<uint16_t>(ARENA_END - FIRST_MCB - 1));
    set_mcb_name(FIRST_MCB, "");
}

// 48h: allocate BX paragraphs; AX = segment, or CF, AX=8, BX = largest.
void Dos::dos_48h_allocate(pc::Regs& r) {
    uint16_t seg = 0, largest = 0;
    uint16_t e = allocate(r.bx, current_psp(), &seg, &largest);
    if (e) {
        fail(r, e);
        if (e == E_NO_MEMORY) r.bx = largest;
        return;
    }
    r.ax = seg;
    ok(r);
}

// 49h: free the block at ES.
void Dos::dos_49h_free(pc::Regs& r) {
    uint16_t e = free_block(r.es);
    if (e) return fail(r, e);
    ok(r);
}

// 4Ah: resize the block at ES to BX paragraphs; on failure BX = most possible.
void Dos::dos_4Ah_resize(pc::Regs& r) {
    uint16_t maxp = 0;
    uint16_t e = resize(r.es, r.bx, &maxp);
    if (e) {
        fail(r, e);
        if (e == E_NO_MEMORY) r.bx = maxp;
        return;
    }
    ok(r);
}

// 58h: allocation strategy (00h get, 01h set; first, best or last fit).
void Dos::dos_58h_strategy(pc::Regs& r) {
    if (r.al == 0) {
        r.ax = alloc_strategy_;
        return ok(r);
    }
    if (r.al == 1 && (r.bx & 0xFF) <= 2) {
        alloc_strategy_ = static_cast<uint8_t>(r.bx);
        return ok(r);
    }
    fail(r, E_INVALID_FUNCTION);
}

}  // namespace sim
