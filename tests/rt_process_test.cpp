// The runtime's directory search, child processes and environment lookup.

#include <gtest/gtest.h>

#include <string>

#include "pc/pc.h"
#include "rt/dos.h"
#include "rt/find.h"
#include "rt/process.h"
#include "rt/start.h"
#include "tests/pc_fixture.h"

namespace {

// Each test sets up the simulated PC from outside (put, mkdir_host, set_env,
// register_test_program) and then makes its runtime calls inside native. Results that are checked
// after native leave it through captured locals or the file's globals.
class RtProcessTest : public PcTest {};

// Int 21h function 2Fh returns the current disk transfer area in ES:BX. The find test compares it
// before and after a search.
pc::Far dta() {
    pc::Regs r;
    pc::initregs(&r);
    r.ah = 0x2F;
    pc::intcall(0x21, &r, &r);
    return pc::Far{r.bx, r.es};
}

TEST_F(RtProcessTest, FindFirstReportsTheEntryAndLeavesTheProgramsDta) {
    // 70000 does not fit in 16 bits: a size that lost its high word would read 4464 (70000 -
    // 65536).
    put("README.TXT", std::string(70000, 'x'));
    native([] {
        pc::Far before = dta();
        rt::FindData f;
        ASSERT_TRUE(rt::find_first("C:\\readme.txt", 0, &f));
        EXPECT_STREQ(f.name, "README.TXT");
        EXPECT_EQ(f.size, 70000u);
        EXPECT_EQ(f.attr & rt::DOS_ATTR_DIRECTORY, 0);
        EXPECT_NE(f.date, 0);
        pc::Far after = dta();
        EXPECT_EQ(after.seg, before.seg);
        EXPECT_EQ(after.off, before.off);
        EXPECT_FALSE(rt::find_first("C:\\NONE.TXT", 0, &f));
        EXPECT_FALSE(rt::find_first("Q:\\README.TXT", 0, &f));
        // A name of 3000 characters, far beyond any DOS path, must make the search fail like a
        // missing file does.
        EXPECT_FALSE(rt::find_first(std::string(3000, 'A').c_str(), 0, &f));
    });
}

TEST_F(RtProcessTest, FindAttributesSelectDirectoriesHiddenAndSystemEntries) {
    mkdir_host("SUB");
    put("PLAIN.DAT", "1");
    put("RO.DAT", "2");
    put("HIDDEN.DAT", "3");
    put("SYSTEM.DAT", "4");
    native([] {
        PcTest::set_attributes("C:\\RO.DAT", rt::DOS_ATTR_READONLY);
        PcTest::set_attributes("C:\\HIDDEN.DAT", rt::DOS_ATTR_HIDDEN);
        PcTest::set_attributes("C:\\SYSTEM.DAT", rt::DOS_ATTR_SYSTEM);
        // A read-only file is found with attrs 0, but hidden, system and directory entries appear
        // only when their own bit is asked for.
        struct {
            const char* name;
            uint16_t attrs;
            bool found;
        } cases[] = {
            {"C:\\PLAIN.DAT", 0, true},
            {"C:\\RO.DAT", 0, true},
            {"C:\\HIDDEN.DAT", 0, false},
            {"C:\\HIDDEN.DAT", rt::DOS_ATTR_HIDDEN, true},
            {"C:\\SYSTEM.DAT", 0, false},
            {"C:\\SYSTEM.DAT", rt::DOS_ATTR_SYSTEM, true},
            {"C:\\SUB", 0, false},
            {"C:\\SUB", rt::DOS_ATTR_DIRECTORY, true},
        };
        for (const auto& c : cases) {
            rt::FindData f;
            EXPECT_EQ(rt::find_first(c.name, c.attrs, &f), c.found) << c.name << " " << c.attrs;
        }
    });
}

TEST_F(RtProcessTest, FindNextGoesOnFromTheRecordItWasGiven) {
    for (const char* n : {"A.TXT", "B.TXT", "C.TXT", "D.DOC"}) put(n, n);
    native([] {
        rt::FindData f;
        std::vector<std::string> names;
        for (bool ok = rt::find_first("C:\\*.TXT", 0, &f); ok; ok = rt::find_next(&f)) names.push_back(f.name);
        EXPECT_EQ(names, (std::vector<std::string>{"A.TXT", "B.TXT", "C.TXT"}));
        // Two searches side by side, each with its own record.
        rt::FindData a, b;
        ASSERT_TRUE(rt::find_first("C:\\*.TXT", 0, &a));
        // This search starts between the two steps of a's. If they shared one record, the next
        // step for a would follow *.DOC and not reach B.TXT.
        ASSERT_TRUE(rt::find_first("C:\\*.DOC", 0, &b));
        ASSERT_TRUE(rt::find_next(&a));
        EXPECT_STREQ(a.name, "B.TXT");
        EXPECT_FALSE(rt::find_next(&b));
    });
}

// The command tail the last run of `program` got, or "(not run)".
std::string tail_of(sim::Machine& m, const std::string& program) {
    // Searched from the newest run back, so an earlier run of the same program does not hide the
    // latest tail.
    for (auto it = m.execs().rbegin(); it != m.execs().rend(); ++it)
        if (it->program == program) return it->tail;
    return "(not run)";
}

// The child: records its command tail and an environment variable, ends
// with an exit code from its first argument.
std::string child_args;
std::string child_env;
int child_main(int argc, char** argv) {
    child_args.clear();
    // Starts after argv[0]; the brackets show where arguments split, so "7 two" gives "[7][two]".
    for (int i = 1; i < argc; i++) child_args += std::string("[") + argv[i] + "]";
    char buf[64];
    child_env = rt::getenv("MARK", buf, sizeof buf) ? buf : "(none)";
    return argc > 1 ? std::atoi(argv[1]) : 0;
}

TEST_F(RtProcessTest, ExecRunsTheChildWithItsArgumentsAndACopyOfTheEnvironment) {
    register_test_program("CHILD", child_main);
    put("CHILD.EXE", "");
    machine().dos().set_env("MARK", "parent's");
    // -2 is neither result expected below (7 and -1), so a call that was never made shows up.
    int16_t code = -2, missing = -2;
    uint16_t error = 0;
    native([&] {
        code = rt::exec("C:\\CHILD.EXE", "7 two");
        missing = rt::exec("C:\\NOWHERE.EXE", "");
        error = rt::exec_error();
    });
    EXPECT_EQ(code, 7);
    EXPECT_EQ(child_args, "[7][two]");
    EXPECT_EQ(child_env, "parent's");
    EXPECT_EQ(missing, -1);
    EXPECT_EQ(error, rt::DOSERR_FILE_NOT_FOUND);
    // A non-empty tail starts with a blank, as DOS passes it; the next test shows that no
    // arguments give no blank either.
    EXPECT_EQ(tail_of(machine(), "CHILD"), " 7 two");
}

TEST_F(RtProcessTest, ExecWithoutArgumentsPassesAnEmptyTail) {
    register_test_program("CHILD", child_main);
    put("CHILD.EXE", "");
    native([] { EXPECT_EQ(rt::exec("C:\\CHILD.EXE", ""), 0); });
    // An empty tail differs from "(not run)", so this also proves that the child started.
    EXPECT_EQ(tail_of(machine(), "CHILD"), "");
    EXPECT_EQ(child_args, "");
}

TEST_F(RtProcessTest, GetenvMatchesWholeNamesAndCutsToTheBuffer) {
    machine().dos().set_env("PATH", "C:\\DOS;C:\\UTIL");
    machine().dos().set_env("PATHEXT", "no");
    native([] {
        // Eight bytes hold seven characters and the terminating null, hence "C:\DOS;". A value
        // that is cut still counts as found.
        char buf[8];
        ASSERT_TRUE(rt::getenv("PATH", buf, sizeof buf));
        EXPECT_STREQ(buf, "C:\\DOS;");
        char big[64];
        ASSERT_TRUE(rt::getenv("PATH", big, sizeof big));
        EXPECT_STREQ(big, "C:\\DOS;C:\\UTIL");
        // PAT is only the beginning of PATH, and the lookup of "path" fails because case counts.
        EXPECT_FALSE(rt::getenv("PAT", big, sizeof big));
        EXPECT_FALSE(rt::getenv("path", big, sizeof big));
        EXPECT_FALSE(rt::getenv("NOTSET", big, sizeof big));
    });
}

}  // namespace
