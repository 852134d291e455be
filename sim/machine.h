// The simulated PC put together: the hardware with its devices
// (sim/hardware/hardware.h), the BIOS on it (sim/bios/) and a DOS that keeps
// its state (memory control blocks, PSPs, environment blocks) in its memory
// the way DOS does (sim/dos/dos.h).  This is the machine that programs,
// tests and front ends use; every pc:: call of a program lands in the
// current one.
//
// The hardware knows no DOS: the DOS serves its interrupts through the
// vector table and answers the hardware's bounds check as its memory watch
// (sim/hardware/memory_watch.h), and the machine here is the one place that
// holds both.
//
// The DOS.  Each machine has one (reached through dos()): it owns the files,
// processes, drives, environment and injected faults, keeps its structures
// in the machine's memory and serves int 21h through the vector table.  The
// machine forwards the few calls that set up and run programs (mount,
// set_current_drive, register_program, exec, run_native, execs,
// clear_execs, depth); everything else of DOS is asked of dos().
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sim/dos/dos.h"
#include "sim/hardware/hardware.h"

namespace sim {

class Machine : public Hardware {
public:
    // Power-on: the hardware, its text BIOS (sim/bios/text_bios.h), then
    // the DOS.  Constructing a Machine makes it current(); destroying it
    // leaves none.
    Machine();
    ~Machine();

    static Machine& current();  // Fault when there is none
    static Machine* current_or_null();

    // --- The DOS (sim/dos/dos.h) ----------------------------------------------
    Dos& dos() { return *dos_; }
    const Dos& dos() const { return *dos_; }
    // Shortcuts to dos() for setting up and running programs.
    void mount(char drive, const std::string& host_dir);
    void set_current_drive(char drive);
    void register_program(const std::string& name, Program entry, bool own = false);
    int exec(const std::string& path_or_name, const std::string& tail);
    int run_native(const std::string& prog_path, const std::string& tail, std::function<void()> body);
    const std::vector<ExecRecord>& execs() const;
    void clear_execs();
    int depth() const;  // 0 when no program runs

    // --- DOS memory arena: where the chain lies (Dos::FIRST_MCB) -----------------
    enum : uint16_t { FIRST_MCB = Dos::FIRST_MCB, ARENA_END = Dos::ARENA_END };

private:
    // Made after the hardware and destroyed before it: the DOS uses the
    // devices.
    std::unique_ptr<Dos> dos_;
};

}  // namespace sim
