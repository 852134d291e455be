// The simulated DOS: one object per machine (sim/machine.h, Machine::dos())
// that owns all of DOS's state and serves int 21h, as DOS's kernel does on a
// PC:
//
//   the system file table, the processes (PSPs, the process stack of the
//   program running and its parents, exit codes, the exec log), the drives
//   (what is mounted, the current drive and directories, free space,
//   write protection, whether a disk is in the drive), the environment of
//   the command interpreter, the state of find-first searches, the console
//   as DOS reads it (CON), the registry of programs that exec can run, and
//   the injected faults.
//
// DOS keeps what a program can see in the machine's memory, as DOS does: the
// memory control block chain, PSPs, environment blocks, the handle tables.
// The hardware (sim/hardware/hardware.h) holds the devices and knows no DOS:
// int 21h reaches this object through the vector table, and the bounds
// check of the hardware's memory accesses asks it through the memory watch
// it implements (sim/hardware/memory_watch.h).  Each function is a handler
// on its number,
// listed in one table (sim/dos/dos_table.cpp).  The handlers live by area:
//
//   dos_drives.cpp   mounts, current drive and directories, free space,
//                    path resolution, the critical error of a drive that
//                    is not ready, injected faults
//   dos_files.cpp    handles and the system file table, files, directories
//   dos_find.cpp     disk transfer area, find first/next
//   dos_console.cpp  console functions, CON reads
//   dos_arena.cpp    memory control blocks and the allocation services
//   dos_process.cpp  PSPs, environment blocks, exec, terminate
//   dos_misc.cpp     version, date and time, vectors, Ctrl-Break, errors
//
// Faults.  A DOS service this machine does not provide, a damaged memory
// chain at the end of a process, or a program waiting for console input that
// will never come throw sim::Fault.  The process stack is torn down on the
// way out (files closed, memory freed) and the Fault reaches the caller of
// exec()/run_native() unchanged, so a test fails with its message.
//
// Injectable faults (all cleared by clear_faults(); free memory by
// set_free_paragraphs(-1)):
//   set_drive_free_bytes(d, n)  the drive holds only n more bytes: a write that
//                               would grow files past that writes fewer bytes
//                               than asked, with CF clear (DOS's disk-full);
//                               truncating or deleting files gives space back.
//   fail_writes_to(path)        every write to that file fails: CF, AX=1Dh.
//   fail_next_write()           the next write to any disk file fails: 1Dh.
//   fail_reads_of(path, n)      a read that would return any byte at or past
//                               file offset n fails: CF, AX=1Eh.
//   set_write_protected(d, on)  the disk in d is write-protected: create, write,
//                               delete, rename, mkdir, rmdir, set attributes and
//                               set date/time fail with CF, AX=13h (the code DOS
//                               reports when its critical-error handler fails
//                               the call).  Opening for writing still succeeds,
//                               as on DOS; the write itself fails.
//   set_drive_ready(d, on)      off: drive d (mounted, or a floppy drive A:
//                               or B: with nothing mounted) has no disk in
//                               it.  Every call that names a file or
//                               directory on it raises int 24h (AH = 38h:
//                               reading, fail/retry/ignore allowed; AL =
//                               the drive, 0 for A:; DI = 0002h not ready)
//                               and obeys the answer: 0 ignore (the call
//                               finds nothing: 02h), 1 retry (asked again
//                               while the drive stays not ready, up to 8
//                               times, then failed), 2 abort (the program
//                               ends, exit code 0), 3 fail (CF, AX = 53h).
//                               DOS's own handler, when no program set one,
//                               shows "Not ready reading drive A" and
//                               "Abort, Retry, Fail?" and takes the user's
//                               key (A, R or F) as the answer; abort with
//                               no program running (the command
//                               interpreter's own call) fails the call.
//   set_free_paragraphs(n)      from the next program start on, every program
//                               finds a largest free block of n paragraphs once
//                               its environment and PSP are allocated (blocks
//                               owned by the system are put in front of the
//                               free memory and taken away when it ends).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pc/types.h"
#include "sim/dos/chain_index.h"
#include "sim/dos/dosfs.h"
#include "sim/hardware/hardware.h"
#include "sim/hardware/memory_watch.h"

namespace sim {

// A program of the simulated PC: host code that exec runs as a process.
using Program = std::function<void()>;

// DOS error codes.
enum : uint16_t {
    E_INVALID_FUNCTION = 0x01,
    E_FILE_NOT_FOUND = 0x02,
    E_PATH_NOT_FOUND = 0x03,
    E_TOO_MANY_FILES = 0x04,
    E_ACCESS_DENIED = 0x05,
    E_INVALID_HANDLE = 0x06,
    E_MCB_DESTROYED = 0x07,
    E_NO_MEMORY = 0x08,
    E_INVALID_BLOCK = 0x09,
    E_BAD_ENVIRONMENT = 0x0A,
    E_BAD_FORMAT = 0x0B,
    E_INVALID_ACCESS = 0x0C,
    E_INVALID_DRIVE = 0x0F,
    E_CURRENT_DIRECTORY = 0x10,
    E_NOT_SAME_DEVICE = 0x11,
    E_NO_MORE_FILES = 0x12,
    E_WRITE_PROTECTED = 0x13,
    E_WRITE_FAULT = 0x1D,
    E_READ_FAULT = 0x1E,
    E_FILE_EXISTS = 0x50,
    E_FAIL_ON_INT24 = 0x53,  // the critical-error handler failed the call
};

enum : uint8_t {
    ATTR_READONLY = 0x01,
    ATTR_HIDDEN = 0x02,
    ATTR_SYSTEM = 0x04,
    ATTR_VOLUME = 0x08,
    ATTR_DIRECTORY = 0x10,
    ATTR_ARCHIVE = 0x20,
};

enum class Device { None, Con, Nul, Aux, Prn };

// Thrown by the Ctrl-C check when the program's int 23h handler returned
// with CF clear; caught by the int 21h dispatcher, which starts the
// function again.  Not an std::exception, so nothing else catches it.
struct CtrlCRestart {};

struct ExecRecord {
    std::string program;  // registered name, e.g. "UNPAKR"
    std::string path;     // argv[0] as the program sees it, e.g. "A:\UNPAKR.EXE"
    std::string tail;     // command tail without the length byte and the 0Dh
    int exit_code;        // -1 while running; after the end 0..255
    int depth;            // 1 for a program started from the top, 2 for its child...
    // What the run took, its children's runs included: instructions of x86
    // code (0 for host code), port accesses, interrupt calls by number.
    bool x86 = false;
    uint64_t instructions = 0;
    uint64_t port_accesses = 0;
    std::array<uint64_t, 256> interrupts{};
};

struct McbInfo {
    uint16_t mcb;      // segment of the control block itself
    char type;         // 'M' or 'Z'
    uint16_t owner;    // PSP segment, 0 when free, 8 for DOS itself
    uint16_t size;     // paragraphs after the control block
    std::string name;  // owner name at +8 (up to 8 characters, NUL ended)
    uint16_t seg() const { return static_cast<uint16_t>(mcb + 1); }
};

class Dos : private MemoryWatch {
public:
    // Power-on: the memory arena as one free block, the command
    // interpreter's process with the standard handles and its environment,
    // and the services of the table (sim/dos/dos_table.cpp) on int 21h and
    // DOS's other interrupts; the memory watch of `m` from now on.  Made by
    // the machine (sim/machine.h) once its BIOS is there.
    explicit Dos(Hardware& m);
    ~Dos();  // closes the host files still open, takes the memory watch off
    Dos(const Dos&) = delete;
    Dos& operator=(const Dos&) = delete;

    // --- int 21h -------------------------------------------------------------
    // The handler of function AH: the built-in one unless set_function()
    // replaced it; empty when this DOS provides none (then int 21h faults).
    Callback function(uint8_t ah) const { return fn_[ah]; }
    void set_function(uint8_t ah, Callback handler) { fn_[ah] = std::move(handler); }

    // --- Drives ----------------------------------------------------------------
    void mount(char drive, const std::string& host_dir);
    bool mounted(char drive) const;
    std::string host_root(char drive) const;
    char current_drive() const { return static_cast<char>('A' + cur_drive_); }
    void set_current_drive(char drive);
    // Current directory of a drive, "\" or "\SUB\DIR".
    std::string current_dir(char drive) const;
    // How the host's file times read as DOS's dates and times (sim/dos/dosfs.h):
    // as UTC (the default: the same stamps on every host, for scripted
    // runs), or as the host's local time, for a PC whose clock follows the
    // host's (a user's files then show the times the host shows).
    void set_host_times_local(bool on) { host_times_local_ = on; }
    bool host_times_local() const { return host_times_local_; }

    // Free space (36h) of a drive without a limit: false (the default, for
    // runs that give the same figures every time), a fixed 100 MB; true (a
    // user's run), the free space of the host directory's file system,
    // capped as DOS 5 caps it (65535 clusters of 32 KB, about 2 GB).
    void set_host_free_space(bool on) { host_free_space_ = on; }

    // --- Injectable faults (see the top of this file) --------------------------
    void set_drive_free_bytes(char drive, int64_t bytes);  // -1: unlimited
    void set_write_protected(char drive, bool on);
    void set_drive_ready(char drive, bool ready);
    bool drive_ready(char drive) const;
    // Critical errors raised (int 24h calls for not-ready drives).
    unsigned critical_errors() const { return critical_errors_; }
    void fail_writes_to(const std::string& dos_path);
    void fail_next_write();
    void fail_reads_of(const std::string& dos_path, uint32_t after_bytes);
    void clear_faults();
    void set_free_paragraphs(int32_t paragraphs);  // -1: no limit

    // --- Memory arena ---------------------------------------------------------------
    // Where the chain lies: from the control block at FIRST_MCB up to the
    // end of conventional memory.
    enum : uint16_t { FIRST_MCB = 0x0800, ARENA_END = 0xA000 };
    // The chain as it is in memory; Fault if it is damaged.
    std::vector<McbInfo> mcb_chain();
    // False when the chain is damaged; Fault when it was changed by a write
    // that the bounds check did not see (sim/dos/chain_index.h).
    bool mcb_chain_intact();
    uint16_t largest_free_block();
    uint32_t free_paragraphs_total();

    // --- Files -------------------------------------------------------------------
    // Files open in the system file table (disk files, not devices).
    size_t open_file_count() const;

    // --- Environment of the command interpreter (copied into each program) -------
    // Kept in one place: the command interpreter's environment block in
    // memory (sim/dos/environment.h), which SET at the prompt changes too.  At
    // power-on it holds COMSPEC=C:\COMMAND.COM and an empty PATH.  Fault
    // when a variable does not fit (1 KB).
    void set_env(const std::string& name, const std::string& value);  // "" removes
    std::string env(const std::string& name) const;
    std::vector<std::pair<std::string, std::string>> env_vars() const;

    // --- Programs ------------------------------------------------------------------
    // `name` is the DOS file name, with or without an extension (".EXE" when
    // none is given).  Int 21h/4Bh runs a registered program from its file
    // only (02h when there is none); the file's base name picks the
    // program.  4Bh of a file that exists but is registered under no name
    // faults: this machine has no CPU to run it.  exec() below, for tests,
    // needs no file.
    void register_program(const std::string& name, Program entry, bool own = false);
    bool is_registered(const std::string& name_or_path) const;
    // x86 code (sim/hardware/cpu.h): exec runs each .EXE and .COM file's own
    // code on the CPU, loaded as DOS loads it (dos_loader.cpp), but for the
    // machine's own programs (registered with own = true: COMMAND.COM).
    // Off (the default), exec runs the registered host program of the
    // file's base name.
    void set_x86_code(bool on) { x86_code_ = on; }
    bool x86_code() const { return x86_code_; }
    // Whether exec can start the program file at `path`: a registered name,
    // or with x86 code any .EXE or .COM file.
    bool runnable(const std::string& path) const;

    // Run a registered program as a child of the running program (or of the
    // command interpreter when none runs).  `path_or_name` is a DOS path or a
    // bare name (then argv[0] lies in the current directory).  `tail` is the
    // command tail as DOS passes it (usually starting with a space).  Returns
    // the exit code.  Fault when the name is not registered.
    int exec(const std::string& path_or_name, const std::string& tail);
    // Run `body` as a program started from `prog_path` with `tail`, in a new
    // process exactly as exec would make it; returns the exit code (0 when
    // `body` returns, the code when it ends through DOS).
    int run_native(const std::string& prog_path, const std::string& tail, std::function<void()> body);

    const std::vector<ExecRecord>& execs() const { return execs_; }
    void clear_execs() { execs_.clear(); }

    // --- Processes -------------------------------------------------------------------
    uint16_t current_psp() const { return procs_.back()->psp; }
    uint16_t shell_psp() const { return root_psp_; }
    // Transfer buffer of the running program: PSP:0100, right after its PSP.
    pc::Far xfer() const { return pc::Far{0x100, procs_.back()->psp}; }
    // 0 at the command interpreter, 1 while a program started from the top
    // runs, 2 for its child...
    int depth() const { return static_cast<int>(procs_.size()) - 1; }

    // --- Console input as DOS reads it (CON) ----------------------------------------
    // One byte: from the BIOS keyboard buffer and the keys queued on the
    // keyboard first (an extended key as 00h and then its scan code,
    // Ctrl+Break's 0000h as 03h), then from the machine's console script
    // (Hardware::feed_input); false when the script has no more.
    bool console_read(uint8_t& c);
    bool console_input_ready();

private:
    // --- State ------------------------------------------------------------------------
    // One open file of the system file table.
    struct SftEntry {
        int refs = 0;
        Device device = Device::None;
        int fd = -1;
        uint8_t mode = 0;  // 0 read, 1 write, 2 both
        int drive = 0;
        std::string dos_path;  // "C:\DIR\FILE.EXT"
        std::string host_path;
        uint32_t pos = 0;
        bool written = false;
        bool time_set = false;  // 57h/01h: keep this stamp at close
        uint16_t set_date = 0, set_time = 0;
    };

    struct Process {
        uint16_t psp = 0;
        uint16_t env = 0;
        pc::Far dta{0x80, 0};
        std::string name;  // "UNPAKR"
        std::string path;  // "A:\UNPAKR.EXE"
        std::vector<uint16_t> fillers;  // system blocks that limit free memory
        size_t exec_index = 0;
    };

    // State of one find-first search, found again by find-next through the
    // id kept in the reserved part of the DTA.
    struct SearchSlot {
        std::string host_dir;
        bool root = false;
    };

    struct Drive {
        std::string host;  // "" when nothing is mounted
        std::string cwd;   // "" for the root, else "SUB\DIR"
        int64_t free_bytes = -1;
        bool write_protected = false;
        bool not_ready = false;
    };

    struct Registered {
        std::string file;  // "UNPAKR.EXE"
        Program entry;
        bool own = false;  // the machine's own program: host code with x86 code too
    };
    bool x86_code_ = false;

    Hardware& m_;
    std::array<Callback, 256> fn_;

    // The memory control block chain as the last walk found it: what the
    // allocator reads and the hardware's bounds check asks (dos_arena.cpp).
    ChainIndex chain_;

    // Drives (dos_drives.cpp).
    std::array<Drive, 26> drives_;
    int cur_drive_ = 2;
    unsigned critical_errors_ = 0;

    // Injected faults of files (dos_drives.cpp, dos_files.cpp).
    std::string fail_writes_path_;
    bool fail_next_write_ = false;
    std::string fail_reads_path_;
    uint32_t fail_reads_after_ = 0;

    // Files (dos_files.cpp).
    std::vector<std::unique_ptr<SftEntry>> sft_;
    std::map<std::string, uint8_t> attrs_;  // hidden/system/archive by host path
    bool host_times_local_ = false;

    // Find first/next (dos_find.cpp).
    std::vector<std::unique_ptr<SearchSlot>> searches_;
    size_t search_turn_ = 0;

    // Processes and programs (dos_process.cpp).
    std::vector<std::unique_ptr<Process>> procs_;  // [0] is the command interpreter
    uint16_t root_psp_ = 0;
    uint8_t last_exit_code_ = 0;
    uint8_t last_exit_kind_ = 0;
    std::vector<ExecRecord> execs_;
    std::map<std::string, Registered> programs_;  // by base name, upper case

    // Memory (dos_arena.cpp).
    uint8_t alloc_strategy_ = 0;
    int32_t free_limit_ = -1;
    bool host_free_space_ = false;

    // Console (dos_console.cpp).
    std::string con_line_;   // rest of a console line read through a handle
    int pending_scan_ = -1;  // the second byte of an extended key
    bool read_scan_ = false;  // the last console_read() gave that second byte
    bool break_flag_ = false;
    bool verify_flag_ = false;  // 2Eh/54h

    // Errors (dos_misc.cpp).
    uint16_t last_error_ = 0;

    // --- The service table (dos_table.cpp) ----------------------------------------
    using Handler = void (Dos::*)(pc::Regs&);
    struct Service {
        uint8_t number;  // AH for int 21h, the vector for DOS's other interrupts
        Handler handler;
    };
    static const Service INT21_SERVICES[];
    static const size_t INT21_SERVICE_COUNT;
    static const Service INTERRUPTS[];
    static const size_t INTERRUPT_COUNT;
    void int21h(pc::Regs& r);

    // Results in the register image.
    static void ok(pc::Regs& r) { r.flags &= ~pc::FLAG_CF; }
    void fail(pc::Regs& r, uint16_t code) {
        r.ax = code;
        r.flags |= pc::FLAG_CF;
        last_error_ = code;
    }

    // --- dos_drives.cpp ----------------------------------------------------------
    // Path resolution against the drives: a drive that is not ready asks
    // int 24h first.
    uint16_t resolve(const std::string& dos_path, Resolved& out, bool wildcards = false);
    // The canonical name of a path as 21h/60h gives it ("C:\DIR\NAME.EXT"):
    // the drive and its current directory applied, "." and ".." resolved,
    // names upper case and cut to 8.3, "*" written out as "?"s.  The path
    // need not exist; 0 or a DOS error code.
    uint16_t canonical(const std::string& dos_path, std::string& out);
    void dos_0Eh_select_drive(pc::Regs& r);
    void dos_19h_current_drive(pc::Regs& r);
    void dos_36h_free_space(pc::Regs& r);
    void dos_3Bh_chdir(pc::Regs& r);
    void dos_47h_get_cwd(pc::Regs& r);
    void int24h_critical_error(pc::Regs& r);

    // --- dos_arena.cpp -------------------------------------------------------------
    // The memory watch of the hardware (sim/hardware/memory_watch.h), over
    // the chain index: the blocks of the arena bound the accesses through
    // their segments.
    int32_t block_size(uint16_t seg) override;
    void written(uint32_t at, uint32_t len) override { chain_.written(at, len); }
    void written_byte(uint32_t at) override { chain_.written_byte(at); }
    void kept(uint32_t at, uint32_t len) override { chain_.expose(at, len, depth()); }
    void init_memory();
    void write_mcb(uint16_t mcb, char type, uint16_t owner, uint16_t size);
    void set_mcb_owner(uint16_t mcb, uint16_t owner);
    void set_mcb_name(uint16_t mcb, const std::string& name);
    bool walk(std::vector<McbInfo>& out);
    void coalesce();
    uint16_t allocate(uint16_t paras, uint16_t owner, uint16_t* seg, uint16_t* largest);
    uint16_t free_block(uint16_t seg);
    uint16_t resize(uint16_t seg, uint16_t paras, uint16_t* maxp);
    void free_owned_by(uint16_t psp);
    // Size of the allocated block starting at `seg`, or -1 when `seg` starts
    // none.
    int32_t allocated_block_size(uint16_t seg);
    void dos_48h_allocate(pc::Regs& r);
    void dos_49h_free(pc::Regs& r);
    void dos_4Ah_resize(pc::Regs& r);
    void dos_58h_strategy(pc::Regs& r);

    // --- dos_process.cpp -----------------------------------------------------------
    void create_shell_process();
    void write_shell_env();
    uint16_t shell_env() const;  // segment of the command interpreter's environment
    void make_psp(uint16_t psp, uint16_t parent, uint16_t env_seg, const std::string& tail);
    // Loads the MZ or COM file `res` and runs its code on the CPU: DOS's
    // 4Bh for x86 code (dos_loader.cpp).  -1 with *error set when it cannot.
    int exec_image(const Resolved& res, const std::string& name, const std::string& tail, uint16_t env_from,
                   uint16_t* error);
    int run_process(const std::string& path, const std::string& name, const std::string& tail, uint16_t env_from,
                    const Program& body, bool must_exit, uint16_t* error, uint16_t min_paras = 0,
                    uint16_t max_paras = 0);
    std::vector<std::string> env_strings(uint16_t env_seg);
    Process& proc() { return *procs_.back(); }
    uint16_t jft_get(uint16_t psp, uint16_t h);
    void jft_set(uint16_t psp, uint16_t h, uint8_t sft);
    [[noreturn]] void terminate(uint8_t code, uint8_t kind, uint16_t keep);
    void int20h_terminate(pc::Regs& r);
    void dos_00h_terminate(pc::Regs& r);
    void dos_31h_keep(pc::Regs& r);
    void dos_4Bh_exec(pc::Regs& r);
    void dos_4Ch_exit(pc::Regs& r);
    void dos_4Dh_exit_code(pc::Regs& r);
    void dos_51h_get_psp(pc::Regs& r);
    void dos_62h_get_psp(pc::Regs& r);

    // --- dos_files.cpp ---------------------------------------------------------------
    SftEntry* handle_entry(uint16_t h);
    int new_sft();
    int free_jft_slot(uint16_t psp);
    void sft_release(uint8_t index);
    void close_all_handles(uint16_t psp);
    void init_standard_handles();
    uint8_t host_attributes(const std::string& host_path);
    void open_into_handle(pc::Regs& r, const Resolved& res, uint8_t mode, int fd);
    void create(pc::Regs& r, bool must_be_new);
    void dos_39h_mkdir(pc::Regs& r);
    void dos_3Ah_rmdir(pc::Regs& r);
    void dos_3Ch_create(pc::Regs& r);
    void dos_3Dh_open(pc::Regs& r);
    void dos_3Eh_close(pc::Regs& r);
    void dos_3Fh_read(pc::Regs& r);
    void dos_40h_write(pc::Regs& r);
    void dos_41h_delete(pc::Regs& r);
    void dos_42h_seek(pc::Regs& r);
    void dos_43h_attributes(pc::Regs& r);
    void dos_44h_ioctl(pc::Regs& r);
    void dos_45h_dup(pc::Regs& r);
    void dos_46h_force_dup(pc::Regs& r);
    void dos_56h_rename(pc::Regs& r);
    void dos_57h_file_time(pc::Regs& r);
    void dos_5Bh_create_new(pc::Regs& r);
    void dos_60h_truename(pc::Regs& r);
    void dos_68h_commit(pc::Regs& r);

    // --- dos_find.cpp ------------------------------------------------------------------
    bool find_from(uint8_t* dta, const SearchSlot& slot);
    void dos_1Ah_set_dta(pc::Regs& r);
    void dos_2Fh_get_dta(pc::Regs& r);
    void dos_4Eh_find_first(pc::Regs& r);
    void dos_4Fh_find_next(pc::Regs& r);

    // --- dos_console.cpp ----------------------------------------------------------------
    bool edit_line(std::string& line, size_t room, const char* fn, bool* got);
    uint16_t con_read(uint16_t seg, uint16_t off, uint16_t n);
    void out_char(uint8_t c);
    uint8_t wait_key(const char* fn);
    bool poll();
    // Ctrl-C: a key word 0003h-style (character 03h) or Ctrl+Break's 0000h
    // waiting at the head of the BIOS buffer.
    bool ctrl_c_waiting();
    // Takes a waiting Ctrl-C and acts on it (ctrl_c()); returns when none.
    void check_ctrl_c();
    // With BREAK ON (21h/33h), the check DOS makes as int 21h function `fn`
    // begins (dos_console.cpp).
    void break_check(uint8_t fn);
    // Echoes "^C" CR LF and calls int 23h through the vector table; then
    // either the program ends (the handler set CF, or DOS's own handler ran)
    // or the int 21h function is started again from its first register
    // image.
    [[noreturn]] void ctrl_c();
    // A byte read with console_read() that is Ctrl-C (03h, not the scan
    // code byte of an extended key).
    bool is_ctrl_c(uint8_t c) const { return c == 0x03 && !read_scan_; }
    void dos_01h_read_echo(pc::Regs& r);
    void dos_02h_write_char(pc::Regs& r);
    void dos_06h_direct_io(pc::Regs& r);
    void dos_07h_read_raw(pc::Regs& r);
    void dos_08h_read(pc::Regs& r);
    void dos_09h_write_string(pc::Regs& r);
    void dos_0Ah_read_line(pc::Regs& r);
    void dos_0Bh_status(pc::Regs& r);
    void dos_0Ch_flush_and_read(pc::Regs& r);

    // --- dos_misc.cpp ---------------------------------------------------------------------
    void dos_25h_set_vector(pc::Regs& r);
    void dos_2Ah_get_date(pc::Regs& r);
    void dos_2Bh_set_date(pc::Regs& r);
    void dos_2Ch_get_time(pc::Regs& r);
    void dos_2Dh_set_time(pc::Regs& r);
    void dos_2Eh_set_verify(pc::Regs& r);
    void dos_30h_version(pc::Regs& r);
    void dos_54h_get_verify(pc::Regs& r);
    void dos_33h_break(pc::Regs& r);
    void dos_35h_get_vector(pc::Regs& r);
    void dos_59h_extended_error(pc::Regs& r);
    void int23h_break(pc::Regs& r);
    void int28h_idle(pc::Regs& r);
};

}  // namespace sim
