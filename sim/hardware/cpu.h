// The machine's real-mode CPU: Unicorn (QEMU's CPU core as a library) runs
// the x86 code of programs loaded from their files over the machine's own
// memory, ports, vectors and built-in services.
//
// Memory.  The first megabyte is the machine's memory itself (Hardware::
// memory()); the 64 KB above it (FFFF:0010 and up) are the same bytes again,
// as on a PC with the A20 line off.  A0000h..BFFFFh and, with the Q7
// attached, its ROM at C0000h..C7FFFh are memory-mapped: each access is
// split into byte accesses through Hardware::bus_read8/bus_write8, the paths
// the host build's far accesses take (the adapter's window, latches and
// write modes; ROM writes ignored).  Code cannot run there.  Host code that
// writes memory that may hold code says so (Hardware::code_written): the
// CPU drops its translations of that range before it runs again.
//
// Ports.  IN, OUT, INS and OUTS of bytes and words reach Hardware::port_in/
// port_out (port_in16/port_out16 for words), counted as the host build's
// accesses are; a dword is two word accesses.
//
// Interrupts.  INT n is delivered as a real-mode CPU does: FLAGS, CS and IP
// pushed, IF and TF cleared, CS:IP from the vector table.  When the CPU
// reaches an address where the hardware has a host routine (the built-in
// services, Hardware::set_callback), the run stops, the routine runs on
// the registers, and the CPU returns from it as its IRET would (the return
// frame popped, the stacked FLAGS with the routine's status flags).
//
// Time.  Every instruction is counted (a block of them at a time).  Every
// INSTRUCTIONS_PER_TICK of them the timer ticks (Hardware::advance_ticks),
// between two blocks and when IF is set; a tick that falls while IF is
// clear comes at the first block boundary where it is set.  HLT waits for the next tick, so
// time jumps there.
//
// Runs nest: a service the CPU entered may run another program (DOS's exec)
// or call program code through a vector (call()), which runs the CPU on its
// own until that code returns; the interrupted state is saved and put back.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pc/types.h"

struct uc_struct;

namespace sim {

class Hardware;

class Cpu {
public:
    // A 1996 PC of middling speed: 18.2 ticks a second at about 18 million
    // instructions a second.
    enum : uint64_t { INSTRUCTIONS_PER_TICK = 1000000 };

    explicit Cpu(Hardware& hw);
    ~Cpu();
    Cpu(const Cpu&) = delete;
    Cpu& operator=(const Cpu&) = delete;

    // The registers a program starts with.
    struct Entry {
        uint16_t cs, ip, ss, sp, ds, es;
        uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0;
    };
    // Runs the program `name` from `e` until a service ends it: the
    // service's exception (DOS's end of the program, a Fault) leaves here.
    // Code the CPU cannot run raises a Fault naming the program, CS:IP and
    // what happened.
    [[noreturn]] void run_program(const std::string& name, const Entry& e);
    // Host code calls the program code at `at` with an interrupt's frame on
    // the current stack (or, with no program running, the host call stack
    // in low memory) and waits for its IRET.
    void call(pc::Far at, pc::Regs& r);

    // Host code wrote (or may have written) code at linear..linear+len-1.
    void code_written(uint32_t linear, uint32_t len);

    // Instructions executed since power-on.
    uint64_t instructions() const { return count_; }
    // A program that runs more than n instructions (0: no limit) ends with
    // a Fault.
    void set_max_instructions(uint64_t n) { max_instructions_ = n; }
    uint64_t max_instructions() const { return max_instructions_; }
    // Depth of runs now in progress (0: the CPU is idle).
    int depth() const { return depth_; }

private:
    enum class Stop { NONE, COUNT, SERVICE, RETURN, EXCEPTION };
    struct Saved;

    // One uc_emu_start from the current registers at `resume` (linear)
    // until a stop; returns why.
    Stop step(uint32_t& resume);
    // Runs until the host routine entered at the sentinel returns (for
    // call()) or forever (for run_program).
    void loop(uint32_t resume, bool until_return);
    void enter_service(uint32_t at);
    void deliver_tick(uint32_t& resume);
    void deliver_interrupt(uint8_t vec, uint16_t ret_ip, uint32_t& resume);
    [[noreturn]] void cannot_run(const char* what, uint32_t at);
    void flush_code();
    uint32_t leave_stub(uint32_t at);
    void update_stop();

    static void on_block(uc_struct* uc, uint64_t address, uint32_t size, void* user);
    static void on_interrupt(uc_struct* uc, uint32_t intno, void* user);
    static uint32_t on_in(uc_struct* uc, uint32_t port, int size, void* user);
    static void on_out(uc_struct* uc, uint32_t port, int size, uint32_t value, void* user);
    template <uint32_t BASE>
    static uint64_t on_mmio_read(uc_struct* uc, uint64_t offset, unsigned size, void* user);
    template <uint32_t BASE>
    static void on_mmio_write(uc_struct* uc, uint64_t offset, unsigned size, uint64_t value, void* user);

    uint16_t reg16(int id);
    void read_regs(pc::Regs& r);
    void write_regs(const pc::Regs& r);
    void set_reg16(int id, uint16_t v);
    uint32_t reg32(int id);
    void set_reg32(int id, uint32_t v);
    void push16(uint16_t v);
    uint16_t pop16();

    Hardware& hw_;
    uc_struct* uc_ = nullptr;
    uint64_t count_ = 0;       // instructions counted by on_code
    uint64_t stop_at_ = 0;     // on_code stops the run when count_ reaches it
    uint64_t next_tick_ = INSTRUCTIONS_PER_TICK;
    uint64_t program_start_ = 0;
    uint64_t max_instructions_ = 0;
    std::string program_;      // the program run_program runs now
    Stop stop_ = Stop::NONE;
    uint32_t stop_addr_ = 0;
    uint32_t exception_ = 0;
    bool tick_due_ = false;
    int depth_ = 0;
    uint32_t dirty_lo_ = 0xFFFFFFFF, dirty_hi_ = 0;
    uint32_t stop_block_ = 0;   // instructions of the block a run stopped before
    bool first_block_ = false;  // the block a run starts at runs whatever the count
    // Per linear address where a translated block starts: its size << 16 |
    // its instruction count (0: not known yet).
    std::vector<uint32_t> block_counts_ = std::vector<uint32_t>(0x110000, 0);
    // Per 4 KB page of the first megabyte (the wrap above it counted with
    // the page it shows): true once a block ran from it, and so may still
    // be translated.  A write the host makes to pages that never held code
    // (the stack's flags a service patches, a buffer a read fills) drops no
    // translations: asking Unicorn to is far from free.
    std::vector<bool> code_pages_ = std::vector<bool>(256, false);
};

}  // namespace sim
