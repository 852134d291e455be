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
        {"q:", "Invalid drive\r\n"},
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

// CLS blanks the screen through the video BIOS and puts the cursor home.
TEST_F(SimShellBuiltins, ClearScreen) {
    run("echo one");
    run("echo two");
    EXPECT_EQ(m().screen_line(1), "two");
    pc::Regs r = regs();
    r.ax = 0x0941;
    r.bx = 0x001F;
    r.cx = 80;
    pc::intcall(0x10, &r, &r);
    EXPECT_EQ(run("cls"), "");
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(m().screen_line(row), "") << row;
        EXPECT_EQ(m().cell(row, 40).attr, 0x07) << row;
    }
    EXPECT_EQ(m().cursor().row, 0);
    EXPECT_EQ(m().cursor().col, 0);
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
    m().dos().set_env("PATH", "C:\\NOPE;C:\\BIN");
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

// The simulated PC's own commands.  The screen shows the command lines
// and what DOS printed, not these commands.
TEST_F(SimQ7pc, MachineCommands) {
    Q7pcRun r = run_q7pc("--drive C=" + dir_, "echo hello\nSCREEN\n");
    EXPECT_EQ(r.status, 0);
    std::string rule = "+" + std::string(80, '-') + "+\n";
    std::string blank = "|" + std::string(80, ' ') + "|\n";
    std::string expect = "hello\n" + rule + "|C:\\>echo hello" + std::string(66, ' ') + "|\n" + "|hello" +
                         std::string(75, ' ') + "|\n";
    for (int i = 0; i < 23; ++i) expect += blank;
    expect += rule + "Cursor at row 3, column 0\n";
    EXPECT_EQ(r.out, expect);

    struct {
        const char* line;
        const char* says;
    } cases[] = {
        {"KEY", "Keyboard buffer: empty\n"},
        {"key a Shift+B Enter", "Keyboard buffer: 1E61h 'a' 3042h 'B' 1C0Dh\n"},
        {"KEY \"hi\" ALT+P", "Keyboard buffer: 2368h 'h' 1769h 'i' 1900h\n"},
        {"KEY Hyper+X", "KEY: no key is called 'Hyper+X' (see q7pc --help)\n"},
        {"KEY \"open", "KEY: the text after \" has no closing \"\n"},
        {"KEY \"\xC3\xA9\"", "KEY: no key types '\xC3'\n"},
        {"WAIT", "WAIT wants a number of minutes (WAIT 5), seconds (WAIT 30S) or ticks (WAIT 100T)\n"},
        {"WAIT -1", "WAIT wants a number of minutes (WAIT 5), seconds (WAIT 30S) or ticks (WAIT 100T)\n"},
        {"WAIT 1441", "WAIT: at most a day (1573040 ticks) at a time\n"},
        {"WAIT 0", "Waited 0:00 (0 ticks); the clock shows 10:00:00.\nMonitor: On\n"},
        {"WAIT 2", "Waited 2:00 (2184 ticks); the clock shows 10:01:59.\nMonitor: On\n"},
        {"wait 30s", "Waited 0:30 (546 ticks); the clock shows 10:00:29.\nMonitor: On\n"},
        {"WAIT 100T", "Waited 0:05 (100 ticks); the clock shows 10:00:05.\nMonitor: On\n"},
        {"DPMS", "Display power calls (VBE 4F10h): 0\nMonitor: On\n"},
    };
    for (auto& c : cases) {
        r = run_q7pc("--drive C=" + dir_, std::string(c.line) + "\n");
        EXPECT_EQ(r.out, c.says) << c.line;
    }
    r = run_q7pc("--drive C=" + dir_ + " --adapter none", "DPMS\nWAIT 1\n");
    EXPECT_EQ(r.out,
              "No display adapter with VBE power management in this PC\n"
              "Waited 1:00 (1092 ticks); the clock shows 10:00:59.\n");
}

// SLEEPON resident at the prompt: its panel opens on Alt+P and shows on the
// screen, its keys change a delay, time passing steps the display through
// the power states, and a key wakes it.
TEST_F(SimQ7pc, ResidentPowerSaver) {
    // Without a mouse: a detected mouse's first poll (cursor in the middle of
    // the screen, SLEEPON's last position 0,0) counts as activity and would
    // shift every time below by a tick.
    Q7pcRun r = run_q7pc("--drive C=" + dir_ + " --mouse off",
                         "SLEEPON /D1 1 1\n"
                         "KEY ALT+P\n"
                         "SCREEN\n"
                         "KEY DOWN + ESC\n"
                         "SCREEN\n"
                         "WAIT 1\n"
                         "WAIT 1\n"
                         "WAIT 1\n"
                         "KEY x\n"
                         "DPMS\n"
                         "echo still here\n");
    EXPECT_EQ(r.status, 0) << r.out;
    size_t open = r.out.find("Power Saver Options");
    ASSERT_NE(open, std::string::npos) << r.out;
    size_t shot2 = r.out.find("+\nCursor at row 25, column 0 (below the screen)\n");
    ASSERT_NE(shot2, std::string::npos) << "the panel parks the cursor\n" << r.out;
    size_t closed = r.out.find("Cursor at row", shot2 + 10);
    ASSERT_NE(closed, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("Power Saver Options", shot2), std::string::npos) << "Esc restores the screen\n" << r.out;
    // Stand-by after 1 minute, Suspend 2 minutes later (the panel made the
    // second delay 2), a key brings the display back on and stays in the
    // buffer.
    size_t w = r.out.find("Waited 1:00", closed);
    ASSERT_NE(w, std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(w),
              "Waited 1:00 (1092 ticks); the clock shows 10:00:59.\n"
              "  after   1:00 (tick 1092)  01h power Stand-by\n"
              "Monitor: Stand-by\n"
              "Waited 1:00 (1092 ticks); the clock shows 10:01:59.\n"
              "Monitor: Stand-by\n"
              "Waited 1:00 (1092 ticks); the clock shows 10:02:59.\n"
              "  after   1:00 (tick 3276)  00h power On\n"
              "  after   1:00 (tick 3276)  02h power Suspend\n"
              "Monitor: Suspend\n"
              "Keyboard buffer: 2D78h 'x'\n"
              "Display power calls (VBE 4F10h): 4\n"
              "  at   1:00 (tick 1092)  01h power Stand-by\n"
              "  at   3:00 (tick 3276)  00h power On\n"
              "  at   3:00 (tick 3276)  02h power Suspend\n"
              "  at   3:00 (tick 3276)  00h power On\n"
              "Monitor: On\n"
              "still here\n");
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
        {"--drive C=/tmp --adapter nohw=", "nohw= wants"},
        {"--drive C=/tmp --adapter nohw=101+xyz", "nohw= wants"},
        {"--drive C=/tmp --adapter power=8", "power= wants"},
        {"--bogus", "unknown argument"},
    };
    for (auto& c : cases) {
        r = run_q7pc(c.args, "");
        EXPECT_EQ(r.status, 2) << c.args;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << c.args << ": " << r.out;
    }
}

class SimShellBatch : public SimShellTest {
protected:
    void write(const std::string& rel, const std::string& text) {
        FILE* f = std::fopen(host(rel).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
};

TEST_F(SimShellBatch, SetShowsChangesAndRemovesVariables) {
    run("SET greeting=hello world");
    EXPECT_EQ(m().dos().env("GREETING"), "hello world");
    std::string all = run("SET");
    EXPECT_NE(all.find("GREETING=hello world\r\n"), std::string::npos) << all;
    EXPECT_NE(all.find("COMSPEC="), std::string::npos) << all;
    EXPECT_EQ(run("SET GREETING"), "GREETING=hello world\r\n");
    run("SET GREETING=");
    EXPECT_EQ(m().dos().env("GREETING"), "");
    EXPECT_EQ(run("SET GREETING"), "Environment variable GREETING not defined\r\n");
    EXPECT_EQ(run("SET SET"), "Environment variable SET not defined\r\n");
}

TEST_F(SimShellBatch, BatchFilesTakeArgumentsLabelsAndConditions) {
    write("T.BAT",
          "@ECHO OFF\r\n"
          "ECHO one=%1 two=%2 pct=%% name=%0\r\n"
          "IF ERRORLEVEL 1 ECHO not yet\r\n"
          "IF NOT ERRORLEVEL 1 ECHO level zero\r\n"
          "IF %1==a ECHO first is a\r\n"
          "IF EXIST T.BAT ECHO found myself\r\n"
          "GOTO skip\r\n"
          "ECHO skipped\r\n"
          ":SKIP\r\n"
          "REM a remark\r\n"
          "SET FROMBATCH=%2\r\n"
          "\x1A" "ECHO after the end\r\n");
    std::string out = run("T a b");
    EXPECT_EQ(out, "one=a two=b pct=% name=T.BAT\r\nlevel zero\r\nfirst is a\r\nfound myself\r\n");
    EXPECT_EQ(m().dos().env("FROMBATCH"), "b");
    // ECHO OFF lasts for the batch file only; with echo on lines are shown.
    write("E.BAT", "ECHO hi\r\nGOTO nowhere\r\nECHO not reached\r\n");
    out = run("E");
    EXPECT_NE(out.find(">ECHO hi\r\nhi\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("Label not found"), std::string::npos) << out;
    EXPECT_EQ(out.find("not reached\r\n" "not"), std::string::npos) << out;
    EXPECT_EQ(out.find("\r\nnot reached"), std::string::npos) << out;
    // A GOTO loop that never ends is cut off, and the shell goes on.
    write("L.BAT", "@ECHO OFF\r\n:top\r\nGOTO top\r\n");
    run("L");
    EXPECT_TRUE(last_);
}

TEST(SimCommandCom, InstallsDosShellRunsCommandsUntilExit) {
    char tmpl[] = "/tmp/q7cmd-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    // INSTALL looks for COMMAND.COM on the disk before it starts it.
    FILE* f = std::fopen((dir + "/COMMAND.COM").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    Q7pcRun r = run_q7pc("--drive C=" + dir + " --dump-screen",
                         "SET KEEP=outer\nINSTALL\n{CTRL-D}\nSET INNER=1{ENTER}SET{ENTER}DIR{ENTER}EXIT{ENTER}\n{ESC}\n"
                         "SET\n");
    // The child shell: its own SET, DIR of the disk, then EXIT back to the
    // menu, whose Esc ends INSTALL; the outer environment is as it was.
    EXPECT_NE(r.out.find("C:\\>SET INNER=1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\nINNER=1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("COMMAND  COM"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("C:\\>EXIT"), std::string::npos) << r.out;
    size_t outer = r.out.rfind("KEEP=outer");
    ASSERT_NE(outer, std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("INNER=1", outer), std::string::npos) << r.out;
    // The environment after EXIT is the one before, variable for variable.
    Q7pcRun plain = run_q7pc("--drive C=" + dir,
                             "SET KEEP=outer\nSET\nINSTALL\n{CTRL-D}\nSET INNER=1{ENTER}SET PATH=C:\\X{ENTER}EXIT{ENTER}"
                             "\n{ESC}\nSET\n");
    size_t first = plain.out.find("COMSPEC="), last = plain.out.rfind("COMSPEC=");
    ASSERT_NE(first, last) << plain.out;
    std::string before = plain.out.substr(first, plain.out.find("KEEP=outer", first) - first);
    std::string after = plain.out.substr(last, plain.out.find("KEEP=outer", last) - last);
    EXPECT_EQ(before, after) << plain.out;
    EXPECT_EQ(r.out.find("fault"), std::string::npos) << r.out;
    std::filesystem::remove_all(dir);
}

}  // namespace
