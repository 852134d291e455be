// The runtime: formatting, paths, argument splitting and DOS calls.

#include <gtest/gtest.h>

#include <cstring>

#include "rt/dos.h"
#include "rt/io.h"
#include "rt/path.h"
#include "rt/printf.h"
#include "rt/start.h"
#include "rt/stream.h"
#include "rt/string.h"
#include "rt/console.h"
#include "tests/pc_fixture.h"

namespace {

// Exercises the runtime in two ways. String work is checked by plain tests, mostly tables that
// pair an input with its expected result. DOS calls use the PC fixture: calls run inside native(),
// or inside a registered program started with run(), while the host side sets up files beforehand
// and looks at them afterwards. An error code is read right after the call that failed, before
// another call can replace it. Registered programs hand their findings back through static
// variables.
TEST(RtFormat, Conversions) {
    char buf[64];
    // Each got formats into buf and then copies it through the comma operator. Braced initialisers
    // run left to right, so one buffer serves all rows. In the last row %hu keeps the low 16 bits:
    // 0x12345 becomes 0x2345, which is 9029.
    struct {
        std::string got;
        const char* want;
    } cases[] = {
        {(rt::snprintf(buf, sizeof buf, "%d|%5d|%-5d|%05d", -42, 17, 17, -17), buf), "-42|   17|17   |-0017"},
        {(rt::snprintf(buf, sizeof buf, "%u %x %X %04x", 65535u, 0xBEEFu, 0xBEEFu, 0xAu), buf), "65535 beef BEEF 000a"},
        {(rt::snprintf(buf, sizeof buf, "%lu %ld", (uint32_t)4000000000u, (int32_t)-2000000000), buf),
         "4000000000 -2000000000"},
        {(rt::snprintf(buf, sizeof buf, "[%s][%6s][%-6s][%.2s]", "ab", "ab", "ab", "abc"), buf), "[ab][    ab][ab    ][ab]"},
        {(rt::snprintf(buf, sizeof buf, "%c%c%% %*d", 'O', 'K', 4, 7), buf), "OK%    7"},
        {(rt::snprintf(buf, sizeof buf, "a\rb\nc"), buf), "a\rb\nc"},
        {(rt::snprintf(buf, sizeof buf, "%d %u", (int32_t)-2147483647 - 1, 0u), buf), "-2147483648 0"},
        {(rt::snprintf(buf, sizeof buf, "%hu %hd", 0x12345u, 0xFFFF), buf), "9029 -1"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.want);
}

TEST(RtFormat, BoundedOutputIsCutAndTerminated) {
    char buf[8];
    std::memset(buf, '#', sizeof buf);
    // The result is the full length, 8, not what was stored: a limit of 5 leaves room for four
    // characters and the terminator.
    EXPECT_EQ(rt::snprintf(buf, 5, "%s", "abcdefgh"), 8);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(buf[5], '#');
    // A size of zero still gives the length the text would need.
    EXPECT_EQ(rt::snprintf(buf, 0, "xyz"), 3);
}

TEST(RtPath, SplitAndJoin) {
    struct {
        const char* path;
        const char *drive, *dir, *name, *ext;
    } cases[] = {
        {"C:\\UTIL\\HZTUNE.EXE", "C:", "\\UTIL\\", "HZTUNE", ".EXE"},
        {"HZTUNE.EXE", "", "", "HZTUNE", ".EXE"},
        {"C:FILE", "C:", "", "FILE", ""},
        {"\\A.B\\C", "", "\\A.B\\", "C", ""},
        {"A:/X/Y/Z.TAR.GZ", "A:", "/X/Y/", "Z.TAR", ".GZ"},
        {"C:\\DIR\\", "C:", "\\DIR\\", "", ""},
        {"", "", "", "", ""},
    };
    // The parts keep their own punctuation (colon, slashes, dot), which is why joining them gives
    // back the exact path. Only a dot after the last slash starts an extension, and the last such
    // dot wins: Z.TAR.GZ gives Z.TAR and .GZ.
    for (const auto& c : cases) {
        char drive[rt::MAX_DRIVE], dir[rt::MAX_DIR], name[rt::MAX_FNAME], ext[rt::MAX_EXT];
        rt::splitpath(c.path, drive, dir, name, ext);
        EXPECT_STREQ(drive, c.drive) << c.path;
        EXPECT_STREQ(dir, c.dir) << c.path;
        EXPECT_STREQ(name, c.name) << c.path;
        EXPECT_STREQ(ext, c.ext) << c.path;
        char joined[rt::MAX_PATH];
        EXPECT_TRUE(rt::makepath(joined, sizeof joined, drive, dir, name, ext));
        EXPECT_STREQ(joined, c.path);
    }
    char out[16];
    // Bare parts get the missing colon, backslash and dot added.
    EXPECT_TRUE(rt::makepath(out, sizeof out, "C", "UTIL", "X", "EXE"));
    EXPECT_STREQ(out, "C:UTIL\\X.EXE");
    // Eight bytes hold seven characters and the terminator, so the call fails yet leaves the cut,
    // terminated text C:\LONG.
    EXPECT_FALSE(rt::makepath(out, 8, "C:", "\\LONGDIR\\", "NAME", ".EXT"));
    EXPECT_STREQ(out, "C:\\LONG");
}

TEST(RtPath, OverlongPartsAreCut) {
    std::string dir = "C:\\" + std::string(300, 'D') + "\\" + std::string(200, 'N') + ".E";
    char drive[rt::MAX_DRIVE], d[rt::MAX_DIR], name[rt::MAX_FNAME], ext[rt::MAX_EXT];
    rt::splitpath(dir.c_str(), drive, d, name, ext);
    // The directory part is 302 characters and the name 200. Each is cut to its own buffer, and
    // the extension behind them must still be found whole.
    EXPECT_EQ(std::strlen(d), rt::MAX_DIR - 1);
    EXPECT_EQ(std::strlen(name), rt::MAX_FNAME - 1);
    EXPECT_STREQ(ext, ".E");
}

TEST(RtStart, CommandTailSplitting) {
    struct {
        const char* tail;
        std::vector<std::string> args;
    } cases[] = {
        {"", {}},
        {"   ", {}},
        {" A:\\X.BI_  C:\\X.BIN", {"A:\\X.BI_", "C:\\X.BIN"}},
        {"\tone\ttwo ", {"one", "two"}},
        {"\"with space\" b", {"with space", "b"}},
        {"/D10 20 30", {"/D10", "20", "30"}},
    };
    for (const auto& c : cases) {
        char buf[200];
        char* argv[40];
        int argc = rt::split_tail(c.tail, buf, sizeof buf, argv, 32);
        // Stops here on a wrong count, since the loop below indexes c.args by argc.
        ASSERT_EQ(argc, (int)c.args.size()) << c.tail;
        for (int i = 0; i < argc; i++) EXPECT_EQ(argv[i], c.args[i]);
        EXPECT_EQ(argv[argc], nullptr);
    }
}

class RtDosTest : public PcTest {};

// Only a missing parent gives ENOENT; an existing directory, an empty name and a bare drive all
// give ACCES.
TEST_F(RtDosTest, MkdirReportsAMissingParentAsENOENT) {
    mkdir_host("HAVE");
    native([&] {
        EXPECT_EQ(rt::mkdir("C:\\NEW"), 0);
        EXPECT_EQ(rt::mkdir("C:\\NEW"), -1);
        EXPECT_EQ(rt::errno_value(), rt::ERR_ACCES);
        EXPECT_EQ(rt::mkdir("C:\\HAVE"), -1);
        EXPECT_EQ(rt::errno_value(), rt::ERR_ACCES);
        EXPECT_EQ(rt::mkdir("C:\\NO\\SUB"), -1);
        EXPECT_EQ(rt::errno_value(), rt::ERR_NOENT);
        EXPECT_EQ(rt::mkdir(""), -1);
        EXPECT_EQ(rt::errno_value(), rt::ERR_ACCES);
        EXPECT_EQ(rt::mkdir("C:"), -1);
        EXPECT_EQ(rt::errno_value(), rt::ERR_ACCES);
    });
    EXPECT_TRUE(exists("NEW"));
}

TEST_F(RtDosTest, FilesThroughTheTransferBuffer) {
    native([&] {
        // Larger than the transfer buffer, so it goes in pieces.
        std::string data(5000, '\0');
        // The pattern repeats every 253 bytes, so a piece moved by a power of two would not match.
        for (size_t i = 0; i < data.size(); i++) data[i] = (char)(i % 253);
        int16_t h = rt::open("C:\\DATA.BIN", rt::OPEN_RDWR | rt::OPEN_CREAT | rt::OPEN_TRUNC);
        ASSERT_GE(h, 0);
        EXPECT_EQ(rt::dos_write(h, data.data(), (uint16_t)data.size()), 5000);
        uint32_t pos = 0;
        // 4000 back from the end of 5000 bytes is position 1000.
        EXPECT_TRUE(rt::dos_seek(h, -4000, rt::DOS_SEEK_END, &pos));
        EXPECT_EQ(pos, 1000u);
        std::string back(4500, '\0');
        // Asks for 500 bytes more than remain, so the count comes back short and only the first
        // 4000 bytes are compared.
        EXPECT_EQ(rt::dos_read(h, &back[0], 4500), 4000);
        EXPECT_EQ(back.substr(0, 4000), data.substr(1000));
        // The position pointer may be null. This seek sets the length, 10, that the empty write
        // leaves.
        EXPECT_TRUE(rt::dos_seek(h, 10, rt::DOS_SEEK_SET, nullptr));
        EXPECT_EQ(rt::dos_write(h, "", 0), 0);  // cuts the file here
        EXPECT_EQ(rt::close(h), 0);
        EXPECT_EQ(rt::open("C:\\NONE.BIN", rt::OPEN_RDONLY), -1);
        EXPECT_EQ(rt::errno_value(), rt::ERR_NOENT);
        EXPECT_EQ(rt::open("C:\\DATA.BIN", rt::OPEN_RDWR | rt::OPEN_CREAT | rt::OPEN_EXCL), -1);
        EXPECT_EQ(rt::errno_value(), rt::ERR_EXIST);
        std::string longname(3000, 'A');
        EXPECT_EQ(rt::dos_open(longname.c_str(), 0), -1);
        EXPECT_EQ(rt::dos_error(), rt::DOSERR_PATH_NOT_FOUND);
    });
    EXPECT_EQ(get("DATA.BIN").size(), 10u);
}

TEST_F(RtDosTest, TruenameNamesAFileAsDosResolvesIt) {
    mkdir_host("UTIL");
    native([&] {
        ASSERT_TRUE(rt::dos_chdir("\\UTIL"));
        char out[128];
        EXPECT_TRUE(rt::dos_truename("..\\util\\.\\hztune.exe", out, sizeof out));
        EXPECT_STREQ(out, "C:\\UTIL\\HZTUNE.EXE");
        // With no slash after the drive, the name starts from that drive's current directory,
        // \UTIL. Neither NEW nor X.CFG is created here: the name resolves anyway.
        EXPECT_TRUE(rt::dos_truename("c:new/x.cfg", out, sizeof out));
        EXPECT_STREQ(out, "C:\\UTIL\\NEW\\X.CFG");
        // Too small a buffer, a drive with nothing on it, a name longer
        // than the transfer buffer takes.
        char small[8];
        // The full name is 18 characters and needs 19 bytes with its terminator.
        EXPECT_FALSE(rt::dos_truename("HZTUNE.EXE", small, sizeof small));
        EXPECT_FALSE(rt::dos_truename("Q:\\X", out, sizeof out));
        EXPECT_EQ(rt::dos_error(), rt::DOSERR_PATH_NOT_FOUND);
        std::string longname(3000, 'A');
        EXPECT_FALSE(rt::dos_truename(longname.c_str(), out, sizeof out));
    });
}

TEST_F(RtDosTest, ProgramSeesItsArgumentsAndPath) {
    // Static because the program is a lambda without captures; it must therefore be cleared before
    // each run.
    static std::vector<std::string> seen;
    seen.clear();
    register_test_program("ARGS", [](int argc, char** argv) {
        for (int i = 0; i < argc; i++) seen.push_back(argv[i]);
        rt::printf("%d args\n", argc);
        return 3;
    });
    EXPECT_EQ(run("ARGS", " first  \"second arg\""), 3);
    // The count includes the program's path, and printf sends \n as \r\n, unlike snprintf.
    EXPECT_EQ(output(), "3 args\r\n");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(rt::stricmp(seen[0].c_str(), "C:\\ARGS.EXE"), 0) << seen[0];
    EXPECT_EQ(seen[1], "first");
    EXPECT_EQ(seen[2], "second arg");
    // With no environment strings at all the path is still found.
    const auto vars = machine().dos().env_vars();
    // Walks the copy in vars, so changing the environment cannot disturb the loop.
    for (const auto& v : vars) machine().dos().set_env(v.first, "");
    seen.clear();
    EXPECT_EQ(run("ARGS", ""), 3);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(rt::stricmp(seen[0].c_str(), "C:\\ARGS.EXE"), 0) << seen[0];
}

// A program that DOS ends while it holds streams (a Ctrl-C at a key it
// waits for, with no handler of its own) takes its handles with it; the
// next program, in the same host process, still has every stream of the
// pool to open.
TEST_F(RtDosTest, TheNextProgramHasEveryStreamAfterOneEndedHoldingThem) {
    static int opened;
    register_test_program("HOLDS", [](int, char**) {
        opened = 0;
        rt::Stream* held[rt::STREAM_POOL];
        for (int i = 0; i < rt::STREAM_POOL; i++) {
            char name[] = "C:\\S0.TXT";
            // Index 4 is the digit in C:\S0.TXT; one digit is enough only while the pool has at
            // most ten streams.
            name[4] = (char)('0' + i);
            if ((held[i] = rt::fopen(name, "wt"))) opened++;
        }
        rt::getch();  // a Ctrl-C ends the program here
        for (rt::Stream* s : held)
            if (s) rt::fclose(s);
        // Reached only if getch returns, so 1 stands apart from the 0 expected after Ctrl-C.
        return 1;
    });
    // Repeats because streams lost in one run would show as a lower opened count in the next.
    for (int run_no = 0; run_no < 3; run_no++) {
        SCOPED_TRACE(run_no);
        // Queued before the run, as the program waits for it inside run().
        machine().type_key("Ctrl+C");
        EXPECT_EQ(run("HOLDS", ""), 0);
        EXPECT_EQ(opened, rt::STREAM_POOL);
        EXPECT_EQ(machine().dos().open_file_count(), 0u);
    }
}

}  // namespace
