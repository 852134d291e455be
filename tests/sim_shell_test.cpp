// The command interpreter's builtins and program search, and q7pc fed from
// a pipe.
#include <fcntl.h>
#include <sys/wait.h>

#include <cstdio>

#include "sim/shell.h"
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;

// The shell over the fixture's machine; run() gives one line's output.
class SimShellTest : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        shell_ = std::make_unique<sim::Shell>(m());
    }
    std::string run(const std::string& line) {
        m().clear_output();
        last_ = shell_->run_line(line);
        return m().output();
    }
    std::unique_ptr<sim::Shell> shell_;
    bool last_ = true;
};

class SimShellBuiltins : public SimShellTest {};

TEST_F(SimShellBuiltins, ChangeDirectoryAndDrive) {
    std::filesystem::create_directories(host("Sub/Deeper"));
    char tmpl[] = "/tmp/q7sim-d-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    m().mount('D', tmpl);
    struct {
        const char* line;
        const char* out;
    } cases[] = {
        {"cd", "C:\\\r\n"},
        {"cd sub", ""},
        {"CD", "C:\\SUB\r\n"},
        {"chdir deeper", ""},
        {"cd", "C:\\SUB\\DEEPER\r\n"},
        {"cd..", ""},
        {"cd", "C:\\SUB\r\n"},
        {"cd nowhere", "Invalid directory\r\n"},
        {"cd\\", ""},
        {"cd", "C:\\\r\n"},
        {"cd c:\\sub\\", ""},
        {"d:", ""},
        {"cd", "D:\\\r\n"},
        {"cd c:", "C:\\SUB\r\n"},
        {"q:", "Invalid drive specification\r\n"},
        {"c:", ""},
        {"cd", "C:\\SUB\r\n"},
    };
    for (auto& c : cases) EXPECT_EQ(run(c.line), c.out) << c.line;
    EXPECT_EQ(shell_->prompt(), "C:\\SUB>");
    std::filesystem::remove_all(tmpl);
}

TEST_F(SimShellBuiltins, EchoTypeAndExit) {
    put_file("NOTE.TXT", "line one\r\nline two\r\n\x1A" "after the end");
    struct {
        const char* line;
        const char* out;
    } cases[] = {
        {"echo", "ECHO is on\r\n"},
        {"echo Hello,  World", "Hello,  World\r\n"},
        {"echo.", "\r\n"},
        {"@echo quiet", "quiet\r\n"},
        {"echo off", ""},
        {"echo", "ECHO is off\r\n"},
        {"type note.txt", "line one\r\nline two\r\n"},
        {"type missing.txt", "File not found - MISSING.TXT\r\n"},
        {"type", "Required parameter missing\r\n"},
        {"rem nothing at all", ""},
        {"   ", ""},
        {"frobnicate now", "Bad command or file name\r\n"},
    };
    for (auto& c : cases) EXPECT_EQ(run(c.line), c.out) << c.line;
    EXPECT_TRUE(last_);
    run("exit");
    EXPECT_FALSE(last_);
    EXPECT_TRUE(shell_->exited());
}

TEST_F(SimShellBuiltins, DirListing) {
    put_file("README.TXT", "12345");
    put_file("Prog.Exe", std::string(1234, 'p'));
    std::filesystem::create_directories(host("TOOLS"));
    put_file("TOOLS/A.BAT", "x");
    struct tm tm = {};
    tm.tm_year = 96;
    tm.tm_mon = 2;
    tm.tm_mday = 15;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    struct timespec ts[2] = {{timegm(&tm), 0}, {timegm(&tm), 0}};
    for (const char* f : {"README.TXT", "Prog.Exe", "TOOLS"}) utimensat(AT_FDCWD, host(f).c_str(), ts, 0);

    std::string out = run("dir");
    EXPECT_EQ(out,
              "\r\n Volume in drive C has no label\r\n"
              " Directory of C:\\\r\n\r\n"
              "PROG     EXE       1234 03-15-96   2:07p\r\n"
              "README   TXT          5 03-15-96   2:07p\r\n"
              "TOOLS        <DIR>      03-15-96   2:07p\r\n"
              "        3 file(s)           1239 bytes\r\n"
              "                        104857600 bytes free\r\n");
    out = run("dir *.txt");
    EXPECT_NE(out.find("README   TXT"), std::string::npos) << out;
    EXPECT_EQ(out.find("PROG"), std::string::npos) << out;
    EXPECT_NE(out.find("1 file(s)"), std::string::npos) << out;
    out = run("dir tools /w");
    EXPECT_NE(out.find(" Directory of C:\\TOOLS\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("A        BAT          1"), std::string::npos) << out;
    EXPECT_NE(out.find(".            <DIR>"), std::string::npos) << out;
    out = run("dir *.zip");
    EXPECT_EQ(out.substr(out.size() - 16), "File not found\r\n") << out;
    EXPECT_EQ(run("dir readme"), run("dir readme.*"));
}

class SimShellPrograms : public SimShellTest {
protected:
    void SetUp() override {
        SimShellTest::SetUp();
        m().register_program("SHOW", [] {
            print("[" + tail() + "]\r\n");
            exit_with(4);
        });
    }
};

TEST_F(SimShellPrograms, SearchAndErrorlevel) {
    put_file("BIN/SHOW.EXE", "");
    put_file("BIN/OTHER.EXE", "");
    put_file("HERE/SHOW.COM", "");
    struct {
        const char* line;
        const char* path;  // argv[0] of the run, "" when nothing ran
        const char* out;
    } cases[] = {
        // Not on the disk but registered: as if in the current directory.
        {"show a  b", "C:\\SHOW.EXE", "[ a  b]\r\n"},
        {"SHOW/x", "C:\\SHOW.EXE", "[/x]\r\n"},
        {"bin\\show", "C:\\BIN\\SHOW.EXE", "[]\r\n"},
        {"c:\\here\\show", "C:\\HERE\\SHOW.COM", "[]\r\n"},
        {"bin\\show.exe 1", "C:\\BIN\\SHOW.EXE", "[ 1]\r\n"},
        {"bin\\other", "", "Cannot run C:\\BIN\\OTHER.EXE: not a program of this simulated PC\r\n"},
        {"nothing", "", "Bad command or file name\r\n"},
        {"show.txt", "", "Bad command or file name\r\n"},
    };
    for (auto& c : cases) {
        m().clear_execs();
        EXPECT_EQ(run(c.line), c.out) << c.line;
        if (*c.path) {
            ASSERT_EQ(m().execs().size(), 1u) << c.line;
            EXPECT_EQ(m().execs()[0].path, c.path) << c.line;
        } else {
            EXPECT_TRUE(m().execs().empty()) << c.line;
        }
    }
    EXPECT_EQ(shell_->errorlevel(), 4);

    // PATH is searched after the current directory.
    m().set_env("PATH", "C:\\NOPE;C:\\BIN");
    m().clear_execs();
    run("show");
    ASSERT_EQ(m().execs().size(), 1u);
    EXPECT_EQ(m().execs()[0].path, "C:\\BIN\\SHOW.EXE");
    run("cd here");
    m().clear_execs();
    run("show");
    EXPECT_EQ(m().execs()[0].path, "C:\\HERE\\SHOW.COM");
}

// --- q7pc ------------------------------------------------------------------------

class SimQ7pc : public SimTest {};

TEST_F(SimQ7pc, RunsCommandsFromAPipe) {
    put_file("HELLO.TXT", "caf\x82\r\nbye\r\n");
    Q7pcRun r = run_q7pc("--drive C=" + dir_, "echo hi\r\ncd\ntype hello.txt\nmd x\nunpakr\n");
    // No prompt when the input is no terminal; CR LF becomes LF and code
    // page 437 becomes UTF-8.
    EXPECT_EQ(r.out,
              "hi\nC:\\\ncaf\xC3\xA9\nbye\nBad command or file name\n"
              "[Usage]: UNPAKR [source file] [destination file]\n");
    // The last program run was UNPAKR without arguments: exit code 1.
    EXPECT_EQ(r.status, 1) << r.out;

    r = run_q7pc("--drive A=" + dir_ + " --drive=D=" + dir_, "cd\nd:\ncd\nexit\necho never\n");
    EXPECT_EQ(r.out, "A:\\\nD:\\\n");
    EXPECT_EQ(r.status, 0);
}

TEST_F(SimQ7pc, CommandLineErrorsAndHelp) {
    Q7pcRun r = run_q7pc("--help", "");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("usage: q7pc --drive", 0), 0u) << r.out;
    struct {
        const char* args;
        const char* says;
    } cases[] = {
        {"", "usage:"},
        {"--drive", "unknown argument"},
        {"--drive C", "LETTER=DIR"},
        {"--drive 1=/tmp", "LETTER=DIR"},
        {"--drive C=/nonexistent/dir", "not a directory"},
        {"--bogus", "unknown argument"},
    };
    for (auto& c : cases) {
        r = run_q7pc(c.args, "");
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
    }
}

}  // namespace
