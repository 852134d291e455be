// Processes: environment block, program segment prefix, running a program
// and ending it.
//
// A program's memory is laid out as DOS would leave it after a program has
// shrunk itself to its image: the environment block, then one block holding
// the 256-byte PSP and, right after it at PSP:0100, the program's transfer
// buffer (pc::xfer()).  Both blocks are owned by the PSP and carry the
// program's name in their control block, so a program that overruns the
// transfer buffer faults (memory.cpp).
//
// Ending a program throws ProcessExit from the terminate service; it unwinds
// through the program's own (host) frames to run_process, which closes the
// program's files, frees its memory and returns to the parent.
#include <cstring>

#include "sim/dos.h"

namespace sim {

namespace {

constexpr uint16_t PSP_PARAS = 0x10;
constexpr uint16_t BLOCK_PARAS = PSP_PARAS + pc::XFER_SIZE / 16;
constexpr uint16_t JFT_SIZE = 20;
constexpr uint16_t KEEP_MIN_PARAS = 6;

void put16(uint8_t* p, uint16_t v) {
    p[0] = v & 0xFF;
    p[1] = v >> 8;
}
uint16_t get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

std::string upper(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c -= 32;
    return s;
}

}  // namespace

// The handle table lies wherever the PSP points (PSP:34h), so its entries
// are read and written like any program memory: checked, and offsets wrap
// inside the segment.
uint16_t Dos::jft_get(Machine& m, uint16_t psp, uint16_t h) {
    const uint8_t* p = m.memory() + (static_cast<uint32_t>(psp) << 4);
    uint16_t size = get16(p + 0x32);
    if (h >= size) return 0xFF;
    uint16_t off = get16(p + 0x34), seg = get16(p + 0x36);
    return m.read8(seg, static_cast<uint16_t>(off + h));
}

void Dos::jft_set(Machine& m, uint16_t psp, uint16_t h, uint8_t sft) {
    const uint8_t* p = m.memory() + (static_cast<uint32_t>(psp) << 4);
    uint16_t off = get16(p + 0x34), seg = get16(p + 0x36);
    m.write8(seg, static_cast<uint16_t>(off + h), sft);
}

std::vector<std::string> Dos::env_strings(Machine& m, uint16_t env_seg) {
    std::vector<std::string> out;
    if (env_seg == 0) return out;
    int32_t size = allocated_block_size(m, env_seg);
    uint32_t limit = size >= 0 ? static_cast<uint32_t>(size) * 16 : 0x8000;
    uint32_t base = static_cast<uint32_t>(env_seg) << 4;
    uint32_t i = 0;
    while (i < limit && base + i < Machine::MEMORY_SIZE) {
        std::string s;
        while (i < limit && base + i < Machine::MEMORY_SIZE && m.memory()[base + i]) s += static_cast<char>(m.memory()[base + i++]);
        ++i;
        if (s.empty()) break;
        out.push_back(s);
    }
    return out;
}

void Dos::make_psp(Machine& m, uint16_t psp, uint16_t parent, uint16_t env_seg, const std::string& tail) {
    uint8_t* p = m.memory() + (static_cast<uint32_t>(psp) << 4);
    std::memset(p, 0, 256);
    p[0] = 0xCD;  // INT 20h
    p[1] = 0x20;
    put16(p + 0x02, static_cast<uint16_t>(psp + BLOCK_PARAS));
    p[0x05] = 0x9A;  // far call to the DOS dispatcher
    pc::Far d = m.builtin_vector(0x21);
    put16(p + 0x06, d.off);
    put16(p + 0x08, d.seg);
    for (int v = 0; v < 3; ++v) {
        pc::Far f = m.vector(static_cast<uint8_t>(0x22 + v));
        put16(p + 0x0A + 4 * v, f.off);
        put16(p + 0x0C + 4 * v, f.seg);
    }
    put16(p + 0x16, parent);
    std::memset(p + 0x18, 0xFF, JFT_SIZE);
    put16(p + 0x2C, env_seg);
    put16(p + 0x32, JFT_SIZE);
    put16(p + 0x34, 0x18);
    put16(p + 0x36, psp);
    put16(p + 0x38, 0xFFFF);
    put16(p + 0x3A, 0xFFFF);
    p[0x40] = 5;  // DOS version this program is told
    p[0x50] = 0xCD;  // INT 21h / RETF
    p[0x51] = 0x21;
    p[0x52] = 0xCB;
    std::memset(p + 0x5D, ' ', 11);
    std::memset(p + 0x6D, ' ', 11);
    p[0x80] = static_cast<uint8_t>(tail.size());
    std::memcpy(p + 0x81, tail.data(), tail.size());
    p[0x81 + tail.size()] = 0x0D;

}

int Dos::run_process(Machine& m, const std::string& path, const std::string& name, const std::string& tail,
                     uint16_t env_from, const Program& body, bool must_exit, uint16_t* error) {
    *error = 0;
    if (tail.size() > 126) fault("command tail of %s is longer than 126 characters", path.c_str());
    Machine::Process& parent = proc(m);
    std::string prog = upper(path);

    // Environment: the parent's strings (or the block the caller gave), the
    // double NUL, a word 1 and the program's full path.  With no strings the
    // block starts with the double NUL, as DOS copies an empty environment.
    std::vector<std::string> vars = env_strings(m, env_from ? env_from : parent.env);
    std::string env;
    for (auto& v : vars) env += v + '\0';
    if (vars.empty()) env += '\0';
    env += '\0';
    env += '\x01';
    env += '\0';
    env += prog + '\0';
    uint16_t env_paras = static_cast<uint16_t>((env.size() + 15) / 16);

    uint16_t env_seg = 0, psp = 0, largest = 0;
    uint16_t e = allocate(m, env_paras, parent.psp, &env_seg, &largest);
    if (e) {
        *error = e;
        return -1;
    }
    e = allocate(m, BLOCK_PARAS, parent.psp, &psp, &largest);
    if (e) {
        free_block(m, env_seg);
        *error = e;
        return -1;
    }
    set_mcb_owner(m, static_cast<uint16_t>(env_seg - 1), psp);
    set_mcb_owner(m, static_cast<uint16_t>(psp - 1), psp);
    set_mcb_name(m, static_cast<uint16_t>(psp - 1), name.substr(0, 8));
    std::memcpy(m.memory() + (static_cast<uint32_t>(env_seg) << 4), env.data(), env.size());

    make_psp(m, psp, parent.psp, env_seg, tail);

    // Handles are inherited.
    for (uint16_t h = 0; h < JFT_SIZE; ++h) {
        uint16_t s = jft_get(m, parent.psp, h);
        if (s == 0xFF || s >= m.sft_.size() || !m.sft_[s]) continue;
        m.sft_[s]->refs++;
        jft_set(m, psp, h, static_cast<uint8_t>(s));
    }

    auto child = std::make_unique<Machine::Process>();
    child->psp = psp;
    child->env = env_seg;
    child->dta = pc::Far{0x80, psp};
    child->name = name;
    child->path = prog;

    // Little memory: system blocks in front of every free block bigger than
    // the limit.
    if (m.free_limit_ >= 0) {
        uint16_t n = static_cast<uint16_t>(std::min<int32_t>(m.free_limit_, 0xFFFF));
        coalesce(m);
        std::vector<McbInfo> chain;
        walk(m, chain);
        for (const McbInfo& b : chain) {
            if (b.owner != 0 || b.size <= n) continue;
            uint16_t fill = static_cast<uint16_t>(b.size - n - 1);
            write_mcb(m, b.mcb, 'M', 8, fill);
            set_mcb_name(m, b.mcb, "SD");
            write_mcb(m, static_cast<uint16_t>(b.seg() + fill), b.type, 0, n);
            set_mcb_name(m, static_cast<uint16_t>(b.seg() + fill), "");
            child->fillers.push_back(b.seg());
        }
    }

    pc::Far parent_dta = parent.dta;
    child->exec_index = m.execs_.size();
    m.execs_.push_back(ExecRecord{name, prog, tail, -1, static_cast<int>(m.procs_.size())});
    m.procs_.push_back(std::move(child));

    auto teardown = [&](uint8_t code, uint8_t kind, uint16_t keep) {
        Machine::Process& me = proc(m);
        for (uint16_t f : me.fillers) free_block(m, f);
        if (kind == 3) {
            // DOS keeps DX paragraphs (at least 6) of the PSP's block and
            // everything else the program holds: its environment, its other
            // blocks, its open files.  A block that cannot grow to DX stays
            // as it is.
            uint16_t maxp;
            resize(m, psp, std::max<uint16_t>(keep, KEEP_MIN_PARAS), &maxp);
        } else {
            // A handle table the program pointed outside memory faults
            // (jft_get); the end goes on without closing through it.
            try {
                close_all_handles(m, psp);
            } catch (const Fault&) {
            }
            free_owned_by(m, psp);
        }
        const uint8_t* q = m.memory() + (static_cast<uint32_t>(psp) << 4);
        for (int v = 0; v < 3; ++v)
            m.set_vector(static_cast<uint8_t>(0x22 + v), pc::Far{get16(q + 0x0A + 4 * v), get16(q + 0x0C + 4 * v)});
        size_t idx = me.exec_index;
        m.procs_.pop_back();
        m.chain_.retire(static_cast<int>(m.procs_.size()));  // the views it kept
        proc(m).dta = parent_dta;
        m.last_exit_code_ = code;
        m.last_exit_kind_ = kind;
        if (idx < m.execs_.size()) m.execs_[idx].exit_code = code;
    };

    uint8_t code = 0, kind = 0;
    uint16_t keep = 0;
    try {
        body();
        if (must_exit) fault("%s returned without ending through DOS", prog.c_str());
    } catch (const ProcessExit& x) {
        code = x.code;
        kind = x.kind;
        keep = x.keep_paragraphs;
    } catch (...) {
        teardown(255, 0, 0);
        throw;
    }
    teardown(code, kind, keep);
    if (!m.mcb_chain_intact()) fault("%s left the memory control block chain damaged", prog.c_str());
    return code;
}

// The command interpreter's process, parent of everything started from the
// top: its environment block (room for 1 KB of variables) and its PSP, its
// own parent as DOS's first shell has it.
void Dos::create_shell_process(Machine& m) {
    uint16_t env_seg = 0, psp = 0, largest = 0;
    allocate(m, 64, 8, &env_seg, &largest);
    allocate(m, BLOCK_PARAS, 8, &psp, &largest);
    set_mcb_owner(m, static_cast<uint16_t>(env_seg - 1), psp);
    set_mcb_owner(m, static_cast<uint16_t>(psp - 1), psp);
    set_mcb_name(m, static_cast<uint16_t>(psp - 1), "COMMAND");
    make_psp(m, psp, psp, env_seg, "");
    auto shell = std::make_unique<Machine::Process>();
    shell->psp = psp;
    shell->env = env_seg;
    shell->dta = pc::Far{0x80, psp};
    shell->name = "COMMAND";
    shell->path = "C:\\COMMAND.COM";
    m.procs_.push_back(std::move(shell));
    m.root_psp_ = psp;
}

// The command interpreter's environment at power-on.
void Dos::write_shell_env(Machine& m) {
    static const char block[] = "COMSPEC=C:\\COMMAND.COM\0PATH=\0";  // and the closing NUL
    uint16_t seg = m.procs_.front()->env;
    std::copy(block, block + sizeof block, m.memory() + (static_cast<uint32_t>(seg) << 4));
}

void Dos::install_process(Machine& m) {
    auto terminate = [&m](uint8_t code, uint8_t kind, uint16_t keep) {
        if (m.procs_.size() < 2) fault("terminate with no program running");
        throw ProcessExit{m.current_psp(), code, kind, keep};
    };
    m.set_service(0x20, [terminate](pc::Regs&) { terminate(0, 0, 0); });
    m.set_dos_function(0x00, [terminate](pc::Regs&) { terminate(0, 0, 0); });
    m.set_dos_function(0x4C, [terminate](pc::Regs& r) { terminate(r.al, 0, 0); });
    m.set_dos_function(0x31, [terminate](pc::Regs& r) { terminate(r.al, 3, r.dx); });

    // 4Dh: exit code and kind of the last child; read once.
    m.set_dos_function(0x4D, [&m](pc::Regs& r) {
        r.al = m.last_exit_code_;
        r.ah = m.last_exit_kind_;
        m.last_exit_code_ = 0;
        m.last_exit_kind_ = 0;
        ok(r);
    });
    auto get_psp = [&m](pc::Regs& r) { r.bx = m.current_psp(); };
    m.set_dos_function(0x62, get_psp);
    m.set_dos_function(0x51, get_psp);

    // 4Bh AL=00h: load and execute DS:DX with the parameter block at ES:BX
    // (environment segment, command tail, two FCBs).
    m.set_dos_function(0x4B, [&m](pc::Regs& r) {
        if (r.al != 0) return fail(m, r, E_INVALID_FUNCTION);
        std::string path = m.read_asciz(r.ds, r.dx, 128);
        uint16_t env = m.read16(r.es, r.bx);
        uint16_t toff = m.read16(r.es, static_cast<uint16_t>(r.bx + 2));
        uint16_t tseg = m.read16(r.es, static_cast<uint16_t>(r.bx + 4));
        uint8_t len = m.read8(tseg, toff);
        if (len > 126) len = 126;
        std::string tail;
        for (uint8_t i = 0; i < len; ++i) tail += static_cast<char>(m.read8(tseg, static_cast<uint16_t>(toff + 1 + i)));
        Resolved res;
        uint16_t e = resolve(m, path, res);
        if (e) return fail(m, r, e);
        if (res.is_dir || res.device != Device::None) return fail(m, r, E_ACCESS_DENIED);
        std::string ext = res.name.find('.') == std::string::npos ? "" : res.name.substr(res.name.find('.'));
        if (ext != ".COM" && ext != ".EXE") return fail(m, r, res.exists ? E_BAD_FORMAT : E_FILE_NOT_FOUND);
        // A program runs from its file only; the file's base name then
        // picks the host program registered for it.
        if (!res.exists) return fail(m, r, E_FILE_NOT_FOUND);
        std::string base = res.name.substr(0, res.name.find('.'));
        auto it = m.programs_.find(base);
        if (it == m.programs_.end())
            fault("exec %s: the file exists but no program of that name is registered", res.dos_path.c_str());
        if (env && allocated_block_size(m, env) < 0) return fail(m, r, E_BAD_ENVIRONMENT);
        Program entry = it->second.entry;
        int code = run_process(m, res.dos_path, base, tail, env, entry, true, &e);
        if (code < 0) return fail(m, r, e);
        ok(r);
    });
}

}  // namespace sim
