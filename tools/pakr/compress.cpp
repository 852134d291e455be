// The LZSS stream.  The decoder keeps a ring of 4096 bytes, all blanks (20h)
// at the start, and writes every output byte at its write position, which
// starts at 4080 and advances modulo 4096.  A match names an absolute ring
// position and copies byte by byte from there, so it may overlap what it
// writes.
//
// Seen from the output, the ring always holds the last 4096 bytes written;
// before that come the blanks.  Output byte j (counted from 0) sits in slot
// (4080 + j) mod 4096 until byte j + 4096 replaces it, so a match for output
// byte i may start at any j with i - j <= 4095 (one short of the ring, so
// that no decoder has to read and write the same slot in one step).  The
// blanks are bytes j = -4080..-1; slots 4080..4095 hold nothing promised
// until bytes 0..15 are written there, so they are never read before.  A
// match that starts at j <= -18 sees 18 blanks whatever j is, so the
// compressor needs only the 18 blanks j = -18..-1 as history: any match
// further back in the blanks is the same as one from j = -18.
//
// The parse is optimal for the stream's cost in bits (a literal takes its
// byte and one flag bit, a match its two bytes and one flag bit): for each
// position the longest match in the window is found through search trees,
// every shorter length of the same match is available too, and a dynamic
// programme over the positions picks the cheapest sequence of items.  The
// programme runs over spans of the input that overlap, so memory beyond the
// input and output stays small.

#include <algorithm>
#include <cstring>

#include "tools/pakr/pakr.h"

namespace pakr {

namespace {

constexpr int64_t RING = 4096;
constexpr int64_t MAX_DISTANCE = RING - 1;
constexpr int64_t START = RING - 16;  // first write position
constexpr int64_t BLANKS = 18;        // history of blanks the compressor keeps
constexpr int MIN_MATCH = 3;
constexpr int MAX_MATCH = 18;
constexpr int LITERAL_BITS = 9;
constexpr int MATCH_BITS = 17;
constexpr int HASH_BITS = 16;
constexpr size_t BLOCK = size_t(1) << 16;  // positions written per span
constexpr size_t SPAN = BLOCK + 4096;       // positions the parse looks at
constexpr int64_t NONE = INT64_MIN / 2;

inline uint32_t hash3(uint32_t b0, uint32_t b1, uint32_t b2) {
    uint32_t key = b0 | (b1 << 8) | (b2 << 16);
    return (key * 2654435761u) >> (32 - HASH_BITS);
}

// Longest matches through binary search trees, one per hash of the first
// three bytes, keyed by the 18 bytes from each position.  Every position is
// inserted as the new root of its tree: the search walks down from the old
// root, splitting the tree into the keys smaller and larger than the new
// one, and on the way meets the keys closest to it in sorted order, among
// them the one sharing the longest prefix.  Older positions end up deeper,
// so the walk stops at the first one outside the window.  A key equal in
// all 18 bytes takes the old node's place, which keeps long runs of one byte
// cheap.
//
// The first 4096 positions can reach back into the blanks; they are read
// from a copy of the input's head behind 18 blanks.  Later positions read
// the input itself.  The last 17 positions, whose keys would run past the
// end, are searched directly.
class MatchFinder {
public:
    MatchFinder(const uint8_t* data, int64_t size, unsigned max_depth)
        : d_(data), n_(size), max_depth_(max_depth), head_(size_t(1) << HASH_BITS, NONE),
          son_(2 * RING, NONE) {
        size_t head_len = size_t(std::min<int64_t>(n_, HEAD_SPAN + MAX_MATCH));
        head_buf_.assign(size_t(BLANKS) + head_len, 0x20);
        if (head_len) std::memcpy(head_buf_.data() + BLANKS, d_, head_len);
        if (n_ >= MAX_MATCH)
            for (int64_t j = -BLANKS; j < 0; j++) insert(j, nullptr, nullptr);
    }

    // The longest match for position i (length 0 when below three) and its
    // distance.  Positions must come in increasing order, each once.
    void find(int64_t i, int& best_len, int64_t& best_dist) {
        best_len = 0;
        best_dist = 0;
        if (n_ - i < MAX_MATCH)
            search_tail(i, best_len, best_dist);
        else
            insert(i, &best_len, &best_dist);
        if (best_len < MIN_MATCH) {
            best_len = 0;
            best_dist = 0;
        }
    }

private:
    static constexpr int64_t HEAD_SPAN = RING;

    uint8_t byte(int64_t j) const { return j < 0 ? 0x20 : d_[j]; }

    // Puts position j into its tree; with best_len given, also reports the
    // longest match met.  j's 18 bytes are all inside the input.
    void insert(int64_t j, int* best_len, int64_t* best_dist) {
        const uint8_t* base = j < HEAD_SPAN ? head_buf_.data() + BLANKS : d_;
        const uint8_t* cur = base + j;
        uint32_t h = hash3(cur[0], cur[1], cur[2]);
        int64_t p = head_[h];
        head_[h] = j;
        int64_t* smaller = &son_[size_t(j & (RING - 1)) * 2];  // where the next smaller key hangs
        int64_t* larger = smaller + 1;
        int len_smaller = 0, len_larger = 0, best = 0;
        for (unsigned depth = 0;; depth++) {
            int64_t delta = j - p;
            if (delta > MAX_DISTANCE || depth >= max_depth_) {
                *smaller = *larger = NONE;
                break;
            }
            int64_t* pair = &son_[size_t(p & (RING - 1)) * 2];
            const uint8_t* pb = base + p;
            // Every key between the two bounds shares their common prefix.
            int len = std::min(len_smaller, len_larger);
            while (len < MAX_MATCH && pb[len] == cur[len]) len++;
            if (len > best) {
                best = len;
                if (best_len) {
                    *best_len = len;
                    *best_dist = delta;
                }
            }
            if (len == MAX_MATCH) {
                // Same key: the new node takes the old one's children.
                *smaller = pair[0];
                *larger = pair[1];
                break;
            }
            if (pb[len] < cur[len]) {
                *smaller = p;
                smaller = pair + 1;
                p = *smaller;
                len_smaller = len;
            } else {
                *larger = p;
                larger = pair;
                p = *larger;
                len_larger = len;
            }
        }
    }

    // Position i with fewer than 18 bytes left: every window position.
    void search_tail(int64_t i, int& best_len, int64_t& best_dist) const {
        int limit = int(n_ - i);
        if (limit < MIN_MATCH) return;
        for (int64_t p = i - 1; p >= std::max(i - MAX_DISTANCE, -BLANKS); p--) {
            int len = 0;
            while (len < limit && byte(p + len) == d_[i + len]) len++;
            if (len > best_len) {
                best_len = len;
                best_dist = i - p;
                if (len == limit) return;
            }
        }
    }

    const uint8_t* d_;
    int64_t n_;
    unsigned max_depth_;
    std::vector<uint8_t> head_buf_;
    std::vector<int64_t> head_;
    std::vector<int64_t> son_;
};

// Items into groups of a flag byte and up to eight items.
class StreamWriter {
public:
    explicit StreamWriter(std::vector<uint8_t>& out) : out_(out) {}
    void literal(uint8_t c) {
        item(true);
        out_.push_back(c);
    }
    void match(uint16_t ring_pos, int len) {
        item(false);
        out_.push_back(uint8_t(ring_pos & 0xFF));
        out_.push_back(uint8_t(((ring_pos >> 4) & 0xF0) | (len - MIN_MATCH)));
    }

private:
    void item(bool lit) {
        if (count_ == 8) count_ = 0;
        if (count_ == 0) {
            flag_at_ = out_.size();
            out_.push_back(0);
        }
        if (lit) out_[flag_at_] = uint8_t(out_[flag_at_] | (1u << count_));
        count_++;
    }
    std::vector<uint8_t>& out_;
    size_t flag_at_ = 0;
    unsigned count_ = 0;
};

}  // namespace

void write_header(uint32_t expanded_size, uint8_t stored_char, std::vector<uint8_t>& out) {
    static const uint8_t magic[8] = {0x53, 0x5A, 0x44, 0x44, 0x88, 0xF0, 0x27, 0x33};
    out.insert(out.end(), magic, magic + 8);
    out.push_back('A');
    out.push_back(stored_char);
    for (int i = 0; i < 4; i++) out.push_back(uint8_t(expanded_size >> (8 * i)));
}

void compress_stream(const uint8_t* data, size_t size, std::vector<uint8_t>& out,
                     const Options& options) {
    const int64_t n = int64_t(size);
    MatchFinder finder(data, n, std::max(1u, options.max_depth));
    StreamWriter writer(out);
    // Matches found for positions s..s+have-1.
    std::vector<uint8_t> len(SPAN);
    std::vector<uint16_t> dist(SPAN);
    std::vector<uint8_t> choice(SPAN);
    std::vector<uint32_t> cost(SPAN + 1);
    size_t have = 0;
    out.reserve(out.size() + size / 2 + 16);

    for (int64_t s = 0; s < n;) {
        const size_t m = size_t(std::min<int64_t>(int64_t(SPAN), n - s));
        for (; have < m; have++) {
            int l;
            int64_t d;
            finder.find(s + int64_t(have), l, d);
            len[have] = uint8_t(l);
            dist[have] = uint16_t(d);
        }
        // cost[k]: fewest bits for positions k..m of the span; choice[k]: 0
        // for a literal, else the match length that achieves it.  On a tie
        // the longer item wins: fewer items make faster expansion.
        cost[m] = 0;
        for (size_t k = m; k-- > 0;) {
            uint32_t best = cost[k + 1] + LITERAL_BITS;
            uint8_t pick = 0;
            size_t top = std::min<size_t>(len[k], m - k);
            for (size_t l = MIN_MATCH; l <= top; l++) {
                uint32_t c = cost[k + l] + MATCH_BITS;
                if (c <= best) {
                    best = c;
                    pick = uint8_t(l);
                }
            }
            cost[k] = best;
            choice[k] = pick;
        }
        // Unless the span reaches the end of the input, only its first
        // BLOCK positions are written: the span's end cuts matches short,
        // but the cheapest paths from far behind it have long since met.
        const size_t commit = s + int64_t(m) == n ? m : BLOCK;
        size_t k = 0;
        while (k < commit) {
            if (choice[k] == 0) {
                writer.literal(data[s + int64_t(k)]);
                k++;
            } else {
                int64_t j = s + int64_t(k) - dist[k];
                writer.match(uint16_t((START + j) & (RING - 1)), choice[k]);
                k += choice[k];
            }
        }
        // The matches found beyond the written part serve the next span.
        have = m - k;
        std::memmove(len.data(), len.data() + k, have);
        std::memmove(dist.data(), dist.data() + k, have * sizeof dist[0]);
        s += int64_t(k);
    }
}

bool compress(const uint8_t* data, size_t size, std::vector<uint8_t>& out, uint8_t stored_char,
              const Options& options) {
    if (uint64_t(size) > MAX_INPUT) return false;
    write_header(uint32_t(size), stored_char, out);
    compress_stream(data, size, out, options);
    return true;
}

}  // namespace pakr
