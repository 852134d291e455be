// DOS environment blocks in the simulated PC's memory (see environment.h).
#include "sim/dos/environment.h"

#include <algorithm>
#include <cstring>

#include "sim/hardware/hardware.h"

namespace sim {

namespace {

// The largest environment DOS allows.
constexpr uint32_t MAX_ENV = 32768;

struct Layout {
    std::vector<std::string> strings;
    std::string trailer;  // the word 0001h and the program's path, or ""
    uint32_t used = 0;    // bytes in use from the start of the block
};

uint32_t base_of(uint16_t seg) { return static_cast<uint32_t>(seg) << 4; }

// Room of the memory block at `seg`: its control block's size when one
// stands in front of it, else 0.
uint32_t mcb_room(const Hardware& m, uint16_t seg) {
    uint32_t base = base_of(seg);
    if (seg == 0 || base < 16) return 0;
    const uint8_t* mcb = m.memory() + base - 16;
    if (mcb[0] != 'M' && mcb[0] != 'Z') return 0;
    uint32_t room = static_cast<uint32_t>(mcb[3] | mcb[4] << 8) * 16;
    return std::min(room, Hardware::MEMORY_SIZE - base);
}

Layout parse(const Hardware& m, uint16_t seg) {
    Layout out;
    if (seg == 0) return out;
    uint32_t base = base_of(seg);
    uint32_t limit = mcb_room(m, seg);
    if (limit == 0) limit = std::min(MAX_ENV, Hardware::MEMORY_SIZE - base);
    const uint8_t* p = m.memory() + base;
    uint32_t i = 0;
    while (i < limit) {
        uint32_t start = i;
        while (i < limit && p[i]) ++i;
        std::string s(reinterpret_cast<const char*>(p + start), i - start);
        if (i < limit) ++i;  // the NUL
        if (s.empty()) break;
        out.strings.push_back(s);
    }
    // An empty list as this DOS writes it: two NULs.
    if (out.strings.empty() && i == 1 && i < limit && p[1] == 0) ++i;
    out.used = i;
    if (i + 2 <= limit && (p[i] | p[i + 1] << 8) == 1) {
        uint32_t j = i + 2;
        while (j < limit && p[j]) ++j;
        if (j < limit) {
            out.trailer.assign(reinterpret_cast<const char*>(p + i), j + 1 - i);
            out.used = j + 1;
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> env_block_strings(const Hardware& m, uint16_t seg) { return parse(m, seg).strings; }

std::vector<std::pair<std::string, std::string>> env_block_vars(const Hardware& m, uint16_t seg) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& s : env_block_strings(m, seg)) {
        size_t eq = s.find('=');
        if (eq == std::string::npos)
            out.emplace_back(s, "");
        else
            out.emplace_back(s.substr(0, eq), s.substr(eq + 1));
    }
    return out;
}

std::string env_block_get(const Hardware& m, uint16_t seg, const std::string& name) {
    for (const std::string& s : env_block_strings(m, seg))
        if (s.size() > name.size() && s[name.size()] == '=' && s.compare(0, name.size(), name) == 0)
            return s.substr(name.size() + 1);
    return "";
}

uint32_t env_block_used(const Hardware& m, uint16_t seg) { return parse(m, seg).used; }

uint32_t env_block_room(const Hardware& m, uint16_t seg) {
    uint32_t room = mcb_room(m, seg);
    return room ? room : env_block_used(m, seg);
}

bool env_block_write(Hardware& m, uint16_t seg, const std::vector<std::string>& vars) {
    if (seg == 0) return false;
    Layout old = parse(m, seg);
    std::string block;
    for (const std::string& v : vars) block += v + '\0';
    if (vars.empty()) block += '\0';
    block += '\0';
    block += old.trailer;
    uint32_t room = env_block_room(m, seg);
    if (block.size() > room) return false;
    // What the old block held past the new end is cleared, so that no
    // stale bytes read as a path.
    uint32_t len = std::max<uint32_t>(static_cast<uint32_t>(block.size()), std::min(old.used, room));
    uint8_t* p = m.host_pointer(seg, 0, len);
    std::memset(p, 0, len);
    std::memcpy(p, block.data(), block.size());
    return true;
}

bool env_block_set(Hardware& m, uint16_t seg, const std::string& name, const std::string& value) {
    std::vector<std::string> vars = env_block_strings(m, seg);
    auto it = std::find_if(vars.begin(), vars.end(), [&](const std::string& s) {
        return s.size() > name.size() && s[name.size()] == '=' && s.compare(0, name.size(), name) == 0;
    });
    if (value.empty()) {
        if (it == vars.end()) return true;
        vars.erase(it);
    } else if (it != vars.end()) {
        *it = name + "=" + value;
    } else {
        vars.push_back(name + "=" + value);
    }
    return env_block_write(m, seg, vars);
}

}  // namespace sim
