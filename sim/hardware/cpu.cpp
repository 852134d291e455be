// The real-mode CPU over the machine's memory, ports and services (see
// sim/hardware/cpu.h).
//
// How Unicorn 2 is driven here, in 16-bit mode:
// - A run is one uc_emu_start from a linear address (Unicorn takes the
//   offset in CS from it).  It ends when a hook calls uc_emu_stop, at HLT,
//   or with an error (an invalid instruction, code fetched where no RAM is).
// - The block hook sees each translated block before it runs, with its
//   linear address.  It counts the block's instructions (Unicorn's count
//   of its translation) and stops the run before a block where a host
//   routine lives (such an address is always reached by a jump, a call, an
//   INT or an IRET, so it starts a block), or one that would reach the
//   instruction budget or the next timer tick.  The block it stopped
//   before has not run; the next run starts there and runs it whatever
//   the count.  The CPU's IP is not trusted after such a stop (Unicorn 2
//   in 16-bit mode may leave the linear address in it): the hook's address
//   is.  A protected-mode switch is seen at the next stop.
// - The interrupt hook sees INT n (and the CPU's exceptions) with IP past
//   the instruction; the delivery through the vector table is made there,
//   and the registers written from this hook are taken.
#include "sim/hardware/cpu.h"

#include <unicorn/unicorn.h>

#include <algorithm>
#include <cstdio>

#include "sim/hardware/hardware.h"

namespace sim {

namespace {

constexpr uint32_t MB = 0x100000;
constexpr uint32_t MMIO_DISPLAY = 0xA0000, MMIO_DISPLAY_SIZE = 0x20000;
constexpr uint32_t ROM_LINEAR = 0xC0000, ROM_SIZE = 0x8000;
// Where a host call's handler returns to: the byte after the built-in
// services' entries (F000:E000 + 4 * vector), an IRET.
constexpr uint16_t SENTINEL_SEG = 0xF000, SENTINEL_OFF = 0xE400;
constexpr uint32_t SENTINEL = (static_cast<uint32_t>(SENTINEL_SEG) << 4) + SENTINEL_OFF;
// The stack host calls use when no program runs: the top of DOS's own
// memory below the first memory control block (0800:0000).
constexpr uint16_t HOST_STACK_SEG = 0x0700, HOST_STACK_TOP = 0x1000;
// The status flags a service hands back in the stacked FLAGS: CF, PF, AF,
// ZF, SF, OF.
constexpr uint16_t STATUS_FLAGS = 0x08D5;
constexpr uint32_t FLAG_TF = 0x0100, FLAG_IF = 0x0200;

uint32_t lin(uint16_t seg, uint16_t off) { return ((static_cast<uint32_t>(seg) << 4) + off); }

}  // namespace

// The registers a nested run overwrites, saved with Unicorn's own context.
struct Cpu::Saved {
    uc_struct* uc;
    uc_context* ctx = nullptr;
    explicit Saved(uc_struct* u) : uc(u) {
        uc_context_alloc(uc, &ctx);
        uc_context_save(uc, ctx);
    }
    ~Saved() {
        uc_context_restore(uc, ctx);
        uc_context_free(ctx);
    }
};

Cpu::Cpu(Hardware& hw) : hw_(hw) {
    uc_engine* uc = nullptr;
    uc_err e = uc_open(UC_ARCH_X86, UC_MODE_16, &uc);
    if (e != UC_ERR_OK) fault("the CPU (Unicorn) cannot start: %s", uc_strerror(e));
    uc_ = uc;
    uint8_t* mem = hw_.memory();
    auto must = [](uc_err err, const char* what) {
        if (err != UC_ERR_OK) fault("the CPU (Unicorn) cannot map %s: %s", what, uc_strerror(err));
    };
    must(uc_mem_map_ptr(uc, 0, MMIO_DISPLAY, UC_PROT_ALL, mem), "conventional memory");
    must(uc_mmio_map(uc, MMIO_DISPLAY, MMIO_DISPLAY_SIZE, on_mmio_read<MMIO_DISPLAY>, this,
                     on_mmio_write<MMIO_DISPLAY>, this),
         "the display window");
    if (hw_.q7() != nullptr) {
        must(uc_mmio_map(uc, ROM_LINEAR, ROM_SIZE, on_mmio_read<ROM_LINEAR>, this, on_mmio_write<ROM_LINEAR>, this), "the adapter ROM");
        must(uc_mem_map_ptr(uc, ROM_LINEAR + ROM_SIZE, MB - ROM_LINEAR - ROM_SIZE, UC_PROT_ALL,
                            mem + ROM_LINEAR + ROM_SIZE),
             "upper memory");
    } else {
        must(uc_mem_map_ptr(uc, ROM_LINEAR, MB - ROM_LINEAR, UC_PROT_ALL, mem + ROM_LINEAR), "upper memory");
    }
    // A20 off: FFFF:0010..FFFF:FFFF are 0000:0000..0000:FFEF.
    must(uc_mem_map_ptr(uc, MB, 0x10000, UC_PROT_ALL, mem), "the wrap above 1 MB");

    uc_hook h;
    uc_hook_add(uc, &h, UC_HOOK_BLOCK, reinterpret_cast<void*>(on_block), this, 1, 0);
    uc_hook_add(uc, &h, UC_HOOK_INTR, reinterpret_cast<void*>(on_interrupt), this, 1, 0);
    uc_hook_add(uc, &h, UC_HOOK_INSN, reinterpret_cast<void*>(on_in), this, 1, 0, UC_X86_INS_IN);
    uc_hook_add(uc, &h, UC_HOOK_INSN, reinterpret_cast<void*>(on_out), this, 1, 0, UC_X86_INS_OUT);

    mem[SENTINEL] = 0xCF;  // IRET
    hw_.set_callback(pc::Far{SENTINEL_OFF, SENTINEL_SEG}, [](pc::Regs&) {});
    update_stop();
}

Cpu::~Cpu() { uc_close(uc_); }

// --- Registers and stack ---------------------------------------------------------

uint16_t Cpu::reg16(int id) {
    uint16_t v = 0;
    uc_reg_read(uc_, id, &v);
    return v;
}
void Cpu::set_reg16(int id, uint16_t v) { uc_reg_write(uc_, id, &v); }
uint32_t Cpu::reg32(int id) {
    uint32_t v = 0;
    uc_reg_read(uc_, id, &v);
    return v;
}
void Cpu::set_reg32(int id, uint32_t v) { uc_reg_write(uc_, id, &v); }

void Cpu::push16(uint16_t v) {
    uint16_t sp = static_cast<uint16_t>(reg16(UC_X86_REG_SP) - 2);
    uint32_t a = lin(reg16(UC_X86_REG_SS), sp);
    uint8_t* m = hw_.memory();
    m[a & (MB - 1)] = v & 0xFF;
    m[(a + 1) & (MB - 1)] = v >> 8;
    set_reg16(UC_X86_REG_SP, sp);
}

uint16_t Cpu::pop16() {
    uint16_t sp = reg16(UC_X86_REG_SP);
    uint32_t a = lin(reg16(UC_X86_REG_SS), sp);
    const uint8_t* m = hw_.memory();
    uint16_t v = static_cast<uint16_t>(m[a & (MB - 1)] | m[(a + 1) & (MB - 1)] << 8);
    set_reg16(UC_X86_REG_SP, static_cast<uint16_t>(sp + 2));
    return v;
}

// --- Hooks -------------------------------------------------------------------------

void Cpu::on_block(uc_struct* uc, uint64_t address, uint32_t size, void* user) {
    Cpu* c = static_cast<Cpu*>(user);
    uint32_t a = static_cast<uint32_t>(address);
    // The block's instruction count, from Unicorn's translation of it
    // (kept with the block's size: a block translated again from other
    // code at the same address is asked again).
    uint32_t& known = c->block_counts_[a];
    if ((known >> 16) != size || !(known & 0xFFFF)) {
        uc_tb tb{};
        uint32_t n = uc_ctl_request_cache(uc, address, &tb) == UC_ERR_OK ? tb.icount : 1;
        known = size << 16 | (n ? n : 1);
    }
    uint32_t n = known & 0xFFFF;
    c->code_pages_[(a & (MB - 1)) >> 12] = true;
    c->code_pages_[((a + size - 1) & (MB - 1)) >> 12] = true;
    bool routine = c->hw_.callback_at(a & (MB - 1));
    if (c->first_block_ && !routine) {
        c->first_block_ = false;
        c->count_ += n;
        return;
    }
    c->first_block_ = false;
    if (c->count_ + n < c->stop_at_ && !routine) {
        c->count_ += n;
        return;
    }
    // The block does not run in this run.
    c->stop_ = routine ? ((a & (MB - 1)) == SENTINEL ? Stop::RETURN : Stop::SERVICE) : Stop::COUNT;
    c->stop_addr_ = a;
    c->stop_block_ = n;
    uc_emu_stop(uc);
}

void Cpu::on_interrupt(uc_struct* uc, uint32_t intno, void* user) {
    Cpu* c = static_cast<Cpu*>(user);
    uint16_t cs = c->reg16(UC_X86_REG_CS), ip = c->reg16(UC_X86_REG_IP);
    const uint8_t* m = c->hw_.memory();
    auto byte = [&](uint16_t off) { return m[lin(cs, off) & (MB - 1)]; };
    // INT n (CD nn), INT3 (CC) and INTO (CE) are the program's calls; the
    // rest are the CPU's exceptions.
    bool call = (intno < 256 && byte(static_cast<uint16_t>(ip - 2)) == 0xCD &&
                 byte(static_cast<uint16_t>(ip - 1)) == intno) ||
                (intno == 3 && byte(static_cast<uint16_t>(ip - 1)) == 0xCC) ||
                (intno == 4 && byte(static_cast<uint16_t>(ip - 1)) == 0xCE);
    if (!call) {
        c->stop_ = Stop::EXCEPTION;
        c->exception_ = intno;
        c->stop_addr_ = lin(cs, ip);
        uc_emu_stop(uc);
        return;
    }
    c->hw_.count_interrupt(static_cast<uint8_t>(intno));
    uint32_t resume = 0;
    c->deliver_interrupt(static_cast<uint8_t>(intno), ip, resume);
}

uint32_t Cpu::on_in(uc_struct*, uint32_t port, int size, void* user) {
    Hardware& hw = static_cast<Cpu*>(user)->hw_;
    uint16_t p = static_cast<uint16_t>(port);
    switch (size) {
    case 1: return hw.port_in(p);
    case 2: return hw.port_in16(p);
    default: return hw.port_in16(p) | static_cast<uint32_t>(hw.port_in16(static_cast<uint16_t>(p + 2))) << 16;
    }
}

void Cpu::on_out(uc_struct*, uint32_t port, int size, uint32_t value, void* user) {
    Hardware& hw = static_cast<Cpu*>(user)->hw_;
    uint16_t p = static_cast<uint16_t>(port);
    switch (size) {
    case 1: hw.port_out(p, static_cast<uint8_t>(value)); break;
    case 2: hw.port_out16(p, static_cast<uint16_t>(value)); break;
    default:
        hw.port_out16(p, static_cast<uint16_t>(value));
        hw.port_out16(static_cast<uint16_t>(p + 2), static_cast<uint16_t>(value >> 16));
    }
}

// A memory-mapped access of 1, 2 or 4 bytes: byte accesses, lowest address
// first, as the adapter's latches need them.
template <uint32_t BASE>
uint64_t Cpu::on_mmio_read(uc_struct*, uint64_t offset, unsigned size, void* user) {
    Hardware& hw = static_cast<Cpu*>(user)->hw_;
    uint64_t v = 0;
    for (unsigned i = 0; i < size; ++i)
        v |= static_cast<uint64_t>(hw.bus_read8(BASE + static_cast<uint32_t>(offset) + i)) << (8 * i);
    return v;
}

template <uint32_t BASE>
void Cpu::on_mmio_write(uc_struct*, uint64_t offset, unsigned size, uint64_t value, void* user) {
    Hardware& hw = static_cast<Cpu*>(user)->hw_;
    for (unsigned i = 0; i < size; ++i)
        hw.bus_write8(BASE + static_cast<uint32_t>(offset) + i, static_cast<uint8_t>(value >> (8 * i)));
}

// --- Runs ----------------------------------------------------------------------------

void Cpu::update_stop() {
    stop_at_ = next_tick_;
    if (max_instructions_ && depth_ > 0 && !program_.empty()) {
        uint64_t end = program_start_ + max_instructions_ + 1;
        if (end < stop_at_) stop_at_ = end;
    }
    // A tick waits for IF: one block a run until it is set (the block the
    // run starts at runs, the run stops before the next).
    if (tick_due_) stop_at_ = count_ + 1;
}

void Cpu::code_written(uint32_t linear, uint32_t len) {
    if (!len) return;
    if (linear < dirty_lo_) dirty_lo_ = linear;
    if (linear + len > dirty_hi_) dirty_hi_ = linear + len;
}

void Cpu::flush_code() {
    if (dirty_lo_ >= dirty_hi_) return;
    bool code = dirty_hi_ > MB;
    for (uint32_t page = dirty_lo_ >> 12; page <= ((std::min<uint32_t>(dirty_hi_, MB) - 1) >> 12) && !code; ++page)
        code = code_pages_[page];
    if (code) {
        uc_ctl_remove_cache(uc_, dirty_lo_, dirty_hi_);
        if (dirty_lo_ < 0x10000) uc_ctl_remove_cache(uc_, MB + dirty_lo_, MB + std::min<uint32_t>(dirty_hi_, 0x10000));
    }
    std::fill(block_counts_.begin() + dirty_lo_, block_counts_.begin() + std::min<uint32_t>(dirty_hi_, MB), 0u);
    dirty_lo_ = 0xFFFFFFFF;
    dirty_hi_ = 0;
}

void Cpu::cannot_run(const char* what, uint32_t at) {
    uint16_t cs = reg16(UC_X86_REG_CS);
    uint16_t ip = static_cast<uint16_t>(at - (static_cast<uint32_t>(cs) << 4));
    fault("%s cannot run on this PC's CPU: at %04X:%04X, %s", program_.empty() ? "program code" : program_.c_str(),
          cs, ip, what);
}

Cpu::Stop Cpu::step(uint32_t& resume) {
    flush_code();
    update_stop();
    stop_ = Stop::NONE;
    stop_block_ = 0;
    first_block_ = true;
    uc_err e = uc_emu_start(uc_, resume, 0xFFFFFFFFull, 0, 0);
    if (reg32(UC_X86_REG_CR0) & 1)
        cannot_run("it switched the CPU to protected mode",
                   stop_ == Stop::NONE ? lin(reg16(UC_X86_REG_CS), reg16(UC_X86_REG_IP)) : stop_addr_);
    if (e != UC_ERR_OK) {
        uint32_t at = lin(reg16(UC_X86_REG_CS), reg16(UC_X86_REG_IP));
        const char* what = uc_strerror(e);
        char buf[160];
        switch (e) {
        case UC_ERR_INSN_INVALID: what = "an invalid opcode"; break;
        case UC_ERR_FETCH_PROT:
        case UC_ERR_FETCH_UNMAPPED:
            what = "a jump to where no code can run (display memory, ROM or past memory)";
            break;
        case UC_ERR_READ_UNMAPPED:
        case UC_ERR_WRITE_UNMAPPED: what = "an access past the end of memory"; break;
        default: std::snprintf(buf, sizeof buf, "the CPU stopped (%s)", uc_strerror(e)); what = buf;
        }
        cannot_run(what, at);
    }
    switch (stop_) {
    case Stop::COUNT:
    case Stop::SERVICE:
    case Stop::RETURN:
        resume = stop_addr_;
        break;
    case Stop::EXCEPTION: {
        char buf[80];
        static const char* const names[] = {"a divide error", "a debug trap", "an NMI", "a breakpoint",
                                            "an overflow trap", "a BOUND range fault", "an invalid opcode",
                                            "no coprocessor"};
        if (exception_ < 8)
            cannot_run(names[exception_], stop_addr_);
        std::snprintf(buf, sizeof buf, "CPU exception %u (a fault)", exception_);
        cannot_run(buf, stop_addr_);
    }
    case Stop::NONE: {
        // HLT: the CPU waits for the next interrupt; counted time jumps to
        // the next tick.
        uint32_t at = lin(reg16(UC_X86_REG_CS), reg16(UC_X86_REG_IP));
        if (hw_.memory()[(at - 1) & (MB - 1)] != 0xF4) cannot_run("the CPU stopped for no known reason", at);
        if (!(reg32(UC_X86_REG_EFLAGS) & FLAG_IF)) cannot_run("HLT with interrupts disabled waits forever", at);
        if (count_ < next_tick_) count_ = next_tick_;
        resume = at;
        break;
    }
    }
    // The run stopped before the block that would reach stop_at_.
    if (count_ + stop_block_ >= next_tick_) {
        tick_due_ = true;
        next_tick_ = count_ + INSTRUCTIONS_PER_TICK;
    }
    if (max_instructions_ && !program_.empty() && count_ + stop_block_ > program_start_ + max_instructions_) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "it ran past --max-instructions %llu",
                      static_cast<unsigned long long>(max_instructions_));
        cannot_run(buf, resume);
    }
    return stop_;
}

// INT vec, or a hardware interrupt, at CS:ret_ip: the frame, IF and TF
// cleared, CS:IP from the vector table.
void Cpu::deliver_interrupt(uint8_t vec, uint16_t ret_ip, uint32_t& resume) {
    uint32_t fl = reg32(UC_X86_REG_EFLAGS);
    push16(static_cast<uint16_t>(fl));
    push16(reg16(UC_X86_REG_CS));
    push16(ret_ip);
    set_reg32(UC_X86_REG_EFLAGS, fl & ~(FLAG_IF | FLAG_TF));
    pc::Far to = hw_.vector(vec);
    set_reg16(UC_X86_REG_CS, to.seg);
    set_reg16(UC_X86_REG_IP, to.off);
    resume = lin(to.seg, to.off);
}

// The host routine at `at` on the CPU's registers, then its IRET.
// The registers a service or a handler sees and gives back: the low
// halves of the general registers (the high halves stay as the program
// left them), DS, ES and FLAGS.
void Cpu::read_regs(pc::Regs& r) {
    r.ax = reg16(UC_X86_REG_AX);
    r.bx = reg16(UC_X86_REG_BX);
    r.cx = reg16(UC_X86_REG_CX);
    r.dx = reg16(UC_X86_REG_DX);
    r.si = reg16(UC_X86_REG_SI);
    r.di = reg16(UC_X86_REG_DI);
    r.bp = reg16(UC_X86_REG_BP);
    r.ds = reg16(UC_X86_REG_DS);
    r.es = reg16(UC_X86_REG_ES);
    r.flags = static_cast<uint16_t>(reg32(UC_X86_REG_EFLAGS));
}

void Cpu::write_regs(const pc::Regs& r) {
    const struct {
        int id;
        uint16_t v;
    } low[] = {{UC_X86_REG_EAX, r.ax}, {UC_X86_REG_EBX, r.bx}, {UC_X86_REG_ECX, r.cx}, {UC_X86_REG_EDX, r.dx},
               {UC_X86_REG_ESI, r.si}, {UC_X86_REG_EDI, r.di}, {UC_X86_REG_EBP, r.bp}};
    for (const auto& g : low) set_reg32(g.id, (reg32(g.id) & 0xFFFF0000u) | g.v);
    set_reg16(UC_X86_REG_DS, r.ds);
    set_reg16(UC_X86_REG_ES, r.es);
}

void Cpu::enter_service(uint32_t at) {
    pc::Regs r;
    read_regs(r);
    hw_.run_callback(at & (MB - 1), r);
    write_regs(r);
    // IRET with the routine's status flags in the stacked FLAGS.
    uint16_t ip = pop16();
    uint16_t cs = pop16();
    uint16_t fl = pop16();
    fl = static_cast<uint16_t>((fl & ~STATUS_FLAGS) | (r.flags & STATUS_FLAGS));
    set_reg32(UC_X86_REG_EFLAGS, (reg32(UC_X86_REG_EFLAGS) & 0xFFFF0000u) | fl | 0x0002);
    set_reg16(UC_X86_REG_CS, cs);
    set_reg16(UC_X86_REG_IP, ip);
}

// A program that calls an interrupt by a number known only at run time
// builds "INT n; RETF" in memory, on its stack, and calls it (the DOS
// build's intcall does).  QEMU then holds a translation of code in the
// stack's page, and while it does, every write to that page takes the
// slow path of self-modifying code.  So when a service returns to such a
// stub, the CPU's RETF is made here (IP and CS popped, counted as the one
// instruction it is) and the stub's translation dropped: the stack page
// holds no code once the call is over.
uint32_t Cpu::leave_stub(uint32_t at) {
    const uint8_t* m = hw_.memory();
    uint32_t a = at & (MB - 1);
    if (a < 2 || m[a] != 0xCB || m[a - 2] != 0xCD) return at;
    uc_ctl_remove_cache(uc_, at - 2, at + 1);
    uint16_t ip = pop16();
    uint16_t cs = pop16();
    set_reg16(UC_X86_REG_CS, cs);
    set_reg16(UC_X86_REG_IP, ip);
    ++count_;
    return lin(cs, ip);
}

void Cpu::loop(uint32_t resume, bool until_return) {
    for (;;) {
        Stop st = step(resume);
        if (st == Stop::RETURN) {
            if (until_return) return;
            cannot_run("a return to where no call from the PC's own code waits", resume);
        }
        if (st == Stop::SERVICE) {
            enter_service(resume);
            resume = lin(reg16(UC_X86_REG_CS), reg16(UC_X86_REG_IP));
            resume = leave_stub(resume);
        }
        if (tick_due_ && (reg32(UC_X86_REG_EFLAGS) & FLAG_IF)) {
            tick_due_ = false;
            // Between two instructions: the CPU's IP is the one to go on at.
            uint16_t cs = reg16(UC_X86_REG_CS);
            set_reg16(UC_X86_REG_IP, static_cast<uint16_t>(resume - (static_cast<uint32_t>(cs) << 4)));
            hw_.advance_ticks(1);
            resume = lin(reg16(UC_X86_REG_CS), reg16(UC_X86_REG_IP));
        }
    }
}

void Cpu::run_program(const std::string& name, const Entry& e) {
    Saved saved(uc_);
    struct Restore {
        Cpu& c;
        std::string program;
        uint64_t start;
        ~Restore() {
            c.program_ = program;
            c.program_start_ = start;
            --c.depth_;
        }
    } restore{*this, program_, program_start_};
    program_ = name;
    program_start_ = count_;
    ++depth_;
    for (int id : {UC_X86_REG_EAX, UC_X86_REG_EBX, UC_X86_REG_ECX, UC_X86_REG_EDX, UC_X86_REG_ESI, UC_X86_REG_EDI,
                   UC_X86_REG_EBP, UC_X86_REG_ESP})
        set_reg32(id, 0);
    set_reg32(UC_X86_REG_CR0, reg32(UC_X86_REG_CR0) & ~1u);
    const struct {
        int id;
        uint16_t v;
    } entry[] = {{UC_X86_REG_AX, e.ax}, {UC_X86_REG_BX, e.bx}, {UC_X86_REG_CX, e.cx}, {UC_X86_REG_DX, e.dx},
                 {UC_X86_REG_SI, e.si}, {UC_X86_REG_DI, e.di}, {UC_X86_REG_BP, e.bp}, {UC_X86_REG_DS, e.ds},
                 {UC_X86_REG_ES, e.es}, {UC_X86_REG_SS, e.ss}, {UC_X86_REG_SP, e.sp}, {UC_X86_REG_CS, e.cs},
                 {UC_X86_REG_IP, e.ip}};
    for (const auto& r : entry) set_reg16(r.id, r.v);
    set_reg32(UC_X86_REG_EFLAGS, 0x0202);
    loop(lin(e.cs, e.ip), false);
    fault("%s: the CPU's run ended", name.c_str());
}

void Cpu::call(pc::Far at, pc::Regs& r) {
    Saved saved(uc_);
    struct Depth {
        int& d;
        ~Depth() { --d; }
    } depth{depth_};
    if (depth_ == 0) {
        set_reg16(UC_X86_REG_SS, HOST_STACK_SEG);
        set_reg32(UC_X86_REG_ESP, HOST_STACK_TOP);
    }
    ++depth_;
    write_regs(r);
    uint32_t fl = reg32(UC_X86_REG_EFLAGS);
    push16(static_cast<uint16_t>((r.flags & STATUS_FLAGS) | (fl & ~STATUS_FLAGS) | FLAG_IF | 0x0002));
    push16(SENTINEL_SEG);
    push16(SENTINEL_OFF);
    set_reg32(UC_X86_REG_EFLAGS, (fl | 0x0002) & ~(FLAG_IF | FLAG_TF));
    set_reg16(UC_X86_REG_CS, at.seg);
    set_reg16(UC_X86_REG_IP, at.off);
    loop(lin(at.seg, at.off), true);
    read_regs(r);
}

}  // namespace sim
