// UNPAKR as a whole program on the simulated PC: messages, exit codes, the
// directory step and the copy.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include "rt/dos.h"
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
    EXPECT_FALSE(exists("CUT.BIN"));  // no partial output is left

    // A source the library cannot attach is not an open failure: the copy
    // reports it.
    put("B.BI_", testing_szdd::Builder::header(3, 'B') + "abc");
    EXPECT_EQ(run("UNPAKR", "C:\\B.BI_ C:\\B.BIN"), 1);
    EXPECT_EQ(output(), "Copying C:\\B.BI_ to C:\\B.BIN\r\r\nFail to copy from C:\\B.BI_ to C:\\B.BIN\r\n");
}

// The copy is made beside the destination under a name of its own and
// takes the destination's place when whole: files that already have such
// a name (the source among them) are left alone, a read-only destination
// is refused before anything is made, and a device is written straight to.
TEST_F(UnpakrTest, TheCopyTakesTheDestinationsPlaceWhenWhole) {
    put("UNPAKR.$$0", "a file of the user's");
    put("UNPAKR.$$1", "the source");
    put("OUT.BIN", "old");
    EXPECT_EQ(run("UNPAKR", "UNPAKR.$$1 OUT.BIN"), 0) << output();
    EXPECT_EQ(get("OUT.BIN"), "the source");
    EXPECT_EQ(get("UNPAKR.$$0"), "a file of the user's");
    EXPECT_EQ(get("UNPAKR.$$1"), "the source");
    EXPECT_FALSE(exists("UNPAKR.$$2"));

    put("RO.BIN", "read-only");
    native([&] { set_attributes("C:\\RO.BIN", rt::DOS_ATTR_READONLY); });
    EXPECT_EQ(run("UNPAKR", "UNPAKR.$$1 RO.BIN"), 1);
    EXPECT_NE(output().find("Fail to create RO.BIN"), std::string::npos) << output();
    EXPECT_EQ(output().find("Copying"), std::string::npos) << output();
    EXPECT_EQ(get("RO.BIN"), "read-only");
    EXPECT_FALSE(exists("UNPAKR.$$2"));

    std::vector<uint8_t> small;
    pakr::compress((const uint8_t*)"shown on the screen", 19, small, 'T');
    put("NOTE.TX_", std::string(small.begin(), small.end()));
    EXPECT_EQ(run("UNPAKR", "NOTE.TX_ CON"), 0) << output();
    EXPECT_NE(output().find("Copying NOTE.TX_ to CON\rshown on the screen"), std::string::npos) << output();
    EXPECT_EQ(run("UNPAKR", "NOTE.TX_ NUL"), 0) << output();
    EXPECT_FALSE(exists("UNPAKR.$$2"));
    EXPECT_FALSE(exists("CON"));
    EXPECT_FALSE(exists("NUL"));
}

TEST_F(UnpakrTest, DiskFullIsACopyFailure) {
    std::string data(60000, 'x');
    for (size_t i = 0; i < data.size(); i++) data[i] = (char)(i * 13 % 256);
    put("BIG.DAT", data);
    disk_full_after(40000);
    EXPECT_EQ(run("UNPAKR", "C:\\BIG.DAT C:\\OUT.DAT"), 1);
    EXPECT_EQ(output(), "Copying C:\\BIG.DAT to C:\\OUT.DAT\r\r\nFail to copy from C:\\BIG.DAT to C:\\OUT.DAT\r\n");
}

// UNPAKR under the faults a DOS disk can show.  Each row is run twice: with
// a good old destination, which must be left exactly as it was, and with
// none, where nothing may be left (no truncated, empty or partial file, no
// temporary file).  Nothing else on the disks changes either.  The user is
// told the row's message (on a drive that is not ready, after DOS's own
// "Not ready" question) and the exit code is 1.
TEST_F(UnpakrTest, FaultsLeaveTheOldDestinationOrNothing) {
    std::string data(60000, 'x');
    for (size_t i = 0; i < data.size(); i++) data[i] = (char)((i * 7 + i / 300) % 251);
    std::vector<uint8_t> packed;
    pakr::compress((const uint8_t*)data.data(), data.size(), packed, 'N');
    const std::string big(packed.begin(), packed.end());
    mkdir_host("FLOPPY");
    machine().mount('A', host("FLOPPY"));
    struct Row {
        const char* fault;
        const char* source;
        const char* dest;
        std::function<void()> inject;
        const char* message;
        bool dos_asks;  // DOS's "Not ready ... Abort, Retry, Fail?" comes first
    };
    const Row rows[] = {
        {"disk full", "C:\\BIG.BI_", "C:\\OUT.BIN", [&] { disk_full_after(20000); },
         "Fail to copy from C:\\BIG.BI_ to C:\\OUT.BIN", false},
        {"write error", "C:\\BIG.BI_", "C:\\OUT.BIN", [&] { machine().dos().fail_next_write(); },
         "Fail to copy from C:\\BIG.BI_ to C:\\OUT.BIN", false},
        {"read error", "C:\\BIG.BI_", "C:\\OUT.BIN", [&] { read_error_on("BIG.BI_", 3000); },
         "Fail to copy from C:\\BIG.BI_ to C:\\OUT.BIN", false},
        {"compressed data cut short", "C:\\CUT.BI_", "C:\\OUT.BIN", [] {},
         "Fail to copy from C:\\CUT.BI_ to C:\\OUT.BIN", false},
        {"write-protected disk", "C:\\BIG.BI_", "C:\\OUT.BIN", [&] { machine().dos().set_write_protected('C', true); },
         "Fail to create C:\\OUT.BIN", false},
        {"little memory", "C:\\BIG.BI_", "C:\\OUT.BIN", [&] { set_free_paragraphs(300); },
         "Fail to copy from C:\\BIG.BI_ to C:\\OUT.BIN", false},
        {"source drive not ready", "A:\\BIG.BI_", "C:\\OUT.BIN", [&] { machine().dos().set_drive_ready('A', false); },
         "Fail to open A:\\BIG.BI_", true},
        {"destination drive not ready", "C:\\BIG.BI_", "A:\\OUT.BIN",
         [&] { machine().dos().set_drive_ready('A', false); }, "Fail to create A:\\OUT.BIN", true},
    };
    auto disk = [&] {
        std::map<std::string, std::string> all;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir()))
            all[e.path().string().substr(dir().size())] = e.is_regular_file() ? read_host(e.path()) : "<dir>";
        return all;
    };
    for (const Row& row : rows) {
        for (bool old : {true, false}) {
            SCOPED_TRACE(std::string(row.fault) + (old ? ", over an old destination" : ", no destination before"));
            put("BIG.BI_", big);
            put("FLOPPY/BIG.BI_", big);
            put("CUT.BI_", big.substr(0, big.size() / 2));
            std::string out_host = row.dest[0] == 'A' ? "FLOPPY/OUT.BIN" : "OUT.BIN";
            std::remove(host(out_host).c_str());
            if (old) put(out_host, "the good old destination");
            auto before = disk();
            row.inject();
            // DOS's question waits for the user's key: F fails the call.
            if (row.dos_asks) machine().feed_input("F");
            EXPECT_EQ(run("UNPAKR", std::string(row.source) + " " + row.dest), 1);
            clear_faults();
            std::string said = output();
            size_t at = said.find(row.message);
            EXPECT_NE(at, std::string::npos) << said;
            size_t asked = said.find("Not ready reading drive A");
            EXPECT_EQ(asked != std::string::npos, row.dos_asks) << said;
            if (row.dos_asks) {
                EXPECT_LT(asked, at) << said;
            }
            EXPECT_TRUE(disk() == before);
            if (old) {
                EXPECT_EQ(get(out_host), "the good old destination");
            } else {
                EXPECT_FALSE(exists(out_host));
            }
        }
    }
}

}  // namespace
