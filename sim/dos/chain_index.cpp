#include "sim/dos/chain_index.h"

#include <algorithm>

namespace sim {

namespace {
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
}  // namespace

ChainIndex::ChainIndex(const uint8_t* memory, uint16_t first_mcb, uint16_t arena_end)
    : mem_(memory),
      first_mcb_(first_mcb),
      arena_end_(arena_end),
      arena_lo_(static_cast<uint32_t>(first_mcb) << 4),
      arena_hi_(static_cast<uint32_t>(arena_end) << 4),
      size_(static_cast<size_t>(arena_end) + 1, -1),
      watched_(arena_end, 0) {}

size_t ChainIndex::first_block_from(uint32_t p) const {
    auto it = std::lower_bound(blocks_.begin(), blocks_.end(), p, [](const Block& b, uint32_t q) { return b.mcb < q; });
    return static_cast<size_t>(it - blocks_.begin());
}

bool ChainIndex::header_unchanged(const Block& b) const {
    const uint8_t* p = mem_ + (static_cast<uint32_t>(b.mcb) << 4);
    return p[0] == static_cast<uint8_t>(b.type) && get16(p + 1) == b.owner && get16(p + 3) == b.size;
}

void ChainIndex::refresh_slow() {
    // Headers that a kept pointer may have changed, compared first: the
    // walk must not join the old chain at one of them.
    if (checks_stale_) find_checks();
    for (uint32_t i : checks_) {
        bool same = i < blocks_.size() ? header_unchanged(blocks_[i])
                                       : mem_[static_cast<uint32_t>(break_) << 4] == break_byte_;
        if (!same) touch(i < blocks_.size() ? blocks_[i].mcb : break_);
    }
    if (dirty_) {
        rebuild();
        find_checks();
    }
}

// The walk of the simulated DOS (Dos::walk, without the names), from the
// block whose header is the first that may have changed.  The blocks before
// it are as they were: the walk reaches it through headers that did not
// change.  Past the last header that may have changed, a walk that comes to
// a header of the old chain goes on as the old chain did, so the old blocks
// from there on are kept.
void ChainIndex::rebuild() {
    size_t from = 0;
    uint32_t sync_after = UINT32_MAX;  // paragraphs past this may join the old chain
    if (!whole_ && !blocks_.empty()) {
        from = first_block_from(static_cast<uint32_t>(dirty_lo_) + 1);
        if (from) --from;  // the last block whose header is at or before dirty_lo_
        sync_after = dirty_hi_;
    }
    fresh_.clear();
    size_t join = blocks_.size();  // the old block the walk joined, if it did
    bool joined = false, intact = false;
    uint16_t brk = NO_BREAK;
    uint8_t brk_byte = 0;
    uint32_t mcb = from < blocks_.size() ? blocks_[from].mcb : first_mcb_;
    while (mcb < arena_end_) {
        if (mcb > sync_after) {
            size_t k = first_block_from(mcb);
            if (k < blocks_.size() && blocks_[k].mcb == mcb) {
                join = k;
                joined = true;
                break;
            }
            if (k == blocks_.size() && break_ == mcb) {
                joined = true;  // at the old damaged header: the old end
                break;
            }
        }
        const uint8_t* p = mem_ + (mcb << 4);
        if (p[0] != 'M' && p[0] != 'Z') {
            brk = static_cast<uint16_t>(mcb);
            brk_byte = p[0];
            break;
        }
        Block b{static_cast<uint16_t>(mcb), static_cast<char>(p[0]), get16(p + 1), get16(p + 3)};
        fresh_.push_back(b);
        uint32_t next = mcb + 1 + b.size;
        if (b.type == 'Z') {
            intact = next == arena_end_;
            break;
        }
        mcb = next;
    }

    // The old blocks the walk replaced go from the tables, then the new
    // ones come in.
    for (size_t i = from; i < join; ++i) {
        watched_[blocks_[i].mcb] = 0;
        size_[blocks_[i].seg()] = -1;
    }
    if (!joined && break_ != NO_BREAK) watched_[break_] = 0;
    for (const Block& b : fresh_) {
        watched_[b.mcb] = 1;
        if (b.owner) size_[b.seg()] = b.size;
    }
    blocks_.erase(blocks_.begin() + static_cast<std::ptrdiff_t>(from), blocks_.begin() + static_cast<std::ptrdiff_t>(join));
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(from), fresh_.begin(), fresh_.end());
    if (!joined) {
        intact_ = intact;
        break_ = brk;
        break_byte_ = brk_byte;
        if (brk != NO_BREAK) watched_[brk] = 1;
    }
    dirty_ = whole_ = false;
    checks_stale_ = true;  // indexes into blocks_
}

bool ChainIndex::paragraphs_of(uint32_t lo, uint32_t hi, uint32_t* p_lo, uint32_t* p_hi) const {
    lo = std::max(lo, arena_lo_);
    hi = std::min(hi, arena_hi_);
    if (lo >= hi) return false;
    // Paragraphs p whose header bytes [16p, 16p + 5) meet [lo, hi).
    *p_lo = (lo + 16 - HEADER_BYTES) >> 4;
    *p_hi = (hi - 1) >> 4;
    return *p_lo <= *p_hi;
}

void ChainIndex::find_checks() {
    checks_.clear();
    for (const Exposed& e : exposed_) {
        uint32_t p_lo, p_hi;
        if (!paragraphs_of(e.lo, e.hi, &p_lo, &p_hi)) continue;
        for (size_t i = first_block_from(p_lo); i < blocks_.size() && blocks_[i].mcb <= p_hi; ++i)
            checks_.push_back(static_cast<uint32_t>(i));
        if (break_ != NO_BREAK && break_ >= p_lo && break_ <= p_hi) checks_.push_back(static_cast<uint32_t>(blocks_.size()));
    }
    std::sort(checks_.begin(), checks_.end());
    checks_.erase(std::unique(checks_.begin(), checks_.end()), checks_.end());
    checks_stale_ = false;
}

void ChainIndex::written(uint32_t at, uint32_t len) {
    if (len == 0) return;
    if (len == 1) return written_byte(at);
    uint32_t p_lo, p_hi;
    uint32_t hi = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(at) + len, arena_hi_));
    if (!paragraphs_of(at, hi, &p_lo, &p_hi)) return;
    size_t i = first_block_from(p_lo);
    if (i < blocks_.size() && blocks_[i].mcb <= p_hi) {
        touch(blocks_[i].mcb);
        size_t last = first_block_from(p_hi + 1) - 1;
        touch(blocks_[last].mcb);
    }
    if (break_ != NO_BREAK && break_ >= p_lo && break_ <= p_hi) touch(break_);
}

void ChainIndex::expose(uint32_t at, uint32_t len, int depth) {
    uint32_t lo = std::max(at, arena_lo_);
    uint32_t hi = static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(at) + len, arena_hi_));
    if (lo >= hi) return;
    checks_stale_ = true;
    for (Exposed& e : exposed_)
        if (e.depth == depth && lo <= e.hi && e.lo <= hi) {
            e.lo = std::min(e.lo, lo);
            e.hi = std::max(e.hi, hi);
            return;
        }
    exposed_.push_back(Exposed{lo, hi, depth});
}

void ChainIndex::retire(int depth) {
    auto gone = std::remove_if(exposed_.begin(), exposed_.end(), [depth](const Exposed& e) { return e.depth >= depth; });
    if (gone == exposed_.end()) return;
    exposed_.erase(gone, exposed_.end());
    checks_stale_ = true;
}

bool ChainIndex::chain_matches() {
    refresh();
    uint32_t mcb = first_mcb_;
    size_t i = 0;
    while (mcb < arena_end_) {
        const uint8_t* p = mem_ + (mcb << 4);
        if (p[0] != 'M' && p[0] != 'Z') return i == blocks_.size() && !intact_ && break_ == mcb;
        if (i >= blocks_.size() || blocks_[i].mcb != mcb || !header_unchanged(blocks_[i])) return false;
        uint32_t next = mcb + 1 + blocks_[i].size;
        ++i;
        if (p[0] == 'Z') return i == blocks_.size() && intact_ == (next == arena_end_) && break_ == NO_BREAK;
        mcb = next;
    }
    return i == blocks_.size() && !intact_ && break_ == NO_BREAK;
}

}  // namespace sim
