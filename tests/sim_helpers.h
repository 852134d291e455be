// Helpers for the simulated PC's tests: DOS calls made through pc::intcall
// the way program code makes them (names and buffers in the transfer
// buffer), and q7pc run as a command.  The machine itself is a fixture of
// tests/pc_fixture.h.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pc/pc.h"
#include "sim/machine.h"
#include "tests/scratch_dir.h"

namespace simtest {

// Result of a DOS call: >= 0 on success (a handle, a count...), -code on
// failure.
inline pc::Regs regs() {
    pc::Regs r;
    pc::initregs(&r);
    return r;
}

inline int32_t call(pc::Regs& r) {
    pc::intcall(0x21, &r, &r);
    return (r.flags & pc::FLAG_CF) ? -static_cast<int32_t>(r.ax) : r.ax;
}

// Interrupt `vec` with AX to DX as given and the other registers as
// pc::initregs leaves them; the registers as the handler left them.
inline pc::Regs interrupt(uint8_t vec, uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    pc::Regs r = regs();
    r.ax = ax;
    r.bx = bx;
    r.cx = cx;
    r.dx = dx;
    pc::intcall(vec, &r, &r);
    return r;
}
// The video BIOS (int 10h) and the mouse driver (int 33h).
inline pc::Regs video(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    return interrupt(0x10, ax, bx, cx, dx);
}
inline pc::Regs mouse(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
    return interrupt(0x33, ax, bx, cx, dx);
}

// Puts a NUL-ended string into the transfer buffer at `at`; returns its offset.
inline uint16_t put_xfer(const std::string& s, uint16_t at = 0) {
    pc::Far x = pc::xfer();
    pc::copy_to_far(x.seg, static_cast<uint16_t>(x.off + at), s.c_str(), static_cast<uint16_t>(s.size() + 1));
    return static_cast<uint16_t>(x.off + at);
}

// 0 or -code, for calls that return nothing.
inline int32_t status(pc::Regs& r) {
    int32_t e = call(r);
    return e < 0 ? e : 0;
}

inline int32_t path_call(uint16_t ax, const std::string& name, uint16_t cx = 0) {
    pc::Regs r = regs();
    r.ax = ax;
    r.cx = cx;
    r.ds = pc::xfer().seg;
    r.dx = put_xfer(name);
    return call(r);
}

inline int32_t dos_create(const std::string& name, uint16_t attr = 0) { return path_call(0x3C00, name, attr); }
inline int32_t dos_open(const std::string& name, uint8_t mode) { return path_call(static_cast<uint16_t>(0x3D00 | mode), name); }
inline int32_t done(int32_t e) { return e < 0 ? e : 0; }
inline int32_t dos_del(const std::string& name) { return done(path_call(0x4100, name)); }
inline int32_t dos_mkdir(const std::string& name) { return done(path_call(0x3900, name)); }
inline int32_t dos_rmdir(const std::string& name) { return done(path_call(0x3A00, name)); }
inline int32_t dos_chdir(const std::string& name) { return done(path_call(0x3B00, name)); }
inline int32_t dos_set_attr(const std::string& name, uint16_t attr) { return done(path_call(0x4301, name, attr)); }
inline int32_t dos_get_attr(const std::string& name) {
    pc::Regs r = regs();
    r.ax = 0x4300;
    r.ds = pc::xfer().seg;
    r.dx = put_xfer(name);
    int32_t e = call(r);
    return e < 0 ? e : r.cx;
}

inline int32_t dos_close(uint16_t h) {
    pc::Regs r = regs();
    r.ah = 0x3E;
    r.bx = h;
    return status(r);
}

inline int32_t dos_write(uint16_t h, const std::string& data) {
    pc::Far x = pc::xfer();
    if (!data.empty()) pc::copy_to_far(x.seg, static_cast<uint16_t>(x.off + 512), data.data(), static_cast<uint16_t>(data.size()));
    pc::Regs r = regs();
    r.ah = 0x40;
    r.bx = h;
    r.cx = static_cast<uint16_t>(data.size());
    r.ds = x.seg;
    r.dx = static_cast<uint16_t>(x.off + 512);
    return call(r);
}

// Reads up to n (<= 1024) bytes; returns the count or -code, data in `out`.
inline int32_t dos_read(uint16_t h, uint16_t n, std::string* out = nullptr) {
    pc::Far x = pc::xfer();
    pc::Regs r = regs();
    r.ah = 0x3F;
    r.bx = h;
    r.cx = n;
    r.ds = x.seg;
    r.dx = static_cast<uint16_t>(x.off + 1024);
    int32_t got = call(r);
    if (got > 0 && out) {
        out->resize(static_cast<size_t>(got));
        pc::copy_from_far(&(*out)[0], x.seg, static_cast<uint16_t>(x.off + 1024), static_cast<uint16_t>(got));
    }
    return got;
}

// Seek; returns the new position (DX:AX) or -code.
inline int64_t dos_seek(uint16_t h, uint8_t whence, int32_t off) {
    pc::Regs r = regs();
    r.ah = 0x42;
    r.al = whence;
    r.bx = h;
    r.cx = static_cast<uint16_t>(static_cast<uint32_t>(off) >> 16);
    r.dx = static_cast<uint16_t>(off & 0xFFFF);
    pc::intcall(0x21, &r, &r);
    if (r.flags & pc::FLAG_CF) return -static_cast<int64_t>(r.ax);
    return static_cast<int64_t>(r.dx) << 16 | r.ax;
}

inline int32_t dos_rename(const std::string& from, const std::string& to) {
    pc::Regs r = regs();
    r.ah = 0x56;
    r.ds = r.es = pc::xfer().seg;
    r.dx = put_xfer(from, 0);
    r.di = put_xfer(to, 256);
    return status(r);
}

inline uint16_t psp() {
    pc::Regs r = regs();
    r.ah = 0x62;
    pc::intcall(0x21, &r, &r);
    return r.bx;
}

// The vector of interrupt `v` as a program reads it (21h/35h) and sets it
// (21h/25h).
inline pc::Far get_vector(uint8_t v) {
    pc::Regs r = interrupt(0x21, static_cast<uint16_t>(0x3500 | v));
    return pc::Far{r.bx, r.es};
}
inline void set_vector(uint8_t v, pc::Far to) {
    pc::Regs r = regs();
    r.ax = static_cast<uint16_t>(0x2500 | v);
    r.ds = to.seg;
    r.dx = to.off;
    pc::intcall(0x21, &r, &r);
}

// Exit code and termination type (21h/4Dh) of the program just ended.
inline uint16_t last_end() { return interrupt(0x21, 0x4D00).ax; }

// DOS's BREAK setting (21h/33h/01h and 00h).
inline void set_break(bool on) { interrupt(0x21, 0x3301, 0, 0, on ? 1 : 0); }
inline bool break_on() { return interrupt(0x21, 0x3300).dl != 0; }

// Allocate: segment or -code; `largest` gets BX on failure.
inline int32_t alloc(uint16_t paras, uint16_t* largest = nullptr) {
    pc::Regs r = regs();
    r.ah = 0x48;
    r.bx = paras;
    int32_t e = call(r);
    if (largest) *largest = r.bx;
    return e;
}
inline int32_t free_block(uint16_t seg) {
    pc::Regs r = regs();
    r.ah = 0x49;
    r.es = seg;
    return status(r);
}
inline int32_t resize(uint16_t seg, uint16_t paras, uint16_t* maxp = nullptr) {
    pc::Regs r = regs();
    r.ah = 0x4A;
    r.es = seg;
    r.bx = paras;
    int32_t e = status(r);
    if (maxp) *maxp = r.bx;
    return e;
}

[[noreturn]] inline void exit_with(uint8_t code) {
    pc::Regs r = regs();
    r.ax = static_cast<uint16_t>(0x4C00 | code);
    pc::intcall(0x21, &r, &r);
    std::abort();  // 4Ch does not come back
}

inline void print(const std::string& s) {
    if (s.empty()) return;
    dos_write(1, s);
}

// The command tail of the running program.
inline std::string tail() {
    uint16_t p = psp();
    uint8_t n = pc::peek8(p, 0x80);
    std::string t;
    for (uint8_t i = 0; i < n; ++i) t += static_cast<char>(pc::peek8(p, static_cast<uint16_t>(0x81 + i)));
    return t;
}

// A program file at `host_path`, as DOS needs one to start the program:
// with host code (q7pc --code host, a Machine's default) the simulated PC
// runs the registered program that the file's base name picks, so its
// bytes are a stand-in; x86 code would run these bytes.
inline void put_program_file(const std::string& host_path) {
    std::filesystem::create_directories(std::filesystem::path(host_path).parent_path());
    std::ofstream f(host_path, std::ios::binary | std::ios::trunc);
    f << "stand-in for the program";
}

// q7pc run as a command with `args`, `script` on its standard input;
// standard output and error together.
struct Q7pcRun {
    std::string out;
    int status;
};

// A host shell command's output and exit code (-1 when it did not exit).
inline Q7pcRun run_host_command(const std::string& cmd) {
    FILE* p = popen(cmd.c_str(), "r");
    Q7pcRun r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// q7pc (or `program`, another build of it in the same directory, such as
// q7pc-test) with `script` as its standard input, and no display: graphics
// screens go to files, never to a window that would wait for a user.
inline Q7pcRun run_q7pc(const std::string& args, const std::string& script, const std::string& program = "q7pc") {
    ScratchDir in("q7pc-in");
    return run_host_command("env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(Q7_OUT_DIR) + "/" + program + " " + args +
                            " < " + in.write("script", script) + " 2>&1");
}

// Owner/size/position of every block, for comparing chains.
inline std::vector<std::string> chain_summary(sim::Machine& m) {
    std::vector<std::string> out;
    for (const sim::McbInfo& b : m.dos().mcb_chain())
        out.push_back(std::to_string(b.mcb) + "/" + b.type + "/" + std::to_string(b.owner) + "/" + std::to_string(b.size));
    return out;
}

}  // namespace simtest
