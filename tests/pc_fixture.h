// The simulated PC for tests, one fixture family:
//
//   PcTest      a machine as at power-on, drive C: on the test's scratch
//               directory (current), the suite's programs and COMMAND.COM
//               registered under their DOS names;
//   BarePcTest  the same machine as sim/ alone makes it: no program
//               registered (the simulated PC's own tests register what
//               they run);
//   Q7Test and BareQ7Test (tests/q7_fixture.h): the same with the Q7
//               adapter, and for Q7Test a mouse driver.
//
// The helpers: files of C: by their path relative to the scratch
// directory (put, get, exists, ...), a program run by name (run, output),
// program code run in a fresh process (native), DOS's faults.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <utime.h>

#include "pc/pc.h"
#include "rt/start.h"
#include "sim/machine.h"
#include "tests/scratch_dir.h"
#include "tools/q7pc/programs.h"

class PcTest : public ::testing::Test {
protected:
    // What a machine has besides drive C:.  SUITE: the suite's programs
    // (and on a Q7Test a mouse driver); BARE: nothing more.
    enum class Setup { SUITE, BARE };
    explicit PcTest(Setup setup = Setup::SUITE) : setup_(setup) {}
    bool bare() const { return setup_ == Setup::BARE; }

    void SetUp() override { new_machine(); }
    // A machine as at power-on, drive C: on the test's directory.
    void new_machine() {
        m_.reset();
        m_ = std::make_unique<sim::Machine>();
        m_->mount('C', scratch_.path());
        m_->set_current_drive('C');
        if (!bare()) register_programs(*m_);
    }
    void TearDown() override { m_.reset(); }

    sim::Machine& machine() { return *m_; }
    const std::string& dir() const { return scratch_.path(); }
    std::string host(const std::string& rel) const { return scratch_.at(rel); }

    // Writes a file of C: (its directories made as needed).
    void put(const std::string& rel, const std::string& data) { scratch_.write(rel, data); }
    static std::string read_host(const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    }
    std::string get(const std::string& rel) const { return read_host(host(rel)); }
    bool exists(const std::string& rel) const { return std::filesystem::exists(host(rel)); }
    void mkdir_host(const std::string& rel) { std::filesystem::create_directories(host(rel)); }
    void set_mtime(const std::string& rel, time_t t) {
        struct utimbuf u = {t, t};
        ASSERT_EQ(utime(host(rel).c_str(), &u), 0);
    }
    time_t mtime(const std::string& rel) const {
        struct stat st;
        if (stat(host(rel).c_str(), &st) != 0) return -1;
        return st.st_mtime;
    }

    // A whole program by name; returns its exit code.  output() then holds
    // what it printed.
    int run(const std::string& program, const std::string& tail) {
        m_->clear_output();
        return m_->exec(program, tail.empty() ? "" : " " + tail);
    }
    std::string output() const { return m_->output(); }

    // Program code run directly inside a fresh process started as C:\TEST.EXE
    // with the command tail `tail`; its exit code.  output() then holds what
    // it printed.  On a PcTest the fixture then counts the file handles the
    // body left open; on a bare machine the process makes no DOS call but
    // the body's.
    int native(std::function<void()> body, const std::string& tail = "") {
        m_->clear_output();
        open_after_ = 0;
        return m_->run_native("C:\\TEST.EXE", tail, [&] {
            body();
            if (!bare()) open_after_ = count_open_handles();
        });
    }
    int open_handles_after_last_run() const {
        if (bare()) {
            ADD_FAILURE() << "a bare machine's native() counts no handles";
            return -1;
        }
        return open_after_;
    }

    // A program whose main is `fn`, registered under `name`.
    void register_test_program(const std::string& name, int (*fn)(int, char**)) {
        test_main_ = fn;
        m_->register_program(name, [] { rt::start(test_main_); });
    }

    // Inside a process: sets a file's attributes through DOS 43h/01h.
    static void set_attributes(const char* name, uint16_t attr) {
        pc::Regs r;
        pc::initregs(&r);
        pc::Far x = pc::xfer();
        pc::copy_to_far(x.seg, x.off, name, static_cast<uint16_t>(std::strlen(name) + 1));
        r.ax = 0x4301;
        r.cx = attr;
        r.ds = x.seg;
        r.dx = x.off;
        pc::intcall(0x21, &r, &r);
        ASSERT_FALSE(r.flags & pc::FLAG_CF);
    }

    // Inside a process: the largest block DOS could allocate.
    static uint16_t largest_free_block() {
        pc::Regs r;
        pc::initregs(&r);
        r.ah = 0x48;
        r.bx = 0xFFFF;
        pc::intcall(0x21, &r, &r);
        return r.bx;
    }
    bool all_memory_freed_after_last_run() { return m_->dos().mcb_chain_intact() && m_->depth() == 0; }

    void set_free_paragraphs(int32_t n) { m_->dos().set_free_paragraphs(n); }
    void disk_full_after(int64_t bytes) { m_->dos().set_drive_free_bytes('C', bytes); }
    void write_error_on(const std::string& name) { m_->dos().fail_writes_to("C:\\" + name); }
    void read_error_on(const std::string& name, uint32_t after) { m_->dos().fail_reads_of("C:\\" + name, after); }
    void clear_faults() {
        m_->dos().clear_faults();
        m_->dos().set_drive_free_bytes('C', -1);
        m_->dos().set_free_paragraphs(-1);
    }

private:
    // Handles 5..19 that answer a seek are open.
    static int count_open_handles() {
        int n = 0;
        for (uint16_t h = 5; h < 20; h++) {
            pc::Regs r;
            pc::initregs(&r);
            r.ax = 0x4201;
            r.bx = h;
            pc::intcall(0x21, &r, &r);
            if (!(r.flags & pc::FLAG_CF)) n++;
        }
        return n;
    }

    Setup setup_;
    ScratchDir scratch_;
    std::unique_ptr<sim::Machine> m_;
    int open_after_ = 0;
    static inline int (*test_main_)(int, char**) = nullptr;
};

class BarePcTest : public PcTest {
protected:
    BarePcTest() : PcTest(Setup::BARE) {}
};
