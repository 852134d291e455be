// The command interpreter: its internal commands, redirection, the program
// search, batch files, COMMAND.COM as a program with its environment, the
// machine commands, and q7pc fed from a pipe.
#include <sys/wait.h>

#include <cstdio>

#include "sim/dos/environment.h"
#include "sim/hardware/keyboard.h"
#include "sim/shell/shell.h"
#include "tests/pc_fixture.h"
#include "tests/scratch_dir.h"
#include "tests/shell_fixture.h"
#include "tests/sim_helpers.h"
#include "tools/q7pc/programs.h"

namespace {

using namespace simtest;

// The shell over the fixture's machine.
class SimShellTest : public BareShellTest {
protected:
    // A file's date and time, taken as UTC.
    void set_mtime(const std::string& rel, int year, int mon, int day, int hour, int min) {
        struct tm tm = {};
        tm.tm_year = year - 1900;
        tm.tm_mon = mon - 1;
        tm.tm_mday = day;
        tm.tm_hour = hour;
        tm.tm_min = min;
        BarePcTest::set_mtime(rel, timegm(&tm));
    }
};

class SimShellBuiltins : public SimShellTest {};

TEST_F(SimShellBuiltins, ChangeDirectoryAndDrive) {
    std::filesystem::create_directories(host("Sub/Deeper"));
    ScratchDir d("q7sim-d");
    machine().mount('D', d.path());
    expect_all({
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
        {"cd q:", "Invalid drive\r\n"},
        {"cd q:\\x", "Invalid drive\r\n"},
        {"q:", "Invalid drive\r\n"},
        {"cd", "D:\\\r\n"},
        {"c:", ""},
        {"cd", "C:\\SUB\r\n"},
    });
    EXPECT_EQ(shell_->prompt(), "C:\\SUB>");
}

TEST_F(SimShellBuiltins, EchoTypeAndExit) {
    put("NOTE.TXT", "line one\r\nline two\r\n\x1A" "after the end");
    std::filesystem::create_directories(host("ADIR"));
    expect_all({
        {"echo", "ECHO is on\r\n"},
        {"echo Hello,  World", "Hello,  World\r\n"},
        {"echo.", "\r\n"},
        {"echo trailing  ", "trailing  \r\n"},
        {"@echo quiet", "quiet\r\n"},
        {"echo off", ""},
        {"echo", "ECHO is off\r\n"},
        {"echo on", ""},
        {"type note.txt", "line one\r\nline two\r\n"},
        {"type missing.txt", "File not found - MISSING.TXT\r\n"},
        {"type *.txt", "File not found - *.TXT\r\n"},
        {"type adir", "Access denied - ADIR\r\n"},
        {"type", "Required parameter missing\r\n"},
        {"rem nothing at all", ""},
        {"   ", ""},
        {"frobnicate now", "Bad command or file name\r\n"},
        {"ver", "\r\nDOS Version 5.00\r\n\r\n"},
        {"vol", "\r\n Volume in drive C has no label\r\n"},
        {"vol c:", "\r\n Volume in drive C has no label\r\n"},
        {"vol q:", "Invalid drive\r\n"},
        {"vol nonsense", "Invalid drive\r\n"},
    });
    EXPECT_TRUE(last_);
    run("exit");
    EXPECT_FALSE(last_);
    EXPECT_TRUE(shell_->exited());
}

TEST_F(SimShellBuiltins, DirListing) {
    put("README.TXT", "12345");
    put("Prog.Exe", std::string(1234, 'p'));
    std::filesystem::create_directories(host("TOOLS"));
    put("TOOLS/A.BAT", "x");
    for (const char* f : {"README.TXT", "Prog.Exe", "TOOLS"}) set_mtime(f, 1996, 3, 15, 14, 7);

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
    // Five names a line, directories in brackets.
    out = run("dir tools /w");
    EXPECT_NE(out.find(" Directory of C:\\TOOLS\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("\r\n[.]             [..]            A.BAT\r\n        3 file(s)              1 bytes\r\n"),
              std::string::npos)
        << out;
    EXPECT_EQ(run("dir/w"), run("DIR /W"));
    out = run("dir *.zip");
    EXPECT_EQ(out.substr(out.size() - 16), "File not found\r\n") << out;
    EXPECT_EQ(run("dir readme"), run("dir readme.*"));
    EXPECT_EQ(run("dir /x"), "Invalid switch - /x\r\n");
    EXPECT_EQ(run("dir a b"), "Too many parameters - b\r\n");
}

// DIR /P waits for a key after each screenful (23 lines on 25 rows).
TEST_F(SimShellBuiltins, DirPausesAfterEachScreenful) {
    for (int i = 0; i < 30; i++) put("MANY/F" + std::to_string(i) + ".TXT", "x");
    machine().feed_input("x");
    std::string out = run("dir many /p");
    size_t pause = out.find("Press any key to continue . . .\r\n\r\n(continuing C:\\MANY)\r\n");
    ASSERT_NE(pause, std::string::npos) << out;
    EXPECT_EQ(out.find("Press any key", pause + 1), std::string::npos) << out;
    // 23 lines before the pause (after the first blank one).
    size_t lines = 0;
    for (size_t i = 2; i < pause; i++) lines += out[i] == '\n';
    EXPECT_EQ(lines, 23u) << out;
    EXPECT_NE(out.find("32 file(s)"), std::string::npos) << out;
    EXPECT_FALSE(machine().dos().console_input_ready());
    EXPECT_EQ(run("dir many").find("Press any key"), std::string::npos);
}

// CLS blanks the screen through the video BIOS and puts the cursor home.
TEST_F(SimShellBuiltins, ClearScreen) {
    run("echo one");
    run("echo two");
    EXPECT_EQ(machine().screen_line(1), "two");
    pc::Regs r = regs();
    r.ax = 0x0941;
    r.bx = 0x001F;
    r.cx = 80;
    pc::intcall(0x10, &r, &r);
    EXPECT_EQ(run("cls"), "");
    for (int row = 0; row < 25; ++row) {
        EXPECT_EQ(machine().screen_line(row), "") << row;
        EXPECT_EQ(machine().cell(row, 40).attr, 0x07) << row;
    }
    EXPECT_EQ(machine().cursor().row, 0);
    EXPECT_EQ(machine().cursor().col, 0);
}

TEST_F(SimShellBuiltins, MakeAndRemoveDirectories) {
    expect_all({
        {"md new", ""},
        {"dir new /w", "\r\n Volume in drive C has no label\r\n Directory of C:\\NEW\r\n\r\n"
                       "[.]             [..]\r\n        2 file(s)              0 bytes\r\n"
                       "                        104857600 bytes free\r\n"},
        {"md new", "Unable to create directory\r\n"},
        {"mkdir new\\inner", ""},
        {"md", "Required parameter missing\r\n"},
        {"md nowhere\\x", "Unable to create directory\r\n"},
        {"rd new", "Invalid path, not directory,\r\nor directory not empty\r\n"},
        {"rd new\\inner", ""},
        {"rmdir new", ""},
        {"rd new", "Invalid path, not directory,\r\nor directory not empty\r\n"},
        {"rd", "Required parameter missing\r\n"},
        {"md\\here", ""},
        {"cd here", ""},
        {"rd \\here", "Attempt to remove current directory - \\here\r\n"},
        {"cd \\", ""},
        {"rd here", ""},
    });
    EXPECT_FALSE(exists("NEW"));
    EXPECT_FALSE(exists("HERE"));
}

TEST_F(SimShellBuiltins, DeleteAndRename) {
    put("A.TXT", "a");
    put("B.TXT", "b");
    put("C.BAK", "c");
    put("KEEP.TXT", "k");
    chmod(host("KEEP.TXT").c_str(), 0444);
    put("SUB/ONE", "1");
    put("SUB/TWO", "2");
    expect_all({
        {"ren a.txt z.txt", ""},
        {"ren z.txt b.txt", "Duplicate file name or file not found\r\n"},
        {"ren nope.txt x.txt", "Duplicate file name or file not found\r\n"},
        {"ren z.txt sub\\z.txt", "Invalid parameter\r\n"},
        {"ren z.txt", "Required parameter missing\r\n"},
        {"rename *.bak *.old", ""},
        {"del c.old", ""},
        {"del nope.txt", "File not found\r\n"},
        {"del keep.txt", "Access denied\r\n"},
        {"del", "Required parameter missing\r\n"},
    });
    EXPECT_TRUE(exists("Z.TXT"));
    EXPECT_FALSE(exists("A.TXT"));
    EXPECT_FALSE(exists("C.BAK"));
    EXPECT_TRUE(exists("KEEP.TXT"));
    // A directory or *.* asks first; only Y goes on.
    machine().feed_input("maybe\rn\r");
    EXPECT_EQ(run("del sub"),
              "All files in directory will be deleted!\r\nAre you sure (Y/N)?maybe\r\n"
              "All files in directory will be deleted!\r\nAre you sure (Y/N)?n\r\n");
    EXPECT_TRUE(exists("SUB/ONE"));
    machine().feed_input("y\r");
    run("del sub\\*.*");
    EXPECT_FALSE(exists("SUB/ONE"));
    EXPECT_FALSE(exists("SUB/TWO"));
    EXPECT_TRUE(exists("SUB"));
    run("erase *.txt");
    EXPECT_FALSE(exists("Z.TXT"));
    EXPECT_FALSE(exists("B.TXT"));
    EXPECT_TRUE(exists("KEEP.TXT"));
}

TEST_F(SimShellBuiltins, CopyFilesWildcardsAndJoins) {
    put("A.TXT", "alpha\r\n");
    put("B.TXT", "beta\r\n\x1A" "junk");
    put("BIN.DAT", std::string("\x00\x1A\xFF", 3));
    set_mtime("A.TXT", 1995, 6, 1, 8, 30);
    std::filesystem::create_directories(host("SUB"));
    std::string one = "        1 file(s) copied\r\n";
    expect_all({
        {"copy a.txt a2.new", one},
        {"copy bin.dat bin2.dat", one},
        {"copy a.txt sub", one},
        {"copy *.txt sub\\", "A.TXT\r\nB.TXT\r\n        2 file(s) copied\r\n"},
        {"copy *.txt *.bak", "A.TXT\r\nB.TXT\r\n        2 file(s) copied\r\n"},
        {"copy a.txt+b.txt ab.txt", "A.TXT\r\nB.TXT\r\n" + one},
        {"copy a.txt a.txt", "File cannot be copied onto itself\r\n        0 file(s) copied\r\n"},
        {"copy sub\\a.txt", one},
        {"copy nope.txt x.txt", "File not found - nope.txt\r\n        0 file(s) copied\r\n"},
        {"copy a.txt nodir\\x.txt", "Path not found\r\n        0 file(s) copied\r\n"},
        {"copy", "Required parameter missing\r\n"},
        {"copy a.txt b.txt c.txt", "Too many parameters - c.txt\r\n"},
        {"copy /q a.txt b.txt", "Invalid switch - /q\r\n"},
    });
    EXPECT_EQ(get("A2.NEW"), "alpha\r\n");
    EXPECT_EQ(mtime("A2.NEW"), mtime("A.TXT")) << "a copy keeps the file's date and time";
    EXPECT_EQ(get("BIN2.DAT"), std::string("\x00\x1A\xFF", 3));
    EXPECT_EQ(get("SUB/A.TXT"), "alpha\r\n");
    EXPECT_EQ(get("SUB/B.TXT"), "beta\r\n\x1A" "junk");
    EXPECT_EQ(get("B.BAK"), "beta\r\n\x1A" "junk");
    // Joined as text: each up to its Ctrl+Z, one Ctrl+Z at the end.
    EXPECT_EQ(get("AB.TXT"), "alpha\r\nbeta\r\n\x1A");
    // A wildcard into one file joins too; A+B onto A appends.
    EXPECT_EQ(run("copy *.bak all.txt"), "A.BAK\r\nB.BAK\r\n" + one);
    EXPECT_EQ(get("ALL.TXT"), "alpha\r\nbeta\r\n\x1A");
    run("copy a.txt+b.txt");
    EXPECT_EQ(get("A.TXT"), "alpha\r\nbeta\r\n\x1A");
    for (const auto& e : std::filesystem::directory_iterator(dir()))
        EXPECT_EQ(e.path().filename().string().find('~'), std::string::npos) << e.path();
}

// COPY CON: lines typed at the keyboard up to ^Z (Ctrl+Z or F6).
TEST_F(SimShellBuiltins, CopyFromTheConsole) {
    machine().feed_input("first line\rsecond\b\b\bond\r\x1A\r");
    EXPECT_EQ(run("copy con new.txt"),
              "first line\r\nsecond\b \b\b \b\b \bond\r\n^Z\r\n        1 file(s) copied\r\n");
    EXPECT_EQ(get("NEW.TXT"), "first line\r\nsecond\r\n\x1A");
    machine().feed_input(std::string("last\0\x40\r", 7));
    run("copy con short.txt");
    EXPECT_EQ(get("SHORT.TXT"), "last\x1A");
    // Input that ends before the ^Z: the run ends, and no file is left.
    machine().feed_input("unfinished\r");
    EXPECT_THROW(run("copy con cut.txt"), sim::Fault);
    EXPECT_FALSE(exists("CUT.TXT"));
    EXPECT_EQ(machine().dos().open_file_count(), 0u);
}

// A copy over a file that does not fit on the disk leaves the old file as
// it was, and nothing else behind.
TEST_F(SimShellBuiltins, CopyOntoAFullDiskKeepsTheOldFile) {
    put("OLD.TXT", "the good file\r\n");
    put("BIG.DAT", std::string(5000, 'b'));
    machine().dos().set_drive_free_bytes('C', 1000);
    EXPECT_EQ(run("copy big.dat old.txt"), "Insufficient disk space\r\n        0 file(s) copied\r\n");
    EXPECT_EQ(get("OLD.TXT"), "the good file\r\n");
    EXPECT_EQ(run("copy big.dat new.dat"), "Insufficient disk space\r\n        0 file(s) copied\r\n");
    EXPECT_FALSE(exists("NEW.DAT"));
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir())) files += e.is_regular_file();
    EXPECT_EQ(files, 2u);
    // A read-only destination is refused before anything is written.
    machine().dos().set_drive_free_bytes('C', -1);
    chmod(host("OLD.TXT").c_str(), 0444);
    EXPECT_EQ(run("copy big.dat old.txt"), "Access denied\r\n        0 file(s) copied\r\n");
    EXPECT_EQ(get("OLD.TXT"), "the good file\r\n");
}

TEST_F(SimShellBuiltins, SetPathAndPrompt) {
    expect_all({
        {"SET greeting=hello world", ""},
        {"set Mixed=Case Kept", ""},
        {"SET GREETING", "Syntax error\r\n"},
        {"SET =x", "Syntax error\r\n"},
        {"path", "No Path\r\n"},
        {"path c:\\dos;c:\\util", ""},
        {"path", "PATH=C:\\DOS;C:\\UTIL\r\n"},
        {"path=c:\\bin", ""},
        {"path", "PATH=C:\\BIN\r\n"},
        {"path ;", ""},
        {"path", "No Path\r\n"},
    });
    EXPECT_EQ(machine().dos().env("GREETING"), "hello world");
    EXPECT_EQ(machine().dos().env("MIXED"), "Case Kept");
    EXPECT_EQ(run("SET"), "COMSPEC=C:\\COMMAND.COM\r\nGREETING=hello world\r\nMIXED=Case Kept\r\n");
    run("SET GREETING=");
    EXPECT_EQ(machine().dos().env("GREETING"), "");
    // The one environment: what the machine sets, SET shows.
    machine().dos().set_env("FROMHOST", "1");
    EXPECT_NE(run("set").find("FROMHOST=1\r\n"), std::string::npos);

    struct {
        const char* prompt;
        const char* shows;
    } prompts[] = {
        {"prompt $n$g", "C>"},
        {"prompt $p$g", "C:\\>"},
        {"prompt=[$p]", "[C:\\]"},
        {"prompt $q$$$l$b$g$h$e$_x$z", "=$<|>\b\x1B\r\nx"},
        {"prompt $d $t", "Fri 03-15-1996 10:00:00.00"},
        {"prompt $v", "DOS Version 5.00"},
        {"prompt", "C:\\>"},
    };
    for (auto& p : prompts) {
        EXPECT_EQ(run(p.prompt), "") << p.prompt;
        EXPECT_EQ(shell_->prompt(), p.shows) << p.prompt;
    }
    EXPECT_EQ(machine().dos().env("PROMPT"), "");
    // ECHO OFF at the prompt shows none, as in DOS.
    run("echo off");
    EXPECT_EQ(shell_->prompt(), "");
    run("echo on");
    EXPECT_EQ(shell_->prompt(), "C:\\>");
}

TEST_F(SimShellBuiltins, EnvironmentSpaceRunsOut) {
    std::string big(900, 'v');
    EXPECT_EQ(run("SET BIG=" + big), "");
    EXPECT_EQ(run("SET MORE=" + std::string(200, 'm')), "Out of environment space\r\n");
    EXPECT_EQ(machine().dos().env("MORE"), "");
    EXPECT_EQ(machine().dos().env("BIG"), big);
    EXPECT_EQ(run("PATH C:\\" + std::string(200, 'P')), "Out of environment space\r\n");
    // Room comes back when a variable goes.
    run("SET BIG=");
    EXPECT_EQ(run("SET MORE=" + std::string(200, 'm')), "");
}

TEST_F(SimShellBuiltins, PauseWaitsForAKey) {
    machine().feed_input(std::string("\0\x3B", 2) + "z");
    EXPECT_EQ(run("pause"), "Press any key to continue . . .\r\n");
    // An extended key is one key.
    EXPECT_TRUE(machine().dos().console_input_ready());
    EXPECT_EQ(run("pause"), "Press any key to continue . . .\r\n");
    EXPECT_FALSE(machine().dos().console_input_ready());
}

// The command line as DOS's buffered input edits it.
TEST_F(SimShellBuiltins, LineInputEditsAndRepeats) {
    struct {
        std::string keys;
        const char* line;
        const char* echo;
    } cases[] = {
        {"abc\b\bX\r", "aX", "abc\b \b\b \bX\r\n"},
        {std::string("\0\x3D", 2) + "\r", "aX", "aX\r\n"},           // F3: the previous line
        {std::string("\0\x3B", 2) + "Z\r", "aZ", "aZ\r\n"},          // F1: its next character
        {"junk\x1Bok\r", "ok", "junk\\\r\nok\r\n"},                  // Esc: afresh
        {std::string("\0\x3D", 2) + "\b!\r", "o!", "ok\b \b!\r\n"},  // F3, then edited
        {"\b\bq\r", "q", "q\r\n"},
    };
    for (auto& c : cases) {
        machine().feed_input(c.keys);
        machine().clear_output();
        std::string line;
        ASSERT_TRUE(shell_->read_line(line));
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(machine().output(), c.echo);
    }
}

// --- Redirection ----------------------------------------------------------------------

class SimShellRedirection : public SimShellTest {
protected:
    void SetUp() override {
        SimShellTest::SetUp();
        // Prints what it reads from standard input, in brackets.
        machine().register_program("READER", [] {
            std::string all, got;
            while (dos_read(0, 100, &got) > 0) all += got;
            print("[" + all + "]\r\n");
            exit_with(0);
        });
        machine().register_program("SHOW", [] {
            print("[" + tail() + "]\r\n");
            exit_with(2);
        });
        machine().register_program("BOOM", [] { sim::fault("the program broke"); });
        for (const char* p : {"READER.EXE", "SHOW.EXE", "BOOM.EXE"}) put_program_file(host(p));
    }
};

TEST_F(SimShellRedirection, OutputInputAndAppend) {
    put("G.TXT", "text\r\n\x1A");
    put("RO.TXT", "keep");
    chmod(host("RO.TXT").c_str(), 0444);
    expect_all({
        {"echo hi > F.TXT", ""},
        {"echo more>>f.txt", ""},
        {"echo next >> G.TXT", ""},
        {"type f.txt", "hi \r\nmore\r\n"},
        {"type f.txt >h.txt", ""},
        {"echo new>>fresh.txt", ""},
        {"echo x > nul", ""},
        {"echo x > nodir\\f.txt", "File creation error\r\n"},
        {"echo x >> ro.txt", "File creation error\r\n"},
        {"echo x >", "Syntax error\r\n"},
        {"reader < missing.txt", "File not found\r\n"},
        {"reader < f.txt", "[hi \r\nmore\r\n]\r\n"},
        {"show 1 2 > out.txt", ""},
        {"<f.txt reader >in.txt", ""},
        {"dir > list.txt", ""},
        // A pipe into a program whose file is not on this disk.
        {"echo a | more", "Bad command or file name\r\n"},
        {"echo \"a > b\"", "\"a > b\"\r\n"},
        {"echo back on the screen", "back on the screen\r\n"},
    });
    EXPECT_EQ(get("F.TXT"), "hi \r\nmore\r\n");
    // >> writes over a final Ctrl+Z.
    EXPECT_EQ(get("G.TXT"), "text\r\nnext \r\n");
    EXPECT_EQ(get("H.TXT"), "hi \r\nmore\r\n");
    EXPECT_EQ(get("FRESH.TXT"), "new\r\n");
    EXPECT_EQ(get("RO.TXT"), "keep");
    EXPECT_EQ(get("OUT.TXT"), "[ 1 2 ]\r\n");
    EXPECT_EQ(get("IN.TXT"), "[hi \r\nmore\r\n]\r\n");
    EXPECT_NE(get("LIST.TXT").find("F        TXT"), std::string::npos);
    EXPECT_FALSE(exists("NUL"));
    EXPECT_EQ(machine().dos().open_file_count(), 0u);
}

// A program that fails under a redirection does not leave standard output
// pointing into the file.
TEST_F(SimShellRedirection, HandlesComeBackWhenAProgramFaults) {
    EXPECT_THROW(run("boom > out.txt"), sim::Fault);
    EXPECT_EQ(run("echo on the console"), "on the console\r\n");
    EXPECT_EQ(machine().dos().open_file_count(), 0u);
    EXPECT_EQ(get("OUT.TXT"), "");
}

// --- Programs ---------------------------------------------------------------------------

class SimShellPrograms : public SimShellTest {
protected:
    void SetUp() override {
        SimShellTest::SetUp();
        machine().register_program("SHOW", [] {
            print("[" + tail() + "]\r\n");
            exit_with(4);
        });
    }
};

TEST_F(SimShellPrograms, SearchAndErrorlevel) {
    put("BIN/SHOW.EXE", "");
    put("BIN/OTHER.EXE", "");
    put("HERE/SHOW.COM", "");
    struct {
        const char* line;
        const char* path;  // argv[0] of the run, "" when nothing ran
        const char* out;
    } cases[] = {
        // Registered, but no file where DOS looks: nothing runs.
        {"show a  b", "", "Bad command or file name\r\n"},
        {"c:\\show", "", "Bad command or file name\r\n"},
        {"bin\\show", "C:\\BIN\\SHOW.EXE", "[]\r\n"},
        {"BIN\\SHOW/x", "C:\\BIN\\SHOW.EXE", "[/x]\r\n"},
        {"c:\\here\\show", "C:\\HERE\\SHOW.COM", "[]\r\n"},
        {"bin\\show.exe 1", "C:\\BIN\\SHOW.EXE", "[ 1]\r\n"},
        {"bin\\show.com", "", "Bad command or file name\r\n"},
        {"bin\\other", "", "Cannot run C:\\BIN\\OTHER.EXE: not a program of this simulated PC\r\n"},
        {"nothing", "", "Bad command or file name\r\n"},
        {"show.txt", "", "Bad command or file name\r\n"},
        {"bin\\sh*", "", "Bad command or file name\r\n"},
    };
    for (auto& c : cases) {
        machine().clear_execs();
        EXPECT_EQ(run(c.line), c.out) << c.line;
        if (*c.path) {
            ASSERT_EQ(machine().execs().size(), 1u) << c.line;
            EXPECT_EQ(machine().execs()[0].path, c.path) << c.line;
        } else {
            EXPECT_TRUE(machine().execs().empty()) << c.line;
        }
    }
    EXPECT_EQ(shell_->errorlevel(), 4);

    // PATH is searched after the current directory.
    machine().dos().set_env("PATH", "C:\\NOPE;C:\\BIN");
    machine().clear_execs();
    EXPECT_EQ(run("show a  b"), "[ a  b]\r\n");
    ASSERT_EQ(machine().execs().size(), 1u);
    EXPECT_EQ(machine().execs()[0].path, "C:\\BIN\\SHOW.EXE");
    run("cd here");
    machine().clear_execs();
    run("show");
    EXPECT_EQ(machine().execs()[0].path, "C:\\HERE\\SHOW.COM");
}

// The suite's programs run from their files only: typing a name runs
// nothing where no file of that name is.
TEST_F(SimShellPrograms, SuiteProgramsNeedTheirFiles) {
    register_programs(machine());
    for (const char* name : {"hztune", "unpakr", "vmsel 3", "sleepon", "install", "command"}) {
        machine().clear_execs();
        EXPECT_EQ(run(name), "Bad command or file name\r\n") << name;
        EXPECT_TRUE(machine().execs().empty()) << name;
    }
    put_program_file(host("UTIL/UNPAKR.EXE"));
    EXPECT_EQ(run("unpakr"), "Bad command or file name\r\n");
    EXPECT_NE(run("c:\\util\\unpakr").find("[Usage]: UNPAKR"), std::string::npos);
    EXPECT_EQ(shell_->errorlevel(), 1);
    run("path c:\\util");
    machine().clear_execs();
    EXPECT_NE(run("UNPAKR").find("[Usage]: UNPAKR"), std::string::npos);
    ASSERT_EQ(machine().execs().size(), 1u);
    EXPECT_EQ(machine().execs()[0].path, "C:\\UTIL\\UNPAKR.EXE");
    EXPECT_EQ(machine().execs()[0].program, "UNPAKR");
}

// --- COMMAND.COM -------------------------------------------------------------------------

class SimCommandComTest : public SimShellTest {
protected:
    void SetUp() override {
        SimShellTest::SetUp();
        sim::register_command_com(machine());
        std::string error;
        ASSERT_TRUE(sim::install_command_com_file(machine(), 'C', &error)) << error;
        // Prints X as its own environment holds it.
        machine().register_program("ENVSHOW", [] {
            uint16_t env = pc::peek16(psp(), 0x2C);
            print("X=" + sim::env_block_get(sim::Machine::current(), env, "X") + "\r\n");
            exit_with(0);
        });
        machine().register_program("SHOW", [] {
            print("[" + tail() + "]\r\n");
            exit_with(4);
        });
        for (const char* p : {"ENVSHOW.EXE", "SHOW.EXE"}) put_program_file(host(p));
    }
};

// COMMAND.COM lies on the boot drive for DIR and any program's search, and
// COMSPEC names it; a file of that name already there is kept.
TEST_F(SimCommandComTest, TheBootDriveHoldsCommandCom) {
    EXPECT_EQ(machine().dos().env("COMSPEC"), "C:\\COMMAND.COM");
    std::string com = get("COMMAND.COM");
    ASSERT_GT(com.size(), 8u);
    EXPECT_EQ(com.substr(0, 8), std::string("\xBA\x08\x01\xB4\x09\xCD\x21\xC3", 8));
    EXPECT_EQ(com.back(), '$');
    EXPECT_NE(run("dir").find("COMMAND  COM"), std::string::npos);
    EXPECT_NE(run("dir command.com").find("1 file(s)"), std::string::npos);
    put("COMMAND.COM", "mine");
    std::string error;
    EXPECT_TRUE(sim::install_command_com_file(machine(), 'C', &error));
    EXPECT_EQ(get("COMMAND.COM"), "mine");
    // A disk it cannot be written to: said so, and no file left.
    ScratchDir d("q7sim-wp");
    machine().mount('D', d.path());
    machine().dos().set_write_protected('D', true);
    EXPECT_FALSE(sim::install_command_com_file(machine(), 'D', &error));
    EXPECT_NE(error.find("COMMAND.COM"), std::string::npos) << error;
    EXPECT_FALSE(std::filesystem::exists(d.at("COMMAND.COM")));
    EXPECT_EQ(machine().dos().env("COMSPEC"), "C:\\COMMAND.COM");
}

// SET in a child COMMAND.COM reaches the programs it starts, and is gone
// when it ends; the caller's environment is the one block DOS keeps.
TEST_F(SimCommandComTest, AChildShellHasAnEnvironmentOfItsOwn) {
    run("SET X=outer");
    EXPECT_EQ(run("envshow"), "X=outer\r\n");
    machine().feed_input("SET X=inner\rENVSHOW\rSET\rEXIT\r");
    std::string out = run("command");
    EXPECT_NE(out.find("\r\nC:\\>SET X=inner\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("ENVSHOW\r\nX=inner\r\n"), std::string::npos) << out;
    EXPECT_NE(out.find("COMSPEC=C:\\COMMAND.COM\r\nPATH=\r\nX=inner\r\n"), std::string::npos) << out;
    EXPECT_EQ(machine().dos().env("X"), "outer");
    EXPECT_EQ(run("envshow"), "X=outer\r\n");
    EXPECT_EQ(run("command /c set x=gone"), "");
    EXPECT_EQ(machine().dos().env("X"), "outer");
    // Its memory (environment included) goes with it.
    EXPECT_TRUE(machine().dos().mcb_chain_intact());
    EXPECT_EQ(machine().depth(), 0);
}

// COMMAND.COM keeps a Ctrl-C handler of its own while it runs: int 23h
// comes back to a program it starts instead of ending the shell; the
// caller's vector is back afterwards.
TEST_F(SimCommandComTest, CtrlCHasTheShellsOwnHandler) {
    machine().register_program("CTRLC", [] {
        pc::Far v = sim::Machine::current().vector(0x23);
        uint16_t parent = pc::peek16(psp(), 0x16);
        print(v.seg == parent ? "the shell's handler\r\n" : "another handler\r\n");
        pc::Regs r = regs();
        pc::intcall(0x23, &r, &r);
        print("still here\r\n");
        exit_with(0);
    });
    put_program_file(host("CTRLC.EXE"));
    run("rem the shell at the top has its own handler from its first line on");
    pc::Far before = machine().vector(0x23);
    EXPECT_EQ(run("command /c ctrlc"), "the shell's handler\r\nstill here\r\n");
    EXPECT_EQ(machine().vector(0x23).seg, before.seg);
    EXPECT_EQ(machine().vector(0x23).off, before.off);
}

// Ctrl-C or Ctrl+Break typed on COMMAND.COM's command line drops the
// line: "^C", a fresh prompt, and what is typed next is a line of its own;
// the shell goes on.
TEST_F(SimCommandComTest, CtrlCDropsTheLineBeingTyped) {
    const sim::KeyStroke ctrl_c{sim::key::C, sim::MOD_CTRL}, ctrl_break{sim::key::SCROLLLOCK, sim::MOD_CTRL};
    for (const sim::KeyStroke& k : {ctrl_c, ctrl_break}) {
        SCOPED_TRACE(k.scan);
        machine().keyboard().queue_text("ECHO abc");
        machine().keyboard().queue({k});
        machine().keyboard().queue_text("ECHO hi\rEXIT\r");
        std::string out = run("command");
        EXPECT_NE(out.find("C:\\>ECHO abc^C\r\n\r\nC:\\>ECHO hi\r\nhi\r\n"), std::string::npos) << out;
        EXPECT_EQ(out.find("abcECHO"), std::string::npos) << out;
        EXPECT_EQ(machine().depth(), 0);
    }
}

TEST_F(SimCommandComTest, SwitchesAndExitCodes) {
    put("T.BAT", "@ECHO OFF\r\nECHO in %0 with %1\r\nSHOW\r\n");
    struct {
        const char* line;
        const char* keys;
        std::string out;
        int level;
    } cases[] = {
        // /C: the command (a batch file too), then its exit code.
        {"command /c t.bat one", "", "in t.bat with one\r\n[]\r\n", 4},
        {"command /C ECHO hi", "", "hi\r\n", 0},
        {"command /cshow x", "", "[ x]\r\n", 4},
        {"command c:\\ /e:2048 /p /c show", "", "[]\r\n", 4},
        {"command /c nothing", "", "Bad command or file name\r\n", 0},
        // /K: the command, then the prompt.
        {"command /k echo first", "echo second\rexit\r", "first\r\n\r\nC:\\>echo second\r\nsecond\r\n\r\nC:\\>exit\r\n", 0},
        // The exit code of the last command at EXIT.
        {"command", "show\rexit\r", "\r\nC:\\>show\r\n[]\r\n\r\nC:\\>exit\r\n", 4},
    };
    for (auto& c : cases) {
        machine().feed_input(c.keys);
        EXPECT_EQ(run(c.line), c.out) << c.line;
        EXPECT_EQ(shell_->errorlevel(), c.level) << c.line;
        EXPECT_FALSE(machine().dos().console_input_ready()) << c.line;
    }
    // A small environment (/E) runs out.
    machine().feed_input("set a=" + std::string(100, 'a') + "\rset b=" + std::string(100, 'b') + "\rexit\r");
    EXPECT_NE(run("command /e:160").find("set b=" + std::string(100, 'b') + "\r\nOut of environment space\r\n"),
              std::string::npos);
    machine().feed_input("set a=" + std::string(100, 'a') + "\rset b=" + std::string(100, 'b') + "\rexit\r");
    EXPECT_EQ(run("command").find("Out of environment space"), std::string::npos);
}

// Commands from a redirected standard input, up to its end.
TEST_F(SimCommandComTest, CommandsFromAFile) {
    put("CMDS.TXT", "ECHO from the file\r\nSET X=3\nENVSHOW\r\n");
    std::string out = run("command < cmds.txt");
    EXPECT_EQ(out,
              "\r\nC:\\>from the file\r\n"
              "\r\nC:\\>"
              "\r\nC:\\>X=3\r\n"
              "\r\nC:\\>");
    EXPECT_EQ(machine().dos().env("X"), "");
}

// The front end's machine commands run wherever a line runs: at the
// prompt, in batch files, in a child COMMAND.COM; the whole line as typed.
TEST_F(SimCommandComTest, MachineCommandsReachEveryShell) {
    static std::vector<std::string> seen;
    seen.clear();
    sim::Shell::MachineCommands hook = [](sim::Machine&, const std::string& line) {
        std::string word = line.substr(0, line.find(' '));
        if (word != "BEEP" && word != "beep") return false;
        seen.push_back(line);
        return true;
    };
    shell_->set_machine_commands(hook);
    sim::register_command_com(machine(), hook);
    put("B.BAT", "@echo off\r\nBEEP %1\r\ncommand /c beep in the child\r\n");
    run("beep 1");
    run("b two");
    run("BEEP > F.TXT");
    machine().feed_input("beep typed\rexit\r");
    run("command");
    EXPECT_EQ(seen, (std::vector<std::string>{"beep 1", "BEEP two", "beep in the child", "BEEP > F.TXT",
                                              "beep typed"}));
    EXPECT_FALSE(exists("F.TXT"));
    EXPECT_EQ(run("beeper"), "Bad command or file name\r\n");
}

// --- Batch files --------------------------------------------------------------------------

class SimShellBatch : public SimShellTest {
protected:
    void write(const std::string& rel, const std::string& text) { put(rel, text); }
};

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
    EXPECT_EQ(out, "one=a two=b pct=% name=T\r\nlevel zero\r\nfirst is a\r\nfound myself\r\n");
    EXPECT_EQ(machine().dos().env("FROMBATCH"), "b");
    // ECHO OFF lasts for the batch file only; with echo on each line is
    // shown after a blank line and the prompt.
    write("E.BAT", "ECHO hi\r\nGOTO nowhere\r\nECHO not reached\r\n");
    out = run("E");
    EXPECT_EQ(out, "\r\nC:\\>ECHO hi\r\nhi\r\n\r\nC:\\>GOTO nowhere\r\nLabel not found\r\n");
    // A GOTO loop that never ends is cut off, and the shell goes on.
    write("L.BAT", "@ECHO OFF\r\n:top\r\nGOTO top\r\n");
    EXPECT_EQ(run("L"), "Batch file stopped after 100000 lines\r\n");
    EXPECT_TRUE(last_);
    EXPECT_EQ(run("echo"), "ECHO is on\r\n");
}

TEST_F(SimShellBatch, ShiftCallChainsAndVariables) {
    write("A.BAT",
          "@ECHO OFF\r\n"
          "ECHO %0 %1 %2\r\n"
          "SHIFT\r\n"
          "ECHO %0 %1 %9\r\n"
          "CALL B.BAT x,y\r\n"
          "ECHO back in A, B said %FROMB% and %UNSET%; 50% done\r\n"
          "C.BAT %PATH%\r\n"
          "ECHO never\r\n");
    write("B.BAT", "ECHO in B %1 %2\r\nSET FROMB=hello\r\n");
    write("C.BAT", "ECHO in C [%1]\r\n");
    machine().dos().set_env("PATH", "C:\\DOS");
    EXPECT_EQ(run("a 1 2 3 4 5 6 7 8 9 10"),
              "a 1 2\r\n1 2 10\r\nin B x y\r\nback in A, B said hello and ; 50 done\r\nin C [C:\\DOS]\r\n");
    // The environment a batch file changes is the shell's.
    EXPECT_EQ(machine().dos().env("FROMB"), "hello");
    EXPECT_EQ(run("echo"), "ECHO is on\r\n");
    // EXIT in a batch file ends the interpreter.
    write("X.BAT", "@ECHO OFF\r\nEXIT\r\nECHO never\r\n");
    EXPECT_EQ(run("call x"), "");
    EXPECT_FALSE(last_);
}

TEST_F(SimShellBatch, ConditionsAtThePrompt) {
    write("ONE.BAT", "");
    expect_all({
        {"IF a == a ECHO yes", "yes\r\n"},
        {"IF a==a ECHO yes", "yes\r\n"},
        {"IF a==b ECHO no", ""},
        {"IF NOT a==b ECHO not", "not\r\n"},
        {"IF \"\"==\"\" ECHO empty", "empty\r\n"},
        {"IF EXIST *.BAT ECHO some", "some\r\n"},
        {"IF EXIST NONE.* ECHO none", ""},
        {"IF NOT EXIST NONE.* ECHO none", "none\r\n"},
        {"IF ERRORLEVEL 0 ECHO always", "always\r\n"},
        {"IF ERRORLEVEL x ECHO no", "Syntax error\r\n"},
        {"IF a ECHO no", "Syntax error\r\n"},
        {"IF ==a ECHO no", "Syntax error\r\n"},
        {"IF a b==b ECHO no", "Syntax error\r\n"},
        {"IF EXIST", "Syntax error\r\n"},
        {"IF a==a", ""},
        {"GOTO somewhere", ""},
        {"SHIFT", ""},
        {"CALL", ""},
        {"CALL nothing", "Bad command or file name\r\n"},
    });
}

// C:\AUTOEXEC.BAT runs at start when it is there.
TEST_F(SimShellBatch, AutoexecRunsAtStart) {
    EXPECT_TRUE(shell_->run_autoexec());
    EXPECT_EQ(machine().output(), "");
    write("AUTOEXEC.BAT", "@ECHO OFF\r\nPATH C:\\;C:\\UTIL\r\nECHO booted\r\n");
    machine().clear_output();
    EXPECT_TRUE(shell_->run_autoexec());
    EXPECT_EQ(machine().output(), "booted\r\n");
    EXPECT_EQ(machine().dos().env("PATH"), "C:\\;C:\\UTIL");
}

// --- q7pc ------------------------------------------------------------------------

class SimQ7pc : public BarePcTest {};

TEST_F(SimQ7pc, RunsCommandsFromAPipe) {
    put("HELLO.TXT", "caf\x82\r\nbye\r\n");
    put_program_file(host("UNPAKR.EXE"));
    Q7pcRun r = run_q7pc("--code host --drive C=" + dir(), "echo hi\r\ncd\ntype hello.txt\nmd x\nunpakr\nhztune\n");
    // No prompt when the input is no terminal; CR LF becomes LF and code
    // page 437 becomes UTF-8.
    EXPECT_EQ(r.out,
              "hi\nC:\\\ncaf\xC3\xA9\nbye\n"
              "[Usage]: UNPAKR [source file] [destination file]\n"
              "Bad command or file name\n");
    EXPECT_TRUE(exists("X"));
    // The last program run was UNPAKR without arguments: exit code 1.
    EXPECT_EQ(r.status, 1) << r.out;

    r = run_q7pc("--drive A=" + dir() + " --drive=D=" + dir(), "cd\nd:\ncd\nexit\necho never\n");
    EXPECT_EQ(r.out, "A:\\\nD:\\\n");
    EXPECT_EQ(r.status, 0);
}

// q7pc starts as DOS does: COMMAND.COM on the boot drive, COMSPEC naming
// it, AUTOEXEC.BAT run first.
TEST_F(SimQ7pc, BootsWithCommandComAndAutoexec) {
    Q7pcRun r = run_q7pc("--drive C=" + dir(), "SET\nDIR COMMAND.COM\n");
    EXPECT_EQ(r.out.rfind("COMSPEC=C:\\COMMAND.COM\nPATH=\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("COMMAND  COM"), std::string::npos) << r.out;
    EXPECT_TRUE(exists("COMMAND.COM"));
    // Only an A: drive: A: is the boot drive.
    {
        ScratchDir a("q7sim-a");
        r = run_q7pc("--drive A=" + a.path(), "SET COMSPEC\nSET\n");
        EXPECT_NE(r.out.find("COMSPEC=A:\\COMMAND.COM"), std::string::npos) << r.out;
        EXPECT_TRUE(std::filesystem::exists(a.at("COMMAND.COM")));
    }

    put("AUTOEXEC.BAT", "@ECHO OFF\r\nPATH C:\\;C:\\UTIL\r\nECHO booted\r\n");
    r = run_q7pc("--drive C=" + dir(), "PATH\n");
    EXPECT_EQ(r.out, "booted\nPATH=C:\\;C:\\UTIL\n");
    // EXIT in it ends the run.
    put("AUTOEXEC.BAT", "@ECHO OFF\r\nECHO bye\r\nEXIT\r\n");
    r = run_q7pc("--drive C=" + dir(), "ECHO never\n");
    EXPECT_EQ(r.out, "bye\n");
}

// What `make run` gives C:: an AUTOEXEC.BAT with C:\ and C:\UTIL on the
// PATH, and one of the user's own left alone.
TEST_F(SimQ7pc, RunSetupWritesAutoexec) {
    std::string c = dir() + "/c";
    std::string cmd = std::string("bash ") + Q7_SOURCE_DIR + "/scripts/run-setup.sh " + c;
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(get("c/AUTOEXEC.BAT"), "@ECHO OFF\r\nPATH C:\\;C:\\UTIL\r\n");
    Q7pcRun r = run_q7pc("--drive C=" + c, "PATH\n");
    EXPECT_EQ(r.out, "PATH=C:\\;C:\\UTIL\n");
    std::filesystem::remove(c + "/AUTOEXEC.BAT");
    put("c/autoexec.bat", "ECHO mine\r\n");
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(c + "/AUTOEXEC.BAT"));
    EXPECT_EQ(get("c/autoexec.bat"), "ECHO mine\r\n");
}

// The machine commands in a batch file and in a child COMMAND.COM.
TEST_F(SimQ7pc, MachineCommandsInBatchFiles) {
    put("M.BAT", "@ECHO OFF\r\nWAIT 1\r\nKEY x\r\nECHO done\r\n");
    Q7pcRun r = run_q7pc("--drive C=" + dir(), "M\nCOMMAND /C WAIT 2\nCOMMAND /C DPMS\n");
    EXPECT_EQ(r.out,
              "Waited 1:00 (1092 ticks); the clock shows 10:00:59.\n"
              "Monitor: On\n"
              "Keyboard buffer: 2D78h 'x'\n"
              "done\n"
              "Waited 2:00 (2184 ticks); the clock shows 10:02:59.\n"
              "Monitor: On\n"
              "Display power calls (VBE 4F10h): 0\n"
              "Monitor: On\n")
        << r.out;
}

// The simulated PC's own commands.  The screen shows the command lines
// and what DOS printed, not these commands.
TEST_F(SimQ7pc, MachineCommands) {
    Q7pcRun r = run_q7pc("--drive C=" + dir(), "echo hello\nSCREEN\n");
    EXPECT_EQ(r.status, 0);
    // Within 80 columns: rules of 80 dashes, the rows with their trailing
    // blanks cut.
    std::string rule = std::string(80, '-') + "\n";
    // The prompt stands on the screen while q7pc waits for the next line,
    // as COMMAND.COM writes it before it reads one.
    std::string expect = "hello\n" + rule + "C:\\>echo hello\nhello\n\nC:\\>\n";
    for (int i = 0; i < 21; ++i) expect += "\n";
    expect += rule + "Cursor at row 3, column 4\n";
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
        r = run_q7pc("--drive C=" + dir(), std::string(c.line) + "\n");
        EXPECT_EQ(r.out, c.says) << c.line;
    }
    r = run_q7pc("--drive C=" + dir() + " --adapter none", "DPMS\nWAIT 1\n");
    EXPECT_EQ(r.out,
              "No display adapter with VBE power management in this PC\n"
              "Waited 1:00 (1092 ticks); the clock shows 10:00:59.\n");
}

// The prompt stands on the PC's screen while q7pc waits for a line, after
// a blank line; after CLS on the first row, with no blank line before it.
TEST_F(SimQ7pc, ThePromptRowOnTheScreen) {
    const struct {
        const char* input;
        std::vector<std::string> rows;  // the first rows of the screen
        const char* cursor;
    } cases[] = {
        {"CLS\n", {"C:\\>", ""}, "Cursor at row 0, column 4\n"},
        {"echo a\nCLS\n", {"C:\\>", ""}, "Cursor at row 0, column 4\n"},
        {"CLS\necho b\n", {"C:\\>echo b", "b", "", "C:\\>", ""}, "Cursor at row 3, column 4\n"},
        {"CLS\nKEY a\n", {"C:\\>", ""}, "Cursor at row 0, column 4\n"},
        {"echo c\nWAIT 1\n", {"C:\\>echo c", "c", "", "C:\\>", ""}, "Cursor at row 3, column 4\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        Q7pcRun r = run_q7pc("--drive C=" + dir(), std::string(c.input) + "SCREEN\n");
        EXPECT_EQ(r.status, 0);
        std::string rule = std::string(80, '-') + "\n";
        size_t top = r.out.find(rule);
        ASSERT_NE(top, std::string::npos) << r.out;
        std::string rows;
        for (const std::string& row : c.rows) rows += row + "\n";
        EXPECT_EQ(r.out.compare(top + rule.size(), rows.size(), rows), 0) << r.out;
        EXPECT_NE(r.out.find(rule + c.cursor), std::string::npos) << r.out;
    }
}

// SLEEPON resident at the prompt: its panel opens on Alt+P and shows on the
// screen, its keys change a delay, time passing steps the display through
// the power states, and a key wakes it.
TEST_F(SimQ7pc, ResidentPowerSaver) {
    put_program_file(host("SLEEPON.EXE"));
    // Without a mouse: a detected mouse's first poll (cursor in the middle of
    // the screen, SLEEPON's last position 0,0) counts as activity and would
    // shift every time below by a tick.
    Q7pcRun r = run_q7pc("--code host --drive C=" + dir() + " --mouse off",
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
    size_t shot2 = r.out.find("-\nCursor at row 25, column 0 (below the screen)\n");
    // The prompt row stays on the screen beside the open panel, as
    // COMMAND.COM wrote it.
    EXPECT_LT(r.out.find("\nC:\\>\n", open), shot2) << "the prompt row under the panel\n" << r.out;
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

TEST(SimCommandCom, InstallsDosShellRunsCommandsUntilExit) {
    ScratchDir scratch("q7cmd");
    const std::string& dir = scratch.path();
    put_program_file(dir + "/INSTALL.EXE");
    Q7pcRun r = run_q7pc("--code host --drive C=" + dir + " --dump-screen",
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
    Q7pcRun plain = run_q7pc("--code host --drive C=" + dir,
                             "SET KEEP=outer\nSET\nINSTALL\n{CTRL-D}\nSET INNER=1{ENTER}SET PATH=C:\\X{ENTER}EXIT{ENTER}"
                             "\n{ESC}\nSET\n");
    size_t first = plain.out.find("COMSPEC="), last = plain.out.rfind("COMSPEC=");
    ASSERT_NE(first, last) << plain.out;
    std::string before = plain.out.substr(first, plain.out.find("KEEP=outer", first) - first);
    std::string after = plain.out.substr(last, plain.out.find("KEEP=outer", last) - last);
    EXPECT_EQ(before, after) << plain.out;
    EXPECT_EQ(r.out.find("fault"), std::string::npos) << r.out;
}

}  // namespace
