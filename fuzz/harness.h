// Fuzz targets: plain functions over one input, shared by the libFuzzer
// programs (build/fuzz/fuzz_NAME) and the regression test of the host build.
//
// A target throws q7fuzz::Finding when its checks fail; a sim::Fault that
// program code causes (a memory access outside its block, a service the
// machine does not provide) is a finding as well.  The libFuzzer main turns
// either into an abort, so that the input is kept as a crash.
//
// Adding a target: one file fuzz/targets/NAME.cpp defining NAME_run and
// NAME_seeds in namespace q7fuzz, and one line Q7_FUZZ_TARGET(NAME) in
// fuzz/targets.def, and a few inputs kept in fuzz/regress/NAME/, which the
// host tests replay.  The build makes fuzz_NAME from it, `make fuzz` runs it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/pc.h"

namespace sim {
class Machine;
}

namespace q7fuzz {

class Finding : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Throws a Finding with a printf-style message.
[[noreturn]] void finding(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Every target: its name, the function run on one input, and the seed inputs
// it starts from (small, made on the spot).
using RunFn = void (*)(const uint8_t* data, size_t size);
using SeedFn = void (*)(std::vector<std::string>& out);
struct Target {
    const char* name;
    RunFn run;
    SeedFn seeds;
};

#define Q7_FUZZ_TARGET(name)                                   \
    void name##_run(const uint8_t* data, size_t size);         \
    void name##_seeds(std::vector<std::string>& out);
#include "fuzz/targets.def"
#undef Q7_FUZZ_TARGET

const std::vector<Target>& targets();
const Target* find_target(const std::string& name);

// A simulated PC for one input: drive C: on this process's scratch
// directory (under $Q7_FUZZ_TMP, /dev/shm or /tmp; emptied for every input,
// removed at exit) and a Machine as it is at power-on, so that nothing
// carries over from one input to the next.  One Pc at a time.
class Pc {
public:
    Pc();
    ~Pc();
    Pc(const Pc&) = delete;
    Pc& operator=(const Pc&) = delete;

    sim::Machine& machine() { return *m_; }
    // Files in C:\ by their DOS name (upper case, 8.3).
    void put(const std::string& name, const std::string& data);
    std::string get(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Runs `body` as program code in a new process.  A Finding thrown inside
    // comes out unchanged; a sim::Fault comes out as a Finding.
    void run(const std::function<void()>& body);

private:
    std::string dir_;
    sim::Machine* m_;
};

// A DOS memory block for the duration of a scope (inside Pc::run).
class Block {
public:
    explicit Block(uint16_t paragraphs);
    ~Block();
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    uint16_t seg() const { return seg_; }
    bool ok() const { return seg_ != 0; }

private:
    uint16_t seg_ = 0;
};

// Inside Pc::run: the largest block DOS could allocate now.
uint16_t largest_free_block();

// Bytes of real-mode memory seg:off..off+n-1 as a string.
std::string far_bytes(uint16_t seg, uint16_t off, uint16_t n);

// Reads little-endian fields from the front of an input; past its end every
// field reads as zero.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : p_(data), n_(size) {}
    uint8_t u8();
    uint16_t u16();
    uint32_t u32();
    size_t left() const { return n_; }
    const uint8_t* rest() const { return p_; }

private:
    const uint8_t* p_;
    size_t n_;
};

// SZDD test material: files built item by item, the project's compressor,
// and an independent expander that says what a correct one delivers.
namespace szdd {

constexpr size_t HEADER_SIZE = 14;

std::string header(uint32_t expanded_size, char method = 'A', char last = 'X');
std::string compress(const std::string& data, uint8_t stored_char = 'X');

class Builder {
public:
    void literal(uint8_t c);
    void literals(const std::string& s);
    // A match of `len` (3..18) bytes from window position `pos`.
    void match(uint16_t pos, uint8_t len);
    const std::string& body() const { return body_; }
    std::string file(uint32_t size, char method = 'A', char last = 'X') const {
        return header(size, method, last) + body_;
    }

private:
    void item(bool literal);
    std::string body_;
    size_t flag_at_ = 0;
    size_t count_ = 0;
};

// What expanding `body` gives: items are taken until the stream ends or
// until at least `limit` bytes are out (the end is tested between items).
// `cut` is set when the stream ends inside an item or right after a flag
// byte.
struct Expanded {
    std::string data;
    bool cut;
};
Expanded expand(const std::string& body, uint64_t limit);
// The limit of an expansion for the header's size: the size itself, but
// a count of 31 bits (a larger size is expanded as far as the data goes).
inline uint64_t limit_for(uint32_t expanded_size) {
    return expanded_size < 0x80000000u ? expanded_size : 0x80000000u;
}

// Small files of different kinds, for seed corpora.
std::vector<std::string> sample_files();

}  // namespace szdd

}  // namespace q7fuzz
