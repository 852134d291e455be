// The DOS functions the command interpreter calls, one named helper each:
// int 21h in the running process's transfer buffer (PSP:0100), as
// COMMAND.COM makes its calls, with names and data passed through fixed
// places of that buffer.  Each helper makes its function's call (read_key
// two for an extended key, find_all the whole find-first walk, the writes
// one call a chunk); the shell and COMMAND.COM (shell.h) make no int 21h
// call of their own.
//
// Handles are ints, -1 for none (close(-1) makes no call).  Where a call
// can fail, the helper returns false, -1 or DOS's error code, or gives the
// code through `error` when asked.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/types.h"

namespace sim {

class Machine;

class DosCalls {
public:
    explicit DosCalls(Machine& m) : m_(m) {}

    // Registers for a call from the shell: DS and ES at the transfer buffer,
    // the rest 0 (the shell's video BIOS calls start from these too).
    pc::Regs regs();

    // --- Drives and directories ------------------------------------------------
    uint8_t current_drive();               // 19h: 0 for A:
    void select_drive(uint8_t drive);      // 0Eh: 0 for A:
    // 47h: the current directory of `drive` (0 the current one, 1 A:),
    // without drive and first "\"; false for a drive that is not there.
    bool current_dir(uint8_t drive, std::string* dir = nullptr);
    uint16_t chdir(const std::string& path);  // 3Bh: 0 or the error
    bool mkdir(const std::string& path);      // 39h
    uint16_t rmdir(const std::string& path);  // 3Ah: 0 or the error
    // 36h: the bytes free on `drive` (0 the current one, 1 A:); false for
    // a drive that is not there.
    bool free_space(uint8_t drive, uint64_t* bytes = nullptr);

    // --- Files -------------------------------------------------------------------
    enum : uint16_t { DATA_SIZE = 1024 };  // the most a read or write moves
    int open(const std::string& path, uint8_t mode, uint16_t* error = nullptr);  // 3Dh
    int create(const std::string& path, uint16_t* error = nullptr);              // 3Ch, attributes 0
    int create_new(const std::string& path, uint16_t* error = nullptr);          // 5Bh, attributes 0
    void close(int h);                                                           // 3Eh
    // 3Fh: up to n (at most DATA_SIZE) bytes into `out`; the count, -1 on
    // an error.
    int read(int h, std::string& out, uint16_t n = DATA_SIZE);
    // 40h: all of `data`, DATA_SIZE bytes a call; false when a call failed
    // or wrote fewer bytes (a full disk).
    bool write(int h, const std::string& data);
    // 40h to standard output (handle 1), 256 bytes a call, until a call
    // fails: the shell's own messages.
    void print(const std::string& text);
    // 42h from the end (AL 02h): the position `offset` bytes from it.
    bool seek_end(int h, int32_t offset);
    int dup(uint16_t h);                   // 45h: the new handle
    bool force_dup(int h, uint16_t to);    // 46h: `to` refers to h's file
    bool is_console(uint16_t h);           // 44h/00h: the console device
    // 57h: the date and time stamp of an open file, read and set.
    bool file_time(int h, uint16_t* date, uint16_t* time);
    void set_file_time(int h, uint16_t date, uint16_t time);
    bool attributes(const std::string& path, uint16_t* attrs);  // 4300h
    bool delete_file(const std::string& path);                 // 41h
    bool rename(const std::string& from, const std::string& to);  // 56h
    // 60h: the canonical name ("C:\DIR\FILE.EXT"), "" when DOS refuses it.
    std::string truename(const std::string& path);
    // 1Ah, 2Fh, 4Eh, 4Fh: the names a pattern matches in its directory
    // (files only, or directories too: `attrs`), in the order find-first
    // gives them, through a DTA of the shell's own; the program's DTA is
    // put back afterwards.
    struct Found {
        std::string name;  // "NAME.EXT"
        uint8_t attr;
        uint32_t size;
        uint16_t date, time;
    };
    std::vector<Found> find_all(const std::string& pattern, uint16_t attrs);

    // --- The keyboard -------------------------------------------------------------
    // 08h, or 07h when `raw` (Ctrl-C comes as 03h instead of being acted
    // on): a character, or 0 and then the scan code of an extended key in
    // `scan`.
    uint8_t read_key(uint8_t* scan = nullptr, bool raw = false);

    // --- Processes and memory ---------------------------------------------------
    // 4B00h: the program file `path` with command tail `tail` (126
    // characters at most) and the environment block at `env`; 0 when it
    // ran, else the error.
    uint16_t exec(const std::string& path, const std::string& tail, uint16_t env);
    uint8_t exit_code();  // 4Dh: of the last program run
    void end_program(uint8_t code);  // 4Ch: ends the running program
    void set_vector(uint8_t vec, pc::Far to);  // 25h
    // 48h: a block of `paras` paragraphs at *seg; 49h frees one.
    bool allocate_memory(uint16_t paras, uint16_t* seg);
    void free_memory(uint16_t seg);

    // --- Version and clock --------------------------------------------------------
    struct Version {
        uint8_t major, minor;
    };
    Version version();  // 3000h
    struct Date {
        uint16_t year;
        uint8_t month, day, weekday;  // weekday 0 for Sunday
    };
    Date date();  // 2Ah
    struct Time {
        uint8_t hour, minute, second, hundredths;
    };
    Time time();  // 2Ch

private:
    // Layout of the transfer buffer (2048 bytes) while the shell works.
    static constexpr uint16_t X_PATH = 0;      // 256 bytes
    static constexpr uint16_t X_PATH2 = 256;   // 256 bytes
    static constexpr uint16_t X_DTA = 512;     // 43 bytes
    static constexpr uint16_t X_PARAMS = 560;  // 14 bytes: 4Bh's parameter block
    static constexpr uint16_t X_FCB = 576;     // 16 bytes: an empty FCB
    static constexpr uint16_t X_TAIL = 592;    // 128 bytes: a command tail
    static constexpr uint16_t X_OUT = 768;     // 256 bytes: output on its way
    static constexpr uint16_t X_DATA = 1024;   // 1024 bytes: file data

    bool call(pc::Regs& r);  // int 21h; true when CF is clear
    uint16_t xseg();
    uint16_t xoff(uint16_t at);
    void put_string(const std::string& s, uint16_t at = X_PATH);
    std::string get_string(uint16_t at, size_t max);
    // A function that names a path at X_PATH in DS:DX.
    pc::Regs path_regs(const std::string& path);

    Machine& m_;
};

}  // namespace sim
