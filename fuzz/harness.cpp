// The fuzz targets' shared parts: the registry, the simulated PC for one
// input, input readers and the SZDD material.

#include "fuzz/harness.h"

#include <sys/stat.h>
#include <unistd.h>
#include <utime.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <random>
#include <sstream>

#include "rt/dos.h"
#include "sim/machine.h"
#include "tools/pakr/pakr.h"

namespace q7fuzz {

void finding(const char* fmt, ...) {
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    throw Finding(buf);
}

const std::vector<Target>& targets() {
    static const std::vector<Target> all = {
#define Q7_FUZZ_TARGET(name) {#name, name##_run, name##_seeds},
#include "fuzz/targets.def"
#undef Q7_FUZZ_TARGET
    };
    return all;
}

const Target* find_target(const std::string& name) {
    for (const Target& t : targets())
        if (name == t.name) return &t;
    return nullptr;
}

// --- The simulated PC -----------------------------------------------------------

namespace {

std::string g_scratch;

void remove_scratch() {
    if (!g_scratch.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(g_scratch, ec);
    }
}

// One directory per process, made on first use.
const std::string& scratch_dir() {
    if (g_scratch.empty()) {
        std::string base;
        if (const char* t = getenv("Q7_FUZZ_TMP")) base = t;
        else if (access("/dev/shm", W_OK) == 0) base = "/dev/shm";
        else base = "/tmp";
        std::string tmpl = base + "/q7fuzz-XXXXXX";
        if (!mkdtemp(&tmpl[0])) {
            perror(tmpl.c_str());
            abort();
        }
        g_scratch = tmpl;
        atexit(remove_scratch);
    }
    return g_scratch;
}

void empty_dir(const std::string& dir) {
    for (const auto& e : std::filesystem::directory_iterator(dir)) std::filesystem::remove_all(e.path());
}

// The machine of the last input, and its memory and clock as they were
// before any program ran.  Making a Machine costs more than most inputs
// (a megabyte of fresh memory), so one is kept while it is the current one
// and brought back to that state for the next input: memory, clock, console,
// injected faults and drive C:.  Files, memory blocks and processes of a run
// are gone when it ends.
struct Kept {
    std::unique_ptr<sim::Machine> m;
    std::vector<uint8_t> memory;
    sim::DateTime clock;
};
Kept g_kept;

}  // namespace

Pc::Pc() : dir_(scratch_dir()) {
    empty_dir(dir_);
    Kept& k = g_kept;
    if (k.m && sim::Machine::current_or_null() == k.m.get() && k.m->depth() == 0) {
        std::copy(k.memory.begin(), k.memory.end(), k.m->memory());
        k.m->memory_written(0, sim::Machine::MEMORY_SIZE);
        k.m->set_clock(k.clock);
        k.m->dos().clear_faults();
        k.m->dos().set_free_paragraphs(-1);
        k.m->clear_output();
        k.m->clear_execs();
    } else {
        k.m.reset();
        k.m = std::make_unique<sim::Machine>();
        k.memory.assign(k.m->memory(), k.m->memory() + sim::Machine::MEMORY_SIZE);
        k.clock = k.m->clock();
    }
    m_ = k.m.get();
    m_->mount('C', dir_);
    m_->set_current_drive('C');
}

Pc::~Pc() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir_, ec)) std::filesystem::remove_all(e.path(), ec);
}

void Pc::put(const std::string& name, const std::string& data) {
    std::string path = dir_ + "/" + name;
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(data.data(), (std::streamsize)data.size());
    }
    // A fixed even stamp, so that a copied date and time can be compared.
    struct utimbuf u = {1700000000, 1700000000};
    utime(path.c_str(), &u);
}

std::string Pc::get(const std::string& name) const {
    std::ifstream f(dir_ + "/" + name, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

bool Pc::exists(const std::string& name) const { return std::filesystem::exists(dir_ + "/" + name); }

void Pc::run(const std::function<void()>& body) {
    try {
        m_->run_native("C:\\FUZZ.EXE", "", body);
    } catch (const sim::Fault& f) {
        finding("simulated PC fault: %s", f.what());
    }
    if (!m_->dos().mcb_chain_intact()) finding("DOS memory chain damaged after the run");
}

Block::Block(uint16_t paragraphs) {
    if (!rt::dos_alloc(paragraphs, &seg_)) seg_ = 0;
}

Block::~Block() {
    if (seg_) rt::dos_free(seg_);
}

uint16_t largest_free_block() {
    uint16_t seg = 0, largest = 0;
    if (rt::dos_alloc(0xFFFF, &seg, &largest)) {
        rt::dos_free(seg);
        return 0xFFFF;
    }
    return largest;
}

std::string far_bytes(uint16_t seg, uint16_t off, uint16_t n) {
    std::string s(n, '\0');
    if (n) pc::copy_from_far(&s[0], seg, off, n);
    return s;
}

// --- Input fields ---------------------------------------------------------------

uint8_t Reader::u8() {
    if (!n_) return 0;
    n_--;
    return *p_++;
}

uint16_t Reader::u16() {
    uint16_t lo = u8();
    return (uint16_t)(lo | (uint16_t)u8() << 8);
}

uint32_t Reader::u32() {
    uint32_t lo = u16();
    return lo | (uint32_t)u16() << 16;
}

// --- SZDD material ----------------------------------------------------------------

namespace szdd {

std::string header(uint32_t size, char method, char last) {
    std::string h = "SZDD\x88\xF0\x27\x33";
    h += method;
    h += last;
    for (int i = 0; i < 4; i++) h += (char)((size >> (8 * i)) & 0xFF);
    return h;
}

std::string compress(const std::string& data, uint8_t stored_char) {
    std::vector<uint8_t> out;
    pakr::compress((const uint8_t*)data.data(), data.size(), out, stored_char);
    return std::string(out.begin(), out.end());
}

void Builder::item(bool lit) {
    if (count_ % 8 == 0) {
        flag_at_ = body_.size();
        body_ += '\0';
    }
    if (lit) body_[flag_at_] = (char)(body_[flag_at_] | (1 << (count_ % 8)));
    count_++;
}

void Builder::literal(uint8_t c) {
    item(true);
    body_ += (char)c;
}

void Builder::literals(const std::string& s) {
    for (char c : s) literal((uint8_t)c);
}

void Builder::match(uint16_t pos, uint8_t len) {
    item(false);
    body_ += (char)(pos & 0xFF);
    body_ += (char)(((pos >> 4) & 0xF0) | ((len - 3) & 0x0F));
}

Expanded expand(const std::string& body, uint64_t limit) {
    Expanded r{std::string(), false};
    uint8_t window[4096];
    for (auto& b : window) b = ' ';
    unsigned wpos = 4096 - 16;
    auto put = [&](uint8_t c) {
        r.data += (char)c;
        window[wpos] = c;
        wpos = (wpos + 1) & 4095;
    };
    size_t i = 0;
    unsigned flags = 0, left = 0;
    while (i < body.size() && r.data.size() < limit) {
        if (left == 0) {
            flags = (uint8_t)body[i++];
            left = 8;
            if (i >= body.size()) {
                r.cut = true;
                break;
            }
        }
        bool lit = flags & 1;
        flags >>= 1;
        left--;
        if (lit) {
            put((uint8_t)body[i++]);
            continue;
        }
        if (i + 1 >= body.size()) {
            r.cut = true;
            break;
        }
        unsigned b1 = (uint8_t)body[i], b2 = (uint8_t)body[i + 1];
        i += 2;
        unsigned p = b1 | ((b2 & 0xF0) << 4), n = (b2 & 15) + 3;
        for (unsigned k = 0; k < n; k++) put(window[(p + k) & 4095]);
    }
    return r;
}

std::vector<std::string> sample_files() {
    std::string all256;
    for (int i = 0; i < 256; i++) all256 += (char)i;
    std::string text;
    const char* words[] = {"refresh ", "rate ", "monitor ", "640x480 ", "75 Hz ", "\r\n", "the ", "adapter "};
    std::mt19937 rng(11);
    while (text.size() < 1500) text += words[rng() % 8];
    std::string noise(200, '\0');
    for (auto& c : noise) c = (char)(rng() & 0xFF);

    std::vector<std::string> v = {
        compress(""),
        compress("a"),
        compress("0123456789ABCDEF"),
        compress(std::string(300, 'a')),
        compress(text),
        compress(all256),
        compress(noise),
        compress(std::string(40, ' ') + "blank window"),
        compress(std::string(36000, 'a') + text),  // more than one 32 KB buffer
        "",                                  // empty plain file
        "plain text, not compressed\r\n",    // plain file
        header(5).substr(0, 8),              // magic only
        header(5).substr(0, 13),             // one byte short of a header
        header(5),                           // header, no data
        header(16, 'B') + compress("0123456789ABCDEF").substr(HEADER_SIZE),  // unknown method
    };
    std::string body = compress(text).substr(HEADER_SIZE);
    v.push_back(header((uint32_t)text.size() + 100) + body);  // header larger than data
    v.push_back(header((uint32_t)text.size() - 100) + body);  // header smaller than data
    v.push_back(header(0) + body);                           // says empty, has data
    v.push_back(header(0xFFFFFFFFu) + body);
    v.push_back(header(0x80000000u) + body);
    v.push_back(header((uint32_t)text.size()) + body.substr(0, body.size() / 2));  // cut
    Builder overlap;  // a match one behind the write position repeats it
    overlap.literals("xy");
    overlap.match(4081, 18);
    v.push_back(overlap.file(20));
    Builder tail;  // the unwritten end of the window reads as blanks
    tail.match(4090, 8);
    tail.literals("!");
    v.push_back(tail.file(9));
    Builder flag_only;  // a flag byte with nothing after it
    flag_only.literals("abcdefgh");
    v.push_back(flag_only.file(9) + std::string(1, '\0'));
    Builder half;  // a match missing its second byte
    half.literals("abcd");
    half.match(4080, 3);
    std::string h = half.file(7);
    h.pop_back();
    v.push_back(h);
    return v;
}

}  // namespace szdd

}  // namespace q7fuzz
