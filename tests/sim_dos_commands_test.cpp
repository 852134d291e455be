// The DOS 5 commands of the command interpreter as a user types them:
// DATE, TIME, FOR, BREAK, VERIFY, LH, TRUENAME, DIR's switches, pipes and
// the filters MORE, FIND and SORT, COPY from devices, Ctrl-C in batch files
// and a batch file that CALLs itself.
#include <fcntl.h>
#include <sys/stat.h>

#include "sim/hardware/keyboard.h"
#include "sim/shell/shell.h"
#include "tests/pc_fixture.h"
#include "tests/shell_fixture.h"
#include "tests/sim_helpers.h"

namespace {

using namespace simtest;

class DosCommands : public BareShellTest {
protected:
    void filters() {
        sim::register_filters(machine());
        std::string error;
        ASSERT_TRUE(sim::install_filter_files(machine(), 'C', &error)) << error;
    }
    std::string clock_text() {
        sim::DateTime t = machine().clock();
        char buf[64];
        std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%02d", t.year, t.month, t.day, t.hour, t.minute,
                      t.second, t.hundredths);
        return buf;
    }
};

// DATE and TIME show DOS's clock and set it, from the command line or
// from the answer to their question; what DOS refuses asks again.
TEST_F(DosCommands, DateAndTimeShowAndSetDosClock) {
    machine().set_clock_time(sim::DateTime{1996, 3, 15, 14, 7, 33, 45});
    struct {
        const char* line;
        const char* keys;
        std::string out;
        const char* clock;  // afterwards
    } cases[] = {
        {"date", "\r", "Current date is Fri 03-15-1996\r\nEnter new date (mm-dd-yy): \r\n", "1996-03-15 14:07:33.45"},
        {"time", "\r", "Current time is  2:07:33.45p\r\nEnter new time: \r\n", "1996-03-15 14:07:33.45"},
        {"date 12-25-97", "", "", "1997-12-25 14:07:33.45"},
        {"date 1/2/2003", "", "", "2003-01-02 14:07:33.45"},
        {"date 2.29.96", "", "", "1996-02-29 14:07:33.45"},
        {"date 7-4", "", "", "1996-07-04 14:07:33.45"},  // the year kept
        {"date", "8-9-05\r", "Current date is Thu 07-04-1996\r\nEnter new date (mm-dd-yy): 8-9-05\r\n",
         "2005-08-09 14:07:33.45"},
        {"date 2-29-97", "\r", "Invalid date\r\nEnter new date (mm-dd-yy): \r\n", "2005-08-09 14:07:33.45"},
        {"date 13-1-96", "x\r3-1-96\r",
         "Invalid date\r\nEnter new date (mm-dd-yy): x\r\nInvalid date\r\nEnter new date (mm-dd-yy): 3-1-96\r\n",
         "1996-03-01 14:07:33.45"},
        {"date 1-1-1979", "\r", "Invalid date\r\nEnter new date (mm-dd-yy): \r\n", "1996-03-01 14:07:33.45"},
        {"date 1-1-2100", "\r", "Invalid date\r\nEnter new date (mm-dd-yy): \r\n", "1996-03-01 14:07:33.45"},
        {"time 9:05", "", "", "1996-03-01 09:05:00.00"},
        {"time 23:59:59.99", "", "", "1996-03-01 23:59:59.99"},
        {"time 2:30p", "", "", "1996-03-01 14:30:00.00"},
        {"time 12a", "", "", "1996-03-01 00:00:00.00"},
        {"time 12:15pm", "", "", "1996-03-01 12:15:00.00"},
        {"time 7.8.9", "", "", "1996-03-01 07:08:09.00"},
        {"time", "\r", "Current time is  7:08:09.00a\r\nEnter new time: \r\n", "1996-03-01 07:08:09.00"},
        {"time 24:00", "\r", "Invalid time\r\nEnter new time: \r\n", "1996-03-01 07:08:09.00"},
        {"time 1:60", "1:59\r", "Invalid time\r\nEnter new time: 1:59\r\n", "1996-03-01 01:59:00.00"},
        {"time 13p", "\r", "Invalid time\r\nEnter new time: \r\n", "1996-03-01 01:59:00.00"},
        {"time noon", "\r", "Invalid time\r\nEnter new time: \r\n", "1996-03-01 01:59:00.00"},
        {"time 0:00", "", "", "1996-03-01 00:00:00.00"},
        {"time", "\r", "Current time is 12:00:00.00a\r\nEnter new time: \r\n", "1996-03-01 00:00:00.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.line, c.keys), c.out) << c.line << " / " << c.keys;
        EXPECT_EQ(clock_text(), c.clock) << c.line << " / " << c.keys;
    }
    // A file written now carries that date and time.
    run("time 9:41");
    run("date 6-1-98");
    run("echo x > stamped.txt");
    EXPECT_NE(run("dir stamped.txt").find("STAMPED  TXT          4 06-01-98   9:41a"), std::string::npos)
        << machine().output();
}

// FOR at the prompt (%V) and in batch files (%%V): each item of the set,
// wildcards standing for the files they match; each command shown as it
// runs while ECHO is on.
TEST_F(DosCommands, ForRunsTheCommandForEachItem) {
    put("A.TXT", "aa\r\n");
    put("B.TXT", "bb\r\n");
    put("SUB/C.TXT", "cc\r\n");
    put("LOOP.BAT", "@echo off\r\nfor %%f in (%1 two,three;four) do echo [%%f]\r\nFOR %%X IN (*.TXT) DO TYPE %%X\r\n");
    put("SHOWN.BAT", "for %%a in (1 2) do echo %%a\r\n");
    expect_all({
        {"for %a in (1 2) do echo %a", "\r\nC:\\>echo 1\r\n1\r\n\r\nC:\\>echo 2\r\n2\r\n"},
        {"for %a in (x) do @echo %a", "x\r\n"},
        {"FOR %A IN (*.TXT) DO @ECHO %A", "A.TXT\r\nB.TXT\r\n"},
        {"for %a in (sub\\*.txt) do @type %a", "cc\r\n"},
        {"for %a in (*.none) do echo %a", ""},
        {"for %a in () do echo %a", ""},
        {"for %a in (1) do @echo %a %b %A", "1 %b %A\r\n"},  // the variable as written only
        {"loop one", "[one]\r\n[two]\r\n[three]\r\n[four]\r\naa\r\nbb\r\n"},
        {"shown", "\r\nC:\\>for %a in (1 2) do echo %a\r\n\r\nC:\\>echo 1\r\n1\r\n\r\nC:\\>echo 2\r\n2\r\n"},
        // Mistakes: a clear message, nothing run.
        {"for a in (1) do echo a", "Syntax error\r\n"},
        {"for %a (1) do echo %a", "Syntax error\r\n"},
        {"for %a in 1 do echo %a", "Syntax error\r\n"},
        {"for %a in (1 do echo %a", "Syntax error\r\n"},
        {"for %a in (1) echo %a", "Syntax error\r\n"},
        {"for %a in (1) do", "Syntax error\r\n"},
        {"for %a in (1) do for %b in (2) do echo %b", "FOR cannot be nested\r\n"},
    });
}

TEST_F(DosCommands, BreakVerifyLoadhighAndTruename) {
    put_program_file(host("SHOW.EXE"));
    machine().register_program("SHOW", [] {
        print("[" + tail() + "]\r\n");
        exit_with(4);
    });
    std::filesystem::create_directories(host("SUB/DEEP"));
    expect_all({
        {"break", "BREAK is off\r\n"},
        {"break on", ""},
        {"break", "BREAK is on\r\n"},
        {"BREAK OFF", ""},
        {"break", "BREAK is off\r\n"},
        {"break maybe", "Must specify ON or OFF\r\n"},
        {"verify", "VERIFY is off\r\n"},
        {"verify on", ""},
        {"verify", "VERIFY is on\r\n"},
        {"verify off", ""},
        {"verify", "VERIFY is off\r\n"},
        {"verify 1", "Must specify ON or OFF\r\n"},
        {"lh show a b", "[ a b]\r\n"},
        {"loadhigh show", "[]\r\n"},
        {"lh", "Required parameter missing\r\n"},
        {"lh nothere", "Bad command or file name\r\n"},
        {"truename", "C:\\\r\n"},
        {"truename sub\\deep\\..\\file.txt", "C:\\SUB\\FILE.TXT\r\n"},
        {"cd sub", ""},
        {"truename", "C:\\SUB\r\n"},
        {"truename ..\\longfilename.text", "C:\\LONGFILE.TEX\r\n"},
        {"truename q:\\x", "Invalid drive\r\n"},
        {"truename nodir\\x\\y", "C:\\SUB\\NODIR\\X\\Y\r\n"},  // DOS names a path that is not there too
    });
    EXPECT_EQ(shell_->errorlevel(), 4);
    pc::Regs r = interrupt(0x21, 0x3300);
    EXPECT_EQ(r.dl, 0);
    run("break on");
    r = interrupt(0x21, 0x3300);
    EXPECT_EQ(r.dl, 1);  // DOS's own flag
    run("verify on");
    r = interrupt(0x21, 0x5400);
    EXPECT_EQ(r.al, 1);
}

TEST_F(DosCommands, DirSwitches) {
    put("ZED.TXT", "12345678");
    put("ALPHA.DOC", "1");
    put("MID.TXT", "1234");
    put("SECRET.SYS", "123");
    put("SUB/INNER.TXT", "12");
    put("SUB/MORE/LAST.TXT", "1");
    struct {
        const char* name;
        int hour;
    } stamps[] = {{"ZED.TXT", 9}, {"ALPHA.DOC", 11}, {"MID.TXT", 10}, {"SECRET.SYS", 8}, {"SUB", 7},
                  {"SUB/INNER.TXT", 12}, {"SUB/MORE", 13}, {"SUB/MORE/LAST.TXT", 14}};
    for (const auto& s : stamps) {
        struct tm tm = {};
        tm.tm_year = 96;
        tm.tm_mon = 2;
        tm.tm_mday = 15;
        tm.tm_hour = s.hour;
        struct timespec ts[2] = {{timegm(&tm), 0}, {timegm(&tm), 0}};
        utimensat(AT_FDCWD, host(s.name).c_str(), ts, 0);
    }
    ASSERT_EQ(dos_set_attr("C:\\SECRET.SYS", 0x02), 0);
    expect_all({
        {"dir /b", "ALPHA.DOC\r\nMID.TXT\r\nSUB\r\nZED.TXT\r\n"},
        {"dir /b /on", "ALPHA.DOC\r\nMID.TXT\r\nSUB\r\nZED.TXT\r\n"},
        {"dir /b /o", "SUB\r\nALPHA.DOC\r\nMID.TXT\r\nZED.TXT\r\n"},  // /O alone: directories first, by name
        {"dir /b /o-n", "ZED.TXT\r\nSUB\r\nMID.TXT\r\nALPHA.DOC\r\n"},
        {"dir /b /o:s", "SUB\r\nALPHA.DOC\r\nMID.TXT\r\nZED.TXT\r\n"},
        {"dir /b /o-s", "ZED.TXT\r\nMID.TXT\r\nALPHA.DOC\r\nSUB\r\n"},
        {"dir /b /oe", "SUB\r\nALPHA.DOC\r\nMID.TXT\r\nZED.TXT\r\n"},
        {"dir /b /o:d", "SUB\r\nZED.TXT\r\nMID.TXT\r\nALPHA.DOC\r\n"},
        {"dir /b /o-g", "ALPHA.DOC\r\nMID.TXT\r\nZED.TXT\r\nSUB\r\n"},
        {"dir /b /a", "ALPHA.DOC\r\nMID.TXT\r\nSECRET.SYS\r\nSUB\r\nZED.TXT\r\n"},
        {"dir /b /ah", "SECRET.SYS\r\n"},
        {"dir /b /a:d", "SUB\r\n"},
        {"dir /b /a-d", "ALPHA.DOC\r\nMID.TXT\r\nSECRET.SYS\r\nZED.TXT\r\n"},
        {"dir /b /a-d-h", "ALPHA.DOC\r\nMID.TXT\r\nZED.TXT\r\n"},
        {"dir /b /l *.txt", "mid.txt\r\nzed.txt\r\n"},
        {"dir *.txt /b /s", "C:\\MID.TXT\r\nC:\\ZED.TXT\r\nC:\\SUB\\INNER.TXT\r\nC:\\SUB\\MORE\\LAST.TXT\r\n"},
        {"dir sub /b /s", "C:\\SUB\\INNER.TXT\r\nC:\\SUB\\MORE\r\nC:\\SUB\\MORE\\LAST.TXT\r\n"},
        {"dir /b *.none", "File not found\r\n"},
        {"dir /b /s *.none", "File not found\r\n"},
        {"dir /b /-b /w *.txt",
         "\r\n Volume in drive C has no label\r\n Directory of C:\\\r\n\r\nMID.TXT         ZED.TXT\r\n"
         "        2 file(s)             12 bytes\r\n                        104857600 bytes free\r\n"},
        {"dir /x", "Invalid switch - /x\r\n"},
        {"dir /a:q", "Invalid switch - /a:q\r\n"},
        {"dir /o:z", "Invalid switch - /o:z\r\n"},
        {"dir /bs", "Invalid switch - /bs\r\n"},
    });
    // /S: each directory with what it holds, then the total.
    EXPECT_EQ(run("dir *.txt /s"),
              "\r\n Volume in drive C has no label\r\n"
              " Directory of C:\\\r\n\r\n"
              "MID      TXT          4 03-15-96  10:00a\r\n"
              "ZED      TXT          8 03-15-96   9:00a\r\n"
              "        2 file(s)             12 bytes\r\n"
              "\r\n Directory of C:\\SUB\r\n\r\n"
              "INNER    TXT          2 03-15-96  12:00p\r\n"
              "        1 file(s)              2 bytes\r\n"
              "\r\n Directory of C:\\SUB\\MORE\r\n\r\n"
              "LAST     TXT          1 03-15-96   2:00p\r\n"
              "        1 file(s)              1 bytes\r\n"
              "\r\nTotal files listed:\r\n"
              "        4 file(s)             15 bytes\r\n"
              "                        104857600 bytes free\r\n");
    // DIRCMD's switches come first; those typed can switch them off.
    ASSERT_TRUE(shell_->setenv("DIRCMD", "/B /O-N"));
    expect_all({
        {"dir *.txt", "ZED.TXT\r\nMID.TXT\r\n"},
        {"dir *.txt /-o", "MID.TXT\r\nZED.TXT\r\n"},
    });
    ASSERT_TRUE(shell_->setenv("DIRCMD", "/Q"));
    EXPECT_EQ(run("dir"), "Invalid switch - /Q\r\n");
}

// Pipes: each command's output the next one's input, through temporary
// files in TEMP (else the current drive's root) that are gone afterwards;
// the filters at their ends.
TEST_F(DosCommands, PipesThroughTheFilters) {
    filters();
    put("F.TXT", "pear\r\nApple\r\nbanana\r\ncherry pie\r\n\x1A" "not text");
    // Lists what TEMP's directory (or the root) holds while it runs.
    machine().register_program("PEEK", [] {
        std::string got;
        while (dos_read(0, 100, &got) > 0) {
        }
        sim::DosCalls dos(sim::Machine::current());
        for (const auto& f : dos.find_all(tail().substr(1) + "*.$$$", 0)) print(f.name + "\r\n");
        exit_with(0);
    });
    put_program_file(host("PEEK.EXE"));
    std::filesystem::create_directories(host("TMP"));
    expect_all({
        {"type f.txt | sort", "Apple\r\nbanana\r\ncherry pie\r\npear\r\n"},
        {"type f.txt|sort /r", "pear\r\ncherry pie\r\nbanana\r\nApple\r\n"},
        {"sort /+2 < f.txt", "banana\r\npear\r\ncherry pie\r\nApple\r\n"},
        {"sort f.txt", "Apple\r\nbanana\r\ncherry pie\r\npear\r\n"},
        {"type f.txt | find \"an\"", "banana\r\n"},
        {"type f.txt | find /i /n \"a\"", "[1]pear\r\n[2]Apple\r\n[3]banana\r\n"},
        {"type f.txt | find /v \"e\"", "banana\r\n"},
        {"type f.txt | find /c \"e\"", "3\r\n"},
        {"type f.txt | sort | find /v \"an\" | sort /r", "pear\r\ncherry pie\r\nApple\r\n"},
        {"dir /b | find \"TXT\"", "F.TXT\r\n"},
        {"echo \"|\" | find \"|\"", "\"|\" \r\n"},  // a | in quotes is no pipe
        {"echo x | peek C:\\", "%PIPE1.$$$\r\n"},   // no TEMP: the root of the current drive
        {"set TEMP=C:\\TMP", ""},
        {"echo x | peek C:\\TMP\\", "%PIPE1.$$$\r\n"},
        {"echo x | sort | peek C:\\TMP\\", "%PIPE2.$$$\r\n"},  // the first one is gone once read
        {"set TEMP=C:\\NOWHERE", ""},
        {"echo x | peek C:\\", "%PIPE1.$$$\r\n"},  // TEMP names no directory: the root
        {"echo x | sort > sorted.txt", ""},
        {"type sorted.txt", "x \r\n"},
        {"echo x |", "Syntax error\r\n"},
        {"| sort", "Syntax error\r\n"},
        {"echo x | nothere", "Bad command or file name\r\n"},
    });
    for (const char* d : {"", "TMP/"})
        for (const auto& e : std::filesystem::directory_iterator(host(d)))
            EXPECT_EQ(e.path().extension(), e.path().extension() == ".$$$" ? "none left" : e.path().extension().string())
                << e.path();
    // A disk that cannot hold the temporary file.
    run("set TEMP=");
    machine().dos().set_write_protected('C', true);
    EXPECT_EQ(run("echo x | sort"), "Intermediate file error during pipe\r\n");
    machine().dos().set_write_protected('C', false);
}

TEST_F(DosCommands, FindAndSortTakeFilesAndSwitches) {
    filters();
    put("A.TXT", "one fish\r\ntwo Fish\r\nred\r\n");
    put("B.TXT", "blue fish\nno newline at the end");
    put("Q.TXT", "say \"hi\"\r\nsay hi\r\n");
    struct {
        const char* line;
        std::string out;
        int level;
    } cases[] = {
        {"find \"fish\" a.txt", "\r\n---------- A.TXT\r\none fish\r\n", 0},
        {"find /i \"fish\" a.txt b.txt",
         "\r\n---------- A.TXT\r\none fish\r\ntwo Fish\r\n\r\n---------- B.TXT\r\nblue fish\r\n", 0},
        {"find /c \"fish\" *.txt", "\r\n---------- A.TXT: 1\r\n\r\n---------- B.TXT: 1\r\n\r\n---------- Q.TXT: 0\r\n", 0},
        {"find /n \"end\" b.txt", "\r\n---------- B.TXT\r\n[2]no newline at the end\r\n", 0},
        {"find \"\"\"hi\"\"\" q.txt", "\r\n---------- Q.TXT\r\nsay \"hi\"\r\n", 0},
        {"find \"cat\" a.txt", "\r\n---------- A.TXT\r\n", 1},
        {"find \"x\" none.txt", "File not found - NONE.TXT\r\n", 2},
        {"find fish a.txt", "FIND: Parameter format not correct\r\n", 2},
        {"find \"fish a.txt", "FIND: Parameter format not correct\r\n", 2},
        {"find", "FIND: Required parameter missing\r\n", 2},
        {"find /q \"x\" a.txt", "FIND: Invalid switch\r\n", 2},
        {"sort /r a.txt", "two Fish\r\nred\r\none fish\r\n", 0},
        {"sort /+3 b.txt", "no newline at the end\r\nblue fish\r\n", 0},
        {"sort /x a.txt", "SORT: Invalid switch\r\n", 1},
        {"sort /+0 a.txt", "SORT: Invalid switch\r\n", 1},
        {"sort a.txt b.txt", "SORT: Too many parameters\r\n", 1},
        {"sort none.txt", "File not found - NONE.TXT\r\n", 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.line), c.out) << c.line;
        EXPECT_EQ(shell_->errorlevel(), c.level) << c.line;
    }
}

// MORE: a screenful (24 rows) at a time, each page ended by "-- More --"
// and a key; long lines count as the rows they take.
TEST_F(DosCommands, MoreShowsAScreenfulAtATime) {
    filters();
    std::string thirty, wide;
    for (int i = 1; i <= 30; ++i) thirty += std::to_string(i) + "\r\n";
    for (int i = 1; i <= 13; ++i) wide += std::string(100, 'w') + "\r\n";  // two rows each
    put("THIRTY.TXT", thirty);
    put("WIDE.TXT", wide);
    put("SHORT.TXT", "just this\r\n");
    struct {
        const char* line;
        const char* keys;
        size_t pauses;
        const char* before_first;  // what comes before the first "-- More --"
        const char* after_first;   // and after it
    } cases[] = {
        {"more < thirty.txt", "x", 1, "\r\n24\r\n", "\r\n25\r\n"},
        {"type thirty.txt | more", " ", 1, "\r\n24\r\n", "\r\n25\r\n"},
        // 12 lines of two rows each fill the page; the 13th comes after.
        {"more < wide.txt", "a", 1, "ww\r\n", "\r\nwww"},
        {"more < short.txt", "", 0, "", ""},
    };
    for (const auto& c : cases) {
        std::string out = run(c.line, c.keys);
        size_t n = 0;
        for (size_t at = out.find("-- More --"); at != std::string::npos; at = out.find("-- More --", at + 1)) ++n;
        EXPECT_EQ(n, c.pauses) << c.line << ": " << out;
        if (c.pauses) {
            size_t at = out.find("-- More --");
            EXPECT_EQ(out.substr(at + 10, std::strlen(c.after_first)), c.after_first) << c.line << ": " << out;
            size_t before = std::strlen(c.before_first);
            EXPECT_EQ(out.substr(at - before, before), c.before_first) << c.line << ": " << out;
            // Nothing is lost: each line is there once.
            EXPECT_EQ(out.find("\r\n30\r\n") != std::string::npos, c.line[0] != 'm' || c.line[7] == 't') << out;
        }
        EXPECT_FALSE(machine().dos().console_input_ready()) << c.line;  // the key was read
    }
    // Ctrl-C at the question ends MORE, and the shell goes on.
    machine().keyboard().queue({sim::KeyStroke{sim::key::C, sim::MOD_CTRL}});
    std::string out = run("more < thirty.txt");
    EXPECT_NE(out.find("-- More --^C\r\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("25\r\n"), std::string::npos) << out;
    EXPECT_EQ(run("echo on"), "");
}

// COPY from a device: NUL gives an empty file at once, as PRN, AUX and COM1
// do; none of them reads the keyboard, which CON alone does.
TEST_F(DosCommands, CopyFromDevices) {
    for (const char* dev : {"NUL", "nul:", "PRN", "AUX", "COM1"}) {
        SCOPED_TRACE(dev);
        std::remove(host("E.TXT").c_str());
        EXPECT_EQ(run(std::string("copy ") + dev + " e.txt", "typed ahead\r"), "        1 file(s) copied\r\n");
        EXPECT_TRUE(exists("E.TXT"));
        EXPECT_EQ(get("E.TXT"), "");
        EXPECT_TRUE(machine().dos().console_input_ready());  // the keys are still there
        machine().keyboard().clear_queue();
        machine().keyboard().clear_buffer();
    }
    // Over an existing file: emptied.
    put("OLD.TXT", "old text");
    EXPECT_EQ(run("copy nul old.txt"), "        1 file(s) copied\r\n");
    EXPECT_EQ(get("OLD.TXT"), "");
    // CON still takes the lines typed up to ^Z.
    EXPECT_EQ(run("copy con c.txt", "hello\r\x1A\r"), "hello\r\n^Z\r\n        1 file(s) copied\r\n");
    EXPECT_EQ(get("C.TXT"), "hello\r\n\x1A");
}

// A batch file that CALLs itself: each level holds DOS memory, and when
// there is none left every batch file stops with a message; the session
// goes on, with all the memory back.
TEST_F(DosCommands, ABatchFileCallingItselfRunsOutOfMemory) {
    put("SELF.BAT", "@echo off\r\necho level\r\ncall self\r\necho never\r\n");
    put("OUTER.BAT", "@echo off\r\ncall self\r\necho outer goes on\r\n");
    uint16_t largest = machine().dos().largest_free_block();
    for (const char* first : {"self", "outer", "call self"}) {
        SCOPED_TRACE(first);
        std::string out = run(first);
        size_t levels = 0;
        for (size_t at = out.find("level\r\n"); at != std::string::npos; at = out.find("level\r\n", at + 1)) ++levels;
        EXPECT_GT(levels, 100u);
        EXPECT_LT(levels, 1000u);
        EXPECT_EQ(out.substr(out.size() - 21), "Insufficient memory\r\n");
        EXPECT_EQ(out.find("never"), std::string::npos);
        EXPECT_EQ(out.find("outer goes on"), std::string::npos);
        EXPECT_EQ(machine().dos().largest_free_block(), largest);
        EXPECT_EQ(run("echo still here"), "still here\r\n");  // ECHO is on again
    }
}

// Ctrl-C in a batch file, at PAUSE or ending a program the batch file
// started, asks "Terminate batch job (Y/N)?": Y stops every batch file
// running, N goes on.  At the prompt it stops the command alone.
TEST_F(DosCommands, CtrlCInABatchFileAsksToTerminate) {
    put("P.BAT", "@echo off\r\necho one\r\npause\r\necho two\r\n");
    put("R.BAT", "@echo off\r\nreadkey\r\necho after %1\r\n");
    put("OUT.BAT", "@echo off\r\ncall p\r\necho outer\r\n");
    machine().register_program("READKEY", [] {
        pc::Regs r = regs();
        r.ah = 0x08;
        pc::intcall(0x21, &r, &r);
        print("read\r\n");
        exit_with(0);
    });
    put_program_file(host("READKEY.EXE"));
    const sim::KeyStroke ctrl_c{sim::key::C, sim::MOD_CTRL}, ctrl_break{sim::key::SCROLLLOCK, sim::MOD_CTRL};
    const std::string pause = "Press any key to continue . . .";
    struct {
        const char* line;
        sim::KeyStroke key;
        const char* after;  // typed after the Ctrl-C
        std::string out;
    } cases[] = {
        {"p", ctrl_c, "y", "one\r\n" + pause + "^C\r\nTerminate batch job (Y/N)?y\r\n"},
        {"p", ctrl_break, "Y", "one\r\n" + pause + "^C\r\nTerminate batch job (Y/N)?Y\r\n"},
        {"p", ctrl_c, "x\rN.", "one\r\n" + pause + "^C\r\nTerminate batch job (Y/N)?N\r\n\r\ntwo\r\n"},
        {"out", ctrl_c, "y", "one\r\n" + pause + "^C\r\nTerminate batch job (Y/N)?y\r\n"},
        {"out", ctrl_c, "n ", "one\r\n" + pause + "^C\r\nTerminate batch job (Y/N)?n\r\n\r\ntwo\r\nouter\r\n"},
        {"r 1", ctrl_c, "y", "^C\r\nTerminate batch job (Y/N)?y\r\n"},
        {"r 2", ctrl_c, "n", "^C\r\nTerminate batch job (Y/N)?n\r\nafter 2\r\n"},
        // At the prompt: the command stops, no question.
        {"pause", ctrl_c, "", pause + "^C\r\n"},
        {"readkey", ctrl_c, "", "^C\r\n"},
    };
    for (const auto& c : cases) {
        machine().clear_output();
        machine().keyboard().queue({c.key});
        machine().keyboard().queue_text(c.after);
        EXPECT_TRUE(shell_->run_line(c.line));
        EXPECT_EQ(machine().output(), c.out) << c.line << " / " << c.after;
        EXPECT_FALSE(machine().dos().console_input_ready()) << c.line << " / " << c.after;
        EXPECT_EQ(run("echo next"), "next\r\n") << c.line;
    }
}

}  // namespace
