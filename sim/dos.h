// Internals of the simulated DOS, shared by the service files (arena.cpp,
// process.cpp, dos_files.cpp, dos_find.cpp, dos_console.cpp, dos_misc.cpp).
// Not for program code or tests.
#pragma once

#include <string>
#include <vector>

#include "sim/dosfs.h"
#include "sim/machine.h"

namespace sim {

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

// One open file of the system file table.
struct Machine::SftEntry {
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

struct Machine::Process {
    uint16_t psp = 0;
    uint16_t env = 0;
    pc::Far dta{0x80, 0};
    std::string name;  // "UNPAKR"
    std::string path;  // "A:\UNPAKR.EXE"
    std::vector<uint16_t> fillers;  // system blocks that limit free memory
    size_t exec_index = 0;
};

// State of one find-first search, found again by find-next through the id
// kept in the reserved part of the DTA.
struct Machine::SearchSlot {
    std::string host_dir;
    bool root = false;
};

// Process ending: thrown by the terminate services, caught where the process
// was started.  Not an std::exception, so nothing else catches it by accident.
struct ProcessExit {
    uint16_t psp;
    uint8_t code;
    uint8_t kind;  // 0 normal, 3 stay resident
    uint16_t keep_paragraphs;
};

struct Dos {
    static void install(Machine& m);

    // Results in the register image.
    static void ok(pc::Regs& r) { r.flags &= ~pc::FLAG_CF; }
    static void fail(Machine& m, pc::Regs& r, uint16_t code) {
        r.ax = code;
        r.flags |= pc::FLAG_CF;
        m.last_error_ = code;
    }

    // arena.cpp
    static void install_memory(Machine& m);
    static void write_mcb(Machine& m, uint16_t mcb, char type, uint16_t owner, uint16_t size);
    static void set_mcb_owner(Machine& m, uint16_t mcb, uint16_t owner);
    static void set_mcb_name(Machine& m, uint16_t mcb, const std::string& name);
    static bool walk(Machine& m, std::vector<McbInfo>& out);
    static void coalesce(Machine& m);
    static uint16_t allocate(Machine& m, uint16_t paras, uint16_t owner, uint16_t* seg, uint16_t* largest);
    static uint16_t free_block(Machine& m, uint16_t seg);
    static uint16_t resize(Machine& m, uint16_t seg, uint16_t paras, uint16_t* maxp);
    static void free_owned_by(Machine& m, uint16_t psp);
    // Size of the allocated block starting at `seg`, or -1 when `seg` starts
    // none.
    static int32_t allocated_block_size(Machine& m, uint16_t seg);

    // process.cpp
    static void install_process(Machine& m);
    static void create_shell_process(Machine& m);
    static void write_shell_env(Machine& m);
    static void make_psp(Machine& m, uint16_t psp, uint16_t parent, uint16_t env_seg, const std::string& tail);
    static int run_process(Machine& m, const std::string& path, const std::string& name,
                           const std::string& tail, uint16_t env_from, const Program& body,
                           bool from_dos, uint16_t* error);
    static std::vector<std::string> env_strings(Machine& m, uint16_t env_seg);
    static Machine::Process& proc(Machine& m) { return *m.procs_.back(); }
    static uint16_t jft_get(Machine& m, uint16_t psp, uint16_t h);
    static void jft_set(Machine& m, uint16_t psp, uint16_t h, uint8_t sft);

    // dos_files.cpp
    static void install_files(Machine& m);
    static Machine::SftEntry* handle_entry(Machine& m, uint16_t h);
    static void sft_release(Machine& m, uint8_t index);
    static void close_all_handles(Machine& m, uint16_t psp);
    static void init_standard_handles(Machine& m);
    static uint8_t host_attributes(Machine& m, const std::string& host_path);
    static void set_host_time(const std::string& host_path, uint16_t date, uint16_t time);

    // dos_find.cpp
    static void install_find(Machine& m);

    // dos_console.cpp
    static void install_console(Machine& m);
    static uint16_t con_read(Machine& m, uint16_t seg, uint16_t off, uint16_t n);
    [[noreturn]] static void input_exhausted(Machine& m, const char* what);

    // dos_misc.cpp
    static void install_misc(Machine& m);

    // Path resolution against the machine's drives.
    static uint16_t resolve(Machine& m, const std::string& dos_path, Resolved& out, bool wildcards = false);
    // The canonical name of a path as 21h/60h gives it ("C:\DIR\NAME.EXT"):
    // the drive and its current directory applied, "." and ".." resolved,
    // names upper case and cut to 8.3, "*" written out as "?"s.  The path
    // need not exist; 0 or a DOS error code.
    static uint16_t canonical(Machine& m, const std::string& dos_path, std::string& out);
};

}  // namespace sim
