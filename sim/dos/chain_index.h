// The DOS memory control block chain as the last walk through memory found
// it: the bounds check of every memory access (Hardware::check_range, through
// the DOS's memory watch, sim/hardware/memory_watch.h) asks it for the block
// a segment starts in constant time, and the allocator reads the chain from
// it instead of walking memory for each call.
//
// A walk goes from the first control block while the headers are intact
// (type 'M' or 'Z', inside the arena) and reads bytes 0..4 of each header it
// visits (type, owner, size), and byte 0 of the paragraph where a damaged
// chain stops: the watched bytes.  Whatever changes one of them may change
// the answers, so the next question walks again from the first block whose
// header may have changed, as far as the chain differs from the one before
// (a header that did not change, behind every change, joins the old chain
// again):
//
//   - Every write the hardware makes or hands out a pointer for reports its
//     range with written() (through the memory watch): byte accesses (Hardware::write8), block moves and
//     DOS services through Hardware::host_pointer, raw writes through
//     Hardware::memory() that reach the arena (Hardware::memory_written).
//     One that covers a watched byte marks that header.  The simulated
//     DOS marks each header it writes (header_written).
//   - A view (pc::FarBytes) is a host pointer that is kept and written
//     through later, unseen.  Its range is remembered as exposed, until the
//     process that took it ends, and every question first compares the
//     watched bytes inside exposed ranges with what the walk read.  There
//     are none unless a view covers a control block, so the usual question
//     costs a table lookup.
//
// chain_matches() compares the index with a fresh walk: the DOS does so at
// the end of every process, so a write into the chain that was not
// reported shows up as a fault rather than as a wrong bounds check.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim {

class ChainIndex {
public:
    struct Block {
        uint16_t mcb;    // segment of the control block
        char type;       // 'M' or 'Z'
        uint16_t owner;  // 0 when free
        uint16_t size;   // paragraphs after the control block
        uint16_t seg() const { return static_cast<uint16_t>(mcb + 1); }
    };

    // `memory` is the machine's real-mode memory; the chain starts at
    // paragraph `first_mcb` and the arena ends below paragraph `arena_end`.
    ChainIndex(const uint8_t* memory, uint16_t first_mcb, uint16_t arena_end);

    // The chain from the first control block up to the 'Z' block or the
    // first damaged header; intact() when it ends at a 'Z' block whose end
    // is the end of the arena.  blocks() stays as it is while the caller
    // writes headers, until the next question to the index.
    const std::vector<Block>& blocks() {
        refresh();
        return blocks_;
    }
    bool intact() {
        refresh();
        return intact_;
    }
    // Size in paragraphs of the allocated block (owner not 0) of blocks()
    // that starts at segment `seg`, or -1 when none does.
    int32_t allocated_size(uint16_t seg) {
        refresh();
        return seg < size_.size() ? size_[seg] : -1;
    }

    // The header at paragraph `mcb` was written (by the simulated DOS).
    void header_written(uint16_t mcb) { touch(mcb); }
    // The chain may have changed anywhere.
    void invalidate() { whole_ = dirty_ = true; }
    // Linear bytes [at, at + len) were (or may be about to be) written.
    void written(uint32_t at, uint32_t len);
    void written_byte(uint32_t at) {
        if (at - arena_lo_ < arena_hi_ - arena_lo_ && (at & 15) < HEADER_BYTES && watched_[at >> 4])
            touch(static_cast<uint16_t>(at >> 4));
    }
    // A pointer to linear bytes [at, at + len) is kept by code running at
    // process depth `depth`; retire(d) forgets those kept at depth d or
    // deeper (the process at depth d has ended).
    void expose(uint32_t at, uint32_t len, int depth);
    void retire(int depth);

    // True when a fresh walk through memory gives the chain the index
    // holds.
    bool chain_matches();

private:
    enum : uint32_t { HEADER_BYTES = 5 };
    enum : uint16_t { NO_BREAK = 0 };
    struct Exposed {
        uint32_t lo, hi;  // linear, inside the arena
        int depth;
    };

    void touch(uint16_t mcb) {
        if (!dirty_ || mcb < dirty_lo_) dirty_lo_ = mcb;
        if (!dirty_ || mcb > dirty_hi_) dirty_hi_ = mcb;
        dirty_ = true;
    }
    void refresh() {
        if (dirty_ || checks_stale_ || !checks_.empty()) refresh_slow();
    }
    void refresh_slow();
    void rebuild();
    void find_checks();
    bool header_unchanged(const Block& b) const;
    // The paragraphs whose header bytes meet linear [lo, hi) inside the
    // arena; false when there are none.
    bool paragraphs_of(uint32_t lo, uint32_t hi, uint32_t* p_lo, uint32_t* p_hi) const;
    // Index of the first block whose header is at or after paragraph p.
    size_t first_block_from(uint32_t p) const;

    const uint8_t* mem_;
    uint16_t first_mcb_, arena_end_;
    uint32_t arena_lo_, arena_hi_;  // linear bounds of the arena

    std::vector<Block> blocks_;
    bool intact_ = false;
    uint16_t break_ = NO_BREAK;  // paragraph of the damaged header, if any
    uint8_t break_byte_ = 0;     // its byte 0 as the walk read it
    std::vector<int32_t> size_;     // by segment: allocated_size()
    std::vector<uint8_t> watched_;  // by paragraph: 1 when its header is watched

    // Headers that may have changed since the walk: paragraphs dirty_lo_ to
    // dirty_hi_, or (whole_) any.
    bool dirty_ = true, whole_ = true;
    uint16_t dirty_lo_ = 0, dirty_hi_ = 0;

    std::vector<Exposed> exposed_;
    // Watched paragraphs inside exposed ranges, as indexes into blocks_
    // (blocks_.size() for the break paragraph); stale after a walk or a
    // change of the ranges.
    std::vector<uint32_t> checks_;
    bool checks_stale_ = false;
    std::vector<Block> fresh_;  // scratch of rebuild()
};

}  // namespace sim
