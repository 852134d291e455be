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
#include <algorithm>
#include <cstring>

#include "sim/dos/dos.h"
#include "sim/dos/environment.h"
#include "sim/hardware/cpu.h"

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

// "A:\DIR\UNPAKR.EXE" or "unpakr" -> "UNPAKR".
std::string base_name(const std::string& path) {
    std::string s = path;
    size_t cut = s.find_last_of("\\/:");
    if (cut != std::string::npos) s = s.substr(cut + 1);
    s = s.substr(0, s.find('.'));
    return upper(s);
}

// Process ending: thrown by the terminate services, caught where the process
// was started.  Not an std::exception, so nothing else catches it by accident.
struct ProcessExit {
    uint16_t psp;
    uint8_t code;
    uint8_t kind;  // 0 normal, 3 stay resident
    uint16_t keep_paragraphs;
};

}  // namespace

// The handle table lies wherever the PSP points (PSP:34h), so its entries
// are read and written like any program memory: checked, and offsets wrap
// inside the segment.
uint16_t Dos::jft_get(uint16_t psp, uint16_t h) {
    const uint8_t* p = m_.memory() + (static_cast<uint32_t>(psp) << 4);
    uint16_t size = get16(p + 0x32);
    if (h >= size) return 0xFF;
    uint16_t off = get16(p + 0x34), seg = get16(p + 0x36);
    return m_.read8(seg, static_cast<uint16_t>(off + h));
}

void Dos::jft_set(uint16_t psp, uint16_t h, uint8_t sft) {
    const uint8_t* p = m_.memory() + (static_cast<uint32_t>(psp) << 4);
    uint16_t off = get16(p + 0x34), seg = get16(p + 0x36);
    m_.write8(seg, static_cast<uint16_t>(off + h), sft);
}

std::vector<std::string> Dos::env_strings(uint16_t env_seg) {
    std::vector<std::string> out;
    if (env_seg == 0) return out;
    int32_t size = allocated_block_size(env_seg);
    uint32_t limit = size >= 0 ? static_cast<uint32_t>(size) * 16 : 0x8000;
    uint32_t base = static_cast<uint32_t>(env_seg) << 4;
    uint32_t i = 0;
    while (i < limit && base + i < Hardware::MEMORY_SIZE) {
        std::string s;
        while (i < limit && base + i < Hardware::MEMORY_SIZE && m_.memory()[base + i]) s += static_cast<char>(m_.memory()[base + i++]);
        ++i;
        if (s.empty()) break;
        out.push_back(s);
    }
    return out;
}

void Dos::make_psp(uint16_t psp, uint16_t parent, uint16_t env_seg, const std::string& tail) {
    uint8_t* p = m_.memory() + (static_cast<uint32_t>(psp) << 4);
    std::memset(p, 0, 256);
    p[0] = 0xCD;  // INT 20h
    p[1] = 0x20;
    put16(p + 0x02, static_cast<uint16_t>(psp + BLOCK_PARAS));
    p[0x05] = 0x9A;  // far call to the DOS dispatcher
    pc::Far d = m_.builtin_vector(0x21);
    put16(p + 0x06, d.off);
    put16(p + 0x08, d.seg);
    for (int v = 0; v < 3; ++v) {
        pc::Far f = m_.vector(static_cast<uint8_t>(0x22 + v));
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

// The PSP's block is BLOCK_PARAS for a host program (min_paras 0); a
// program loaded from its file asks for max_paras and takes the largest
// block instead when that has at least min_paras, as DOS's loader does.
int Dos::run_process(const std::string& path, const std::string& name, const std::string& tail,
                     uint16_t env_from, const Program& body, bool must_exit, uint16_t* error, uint16_t min_paras,
                     uint16_t max_paras) {
    *error = 0;
    if (tail.size() > 126) fault("command tail of %s is longer than 126 characters", path.c_str());
    Process& parent = proc();
    std::string prog = upper(path);

    // Environment: the parent's strings (or the block the caller gave), the
    // double NUL, a word 1 and the program's full path.  With no strings the
    // block starts with the double NUL, as DOS copies an empty environment.
    std::vector<std::string> vars = env_strings(env_from ? env_from : parent.env);
    std::string env;
    for (auto& v : vars) env += v + '\0';
    if (vars.empty()) env += '\0';
    env += '\0';
    env += '\x01';
    env += '\0';
    env += prog + '\0';
    uint16_t env_paras = static_cast<uint16_t>((env.size() + 15) / 16);

    uint16_t env_seg = 0, psp = 0, largest = 0;
    uint16_t e = allocate(env_paras, parent.psp, &env_seg, &largest);
    if (e) {
        *error = e;
        return -1;
    }
    if (min_paras == 0) min_paras = max_paras = BLOCK_PARAS;
    e = allocate(max_paras, parent.psp, &psp, &largest);
    if (e == E_NO_MEMORY && largest >= min_paras) e = allocate(largest, parent.psp, &psp, &largest);
    if (e) {
        free_block(env_seg);
        *error = e;
        return -1;
    }
    set_mcb_owner(static_cast<uint16_t>(env_seg - 1), psp);
    set_mcb_owner(static_cast<uint16_t>(psp - 1), psp);
    set_mcb_name(static_cast<uint16_t>(psp - 1), name.substr(0, 8));
    std::memcpy(m_.memory() + (static_cast<uint32_t>(env_seg) << 4), env.data(), env.size());

    make_psp(psp, parent.psp, env_seg, tail);
    put16(m_.memory() + (static_cast<uint32_t>(psp) << 4) + 2,
          static_cast<uint16_t>(psp + std::max<int32_t>(allocated_block_size(psp), 0)));
    m_.code_written(static_cast<uint32_t>(env_seg) << 4, static_cast<uint32_t>(env_paras) * 16);
    m_.code_written(static_cast<uint32_t>(psp) << 4, 256);

    // Handles are inherited.
    for (uint16_t h = 0; h < JFT_SIZE; ++h) {
        uint16_t s = jft_get(parent.psp, h);
        if (s == 0xFF || s >= sft_.size() || !sft_[s]) continue;
        sft_[s]->refs++;
        jft_set(psp, h, static_cast<uint8_t>(s));
    }

    auto child = std::make_unique<Process>();
    child->psp = psp;
    child->env = env_seg;
    child->dta = pc::Far{0x80, psp};
    child->name = name;
    child->path = prog;

    // Little memory: system blocks in front of every free block bigger than
    // the limit.
    if (free_limit_ >= 0) {
        uint16_t n = static_cast<uint16_t>(std::min<int32_t>(free_limit_, 0xFFFF));
        coalesce();
        std::vector<McbInfo> chain;
        walk(chain);
        for (const McbInfo& b : chain) {
            if (b.owner != 0 || b.size <= n) continue;
            uint16_t fill = static_cast<uint16_t>(b.size - n - 1);
            write_mcb(b.mcb, 'M', 8, fill);
            set_mcb_name(b.mcb, "SD");
            write_mcb(static_cast<uint16_t>(b.seg() + fill), b.type, 0, n);
            set_mcb_name(static_cast<uint16_t>(b.seg() + fill), "");
            child->fillers.push_back(b.seg());
        }
    }

    pc::Far parent_dta = parent.dta;
    child->exec_index = execs_.size();
    execs_.push_back(ExecRecord{name, prog, tail, -1, static_cast<int>(procs_.size())});
    procs_.push_back(std::move(child));
    const uint64_t start_instructions = m_.cpu_if_made() ? m_.cpu().instructions() : 0;
    const uint64_t start_ports = m_.port_accesses();
    const std::array<uint64_t, 256> start_ints = m_.interrupt_counts();

    auto teardown = [&](uint8_t code, uint8_t kind, uint16_t keep) {
        Process& me = proc();
        for (uint16_t f : me.fillers) free_block(f);
        if (kind == 3) {
            // DOS keeps DX paragraphs (at least 6) of the PSP's block and
            // everything else the program holds: its environment, its other
            // blocks, its open files.  A block that cannot grow to DX stays
            // as it is.
            uint16_t maxp;
            resize(psp, std::max<uint16_t>(keep, KEEP_MIN_PARAS), &maxp);
        } else {
            // A handle table the program pointed outside memory faults
            // (jft_get); the end goes on without closing through it.
            try {
                close_all_handles(psp);
            } catch (const Fault&) {
            }
            free_owned_by(psp);
        }
        const uint8_t* q = m_.memory() + (static_cast<uint32_t>(psp) << 4);
        for (int v = 0; v < 3; ++v)
            m_.set_vector(static_cast<uint8_t>(0x22 + v), pc::Far{get16(q + 0x0A + 4 * v), get16(q + 0x0C + 4 * v)});
        size_t idx = me.exec_index;
        procs_.pop_back();
        chain_.retire(static_cast<int>(procs_.size()));  // the views it kept
        proc().dta = parent_dta;
        last_exit_code_ = code;
        last_exit_kind_ = kind;
        if (idx < execs_.size()) {
            ExecRecord& rec = execs_[idx];
            rec.exit_code = code;
            rec.instructions = (m_.cpu_if_made() ? m_.cpu().instructions() : 0) - start_instructions;
            rec.port_accesses = m_.port_accesses() - start_ports;
            for (int v = 0; v < 256; ++v) rec.interrupts[v] = m_.interrupt_counts()[v] - start_ints[v];
        }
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
    if (!mcb_chain_intact()) fault("%s left the memory control block chain damaged", prog.c_str());
    return code;
}

// The command interpreter's process, parent of everything started from the
// top: its environment block (room for 1 KB of variables) and its PSP, its
// own parent as DOS's first shell has it.
void Dos::create_shell_process() {
    uint16_t env_seg = 0, psp = 0, largest = 0;
    allocate(64, 8, &env_seg, &largest);
    allocate(BLOCK_PARAS, 8, &psp, &largest);
    set_mcb_owner(static_cast<uint16_t>(env_seg - 1), psp);
    set_mcb_owner(static_cast<uint16_t>(psp - 1), psp);
    set_mcb_name(static_cast<uint16_t>(psp - 1), "COMMAND");
    make_psp(psp, psp, env_seg, "");
    auto shell = std::make_unique<Process>();
    shell->psp = psp;
    shell->env = env_seg;
    shell->dta = pc::Far{0x80, psp};
    shell->name = "COMMAND";
    shell->path = "C:\\COMMAND.COM";
    procs_.push_back(std::move(shell));
    root_psp_ = psp;
}

// The command interpreter's environment at power-on.
void Dos::write_shell_env() {
    static const char block[] = "COMSPEC=C:\\COMMAND.COM\0PATH=\0";  // and the closing NUL
    uint16_t seg = procs_.front()->env;
    std::copy(block, block + sizeof block, m_.memory() + (static_cast<uint32_t>(seg) << 4));
}

// --- Services -------------------------------------------------------------------------

void Dos::terminate(uint8_t code, uint8_t kind, uint16_t keep) {
    if (procs_.size() < 2) fault("terminate with no program running");
    throw ProcessExit{current_psp(), code, kind, keep};
}

// int 20h and 21h/00h: end the program, exit code 0.
void Dos::int20h_terminate(pc::Regs&) { terminate(0, 0, 0); }
void Dos::dos_00h_terminate(pc::Regs&) { terminate(0, 0, 0); }

// 4Ch: end the program with exit code AL.
void Dos::dos_4Ch_exit(pc::Regs& r) { terminate(r.al, 0, 0); }

// 31h: end the program with exit code AL and keep DX paragraphs of it.
void Dos::dos_31h_keep(pc::Regs& r) { terminate(r.al, 3, r.dx); }

// 4Dh: exit code and kind of the last child; read once.
void Dos::dos_4Dh_exit_code(pc::Regs& r) {
    r.al = last_exit_code_;
    r.ah = last_exit_kind_;
    last_exit_code_ = 0;
    last_exit_kind_ = 0;
    ok(r);
}

// 51h and 62h: BX = PSP of the running program.
void Dos::dos_51h_get_psp(pc::Regs& r) { r.bx = current_psp(); }
void Dos::dos_62h_get_psp(pc::Regs& r) { r.bx = current_psp(); }

// 4Bh AL=00h: load and execute DS:DX with the parameter block at ES:BX
// (environment segment, command tail, two FCBs).
void Dos::dos_4Bh_exec(pc::Regs& r) {
    if (r.al != 0) return fail(r, E_INVALID_FUNCTION);
    std::string path = m_.read_asciz(r.ds, r.dx, 128);
    uint16_t env = m_.read16(r.es, r.bx);
    uint16_t toff = m_.read16(r.es, static_cast<uint16_t>(r.bx + 2));
    uint16_t tseg = m_.read16(r.es, static_cast<uint16_t>(r.bx + 4));
    uint8_t len = m_.read8(tseg, toff);
    if (len > 126) len = 126;
    std::string tail;
    for (uint8_t i = 0; i < len; ++i) tail += static_cast<char>(m_.read8(tseg, static_cast<uint16_t>(toff + 1 + i)));
    Resolved res;
    uint16_t e = resolve(path, res);
    if (e) return fail(r, e);
    if (res.is_dir || res.device != Device::None) return fail(r, E_ACCESS_DENIED);
    std::string ext = res.name.find('.') == std::string::npos ? "" : res.name.substr(res.name.find('.'));
    if (ext != ".COM" && ext != ".EXE") return fail(r, res.exists ? E_BAD_FORMAT : E_FILE_NOT_FOUND);
    // A program runs from its file only; the file's base name then picks
    // the host program registered for it.
    if (!res.exists) return fail(r, E_FILE_NOT_FOUND);
    std::string base = res.name.substr(0, res.name.find('.'));
    auto it = programs_.find(base);
    if (env && allocated_block_size(env) < 0) return fail(r, E_BAD_ENVIRONMENT);
    if (x86_code_ && (it == programs_.end() || !it->second.own)) {
        int code = exec_image(res, base, tail, env, &e);
        if (code < 0) return fail(r, e);
        return ok(r);
    }
    if (it == programs_.end())
        fault("exec %s: the file exists but no program of that name is registered", res.dos_path.c_str());
    if (env && allocated_block_size(env) < 0) return fail(r, E_BAD_ENVIRONMENT);
    Program entry = it->second.entry;
    int code = run_process(res.dos_path, base, tail, env, entry, true, &e);
    if (code < 0) return fail(r, e);
    ok(r);
}

// --- Environment ----------------------------------------------------------------------

// The command interpreter's environment block (its PSP:2Ch).
uint16_t Dos::shell_env() const {
    const uint8_t* psp = m_.memory() + (static_cast<uint32_t>(root_psp_) << 4);
    return static_cast<uint16_t>(psp[0x2C] | psp[0x2D] << 8);
}

void Dos::set_env(const std::string& name, const std::string& value) {
    if (!env_block_set(m_, shell_env(), upper(name), value)) fault("out of environment space");
}

std::string Dos::env(const std::string& name) const { return env_block_get(m_, shell_env(), upper(name)); }

std::vector<std::pair<std::string, std::string>> Dos::env_vars() const { return env_block_vars(m_, shell_env()); }

// --- Programs -------------------------------------------------------------------------

void Dos::register_program(const std::string& name, Program entry, bool own) {
    std::string file = upper(name);
    size_t cut = file.find_last_of("\\/:");
    if (cut != std::string::npos) file = file.substr(cut + 1);
    if (file.find('.') == std::string::npos) file += ".EXE";
    programs_[base_name(file)] = Registered{file, std::move(entry), own};
}

bool Dos::runnable(const std::string& path) const {
    if (x86_code_) {
        std::string p = upper(path);
        size_t dot = p.find_last_of('.');
        if (dot != std::string::npos && (p.substr(dot) == ".EXE" || p.substr(dot) == ".COM")) return true;
    }
    return is_registered(path);
}

bool Dos::is_registered(const std::string& name_or_path) const {
    return programs_.count(base_name(name_or_path)) != 0;
}

int Dos::exec(const std::string& path_or_name, const std::string& tail) {
    auto it = programs_.find(base_name(path_or_name));
    if (it == programs_.end()) fault("exec %s: no program of that name is registered", path_or_name.c_str());
    std::string path = path_or_name;
    if (path.find_first_of("\\/:") == std::string::npos) {
        std::string dir = current_dir(current_drive());
        path = std::string(1, current_drive()) + ":" + dir + (dir.size() > 1 ? "\\" : "") + it->second.file;
    } else if (path.substr(path.find_last_of("\\/:") + 1).find('.') == std::string::npos) {
        path += it->second.file.substr(it->second.file.find('.'));
    }
    Resolved r;
    if (resolve(path, r) == 0) path = r.dos_path;
    uint16_t err = 0;
    int code = run_process(path, it->first, tail, 0, it->second.entry, true, &err);
    if (err) fault("exec %s: DOS error %u", path.c_str(), err);
    return code;
}

int Dos::run_native(const std::string& prog_path, const std::string& tail, std::function<void()> body) {
    uint16_t err = 0;
    int code = run_process(prog_path, base_name(prog_path), tail, 0, body, false, &err);
    if (err) fault("run_native %s: DOS error %u", prog_path.c_str(), err);
    return code;
}

}  // namespace sim
