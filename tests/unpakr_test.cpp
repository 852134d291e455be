// UNPAKR as a whole program on the simulated PC: messages, exit codes, the
// directory step and the copy.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tests/pc_fixture.h"
#include "tests/szdd_builder.h"
#include "tools/pakr/pakr.h"

namespace {

class UnpakrTest : public PcTest {
protected:
    std::string packed(const std::string& data) {
        std::string p = dir() + "/PK.TMP";
        { std::ofstream(p, std::ios::binary) << data; }
        EXPECT_EQ(std::system(("mscompress '" + p + "' >/dev/null 2>&1").c_str()), 0);
        std::string s = read_host(p + "_");
        std::remove(p.c_str());
        std::remove((p + "_").c_str());
        return s;
    }
};

TEST_F(UnpakrTest, WrongArgumentCountPrintsUsage) {
    for (const char* tail : {"", "ONE", "ONE TWO THREE"}) {
        SCOPED_TRACE(tail);
        EXPECT_EQ(run("UNPAKR", tail), 1);
        EXPECT_EQ(output(), "[Usage]: UNPAKR [source file] [destination file]\r\n");
    }
}

TEST_F(UnpakrTest, ExpandsACompressedFileWithItsDate) {
    std::string data(30000, 'q');
    for (size_t i = 0; i < data.size(); i += 7) data[i] = (char)('a' + i % 26);
    put("HZTUNE.EX_", packed(data));
    set_mtime("HZTUNE.EX_", 1500000000);
    EXPECT_EQ(run("UNPAKR", "C:\\HZTUNE.EX_ C:\\HZTUNE.EXE"), 0);
    EXPECT_EQ(output(), "Copying C:\\HZTUNE.EX_ to C:\\HZTUNE.EXE\r\r\n");
    EXPECT_TRUE(get("HZTUNE.EXE") == data);
    EXPECT_EQ(mtime("HZTUNE.EXE"), 1500000000);
}

TEST_F(UnpakrTest, CopiesAPlainFileAndReplacesAnOldDestination) {
    put("PLAIN.TXT", "just text\r\n");
    put("OUT.TXT", "a much longer old file that must not leave a tail behind");
    set_mtime("PLAIN.TXT", 1400000000);
    EXPECT_EQ(run("UNPAKR", "PLAIN.TXT OUT.TXT"), 0);
    EXPECT_EQ(get("OUT.TXT"), "just text\r\n");
    EXPECT_EQ(mtime("OUT.TXT"), 1400000000);
}

TEST_F(UnpakrTest, OpensTheCompressedNameForTheExpandedOne) {
    std::vector<uint8_t> small;
    pakr::compress((const uint8_t*)"vmsel", 5, small, 'E');
    put("VMSEL.EX_", std::string(small.begin(), small.end()));
    EXPECT_EQ(run("UNPAKR", "C:\\VMSEL.EXE C:\\BIN\\VMSEL.EXE"), 0);
    EXPECT_EQ(get("BIN/VMSEL.EXE"), "vmsel");
}

TEST_F(UnpakrTest, DirectoryStep) {
    put("F.TXT", "f");
    mkdir_host("HAVE");
    // An existing directory changes nothing.
    EXPECT_EQ(run("UNPAKR", "C:\\F.TXT C:\\HAVE\\F.TXT"), 0);
    EXPECT_EQ(get("HAVE/F.TXT"), "f");
    // A missing last level is created.
    EXPECT_EQ(run("UNPAKR", "C:\\F.TXT C:\\HAVE\\NEW\\F.TXT"), 0);
    EXPECT_EQ(get("HAVE/NEW/F.TXT"), "f");
    // With its parent missing too, nothing is copied.
    EXPECT_EQ(run("UNPAKR", "C:\\F.TXT C:\\NO\\DEEP\\F.TXT"), 1);
    EXPECT_EQ(output(), "Fail to create directory C:\\NO\\DEEP\r\n");
    EXPECT_FALSE(exists("NO"));
    // The root and the current directory are accepted.
    EXPECT_EQ(run("UNPAKR", "C:\\F.TXT C:\\G.TXT"), 0);
    EXPECT_EQ(run("UNPAKR", "C:\\F.TXT \\H.TXT"), 0);
    EXPECT_EQ(run("UNPAKR", "C:\\F.TXT I.TXT"), 0);
    EXPECT_EQ(get("G.TXT") + get("H.TXT") + get("I.TXT"), "fff");
}

TEST_F(UnpakrTest, FailuresPrintTheirMessageAndExitWithOne) {
    EXPECT_EQ(run("UNPAKR", "C:\\NONE.TXT C:\\OUT.TXT"), 1);
    EXPECT_EQ(output(), "Fail to open C:\\NONE.TXT\r\n");
    EXPECT_FALSE(exists("OUT.TXT"));

    put("F.TXT", "f");
    mkdir_host("ADIR");
    EXPECT_EQ(run("UNPAKR", "C:\\F.TXT C:\\ADIR"), 1);
    EXPECT_EQ(output(), "Fail to create C:\\ADIR\r\n");

    std::string data(20000, 'x');
    for (size_t i = 0; i < data.size(); i++) data[i] = (char)(i * 7 % 251);
    std::string p = packed(data);
    put("CUT.BI_", p.substr(0, p.size() / 2));
    EXPECT_EQ(run("UNPAKR", "C:\\CUT.BI_ C:\\CUT.BIN"), 1);
    EXPECT_EQ(output(), "Copying C:\\CUT.BI_ to C:\\CUT.BIN\r\r\nFail to copy from C:\\CUT.BI_ to C:\\CUT.BIN\r\n");
    EXPECT_TRUE(exists("CUT.BIN"));  // the partial output stays

    // A source the library cannot attach is not an open failure: the copy
    // reports it.
    put("B.BI_", testing_szdd::Builder::header(3, 'B') + "abc");
    EXPECT_EQ(run("UNPAKR", "C:\\B.BI_ C:\\B.BIN"), 1);
    EXPECT_EQ(output(), "Copying C:\\B.BI_ to C:\\B.BIN\r\r\nFail to copy from C:\\B.BI_ to C:\\B.BIN\r\n");
}

TEST_F(UnpakrTest, DiskFullIsACopyFailure) {
    std::string data(60000, 'x');
    for (size_t i = 0; i < data.size(); i++) data[i] = (char)(i * 13 % 256);
    put("BIG.DAT", data);
    disk_full_after(40000);
    EXPECT_EQ(run("UNPAKR", "C:\\BIG.DAT C:\\OUT.DAT"), 1);
    EXPECT_EQ(output(), "Copying C:\\BIG.DAT to C:\\OUT.DAT\r\r\nFail to copy from C:\\BIG.DAT to C:\\OUT.DAT\r\n");
}

}  // namespace
