// A copy whose source and destination are one file, under any spelling DOS
// resolves to the same name: UNPAKR and INSTALL's CopyExpanded refuse it
// before they create anything, and the file stays as it was.  (Both create
// the destination empty before they read the source.)

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "expand/expand.h"
#include "install/files.h"
#include "rt/dos.h"
#include "sim/bios/cp437.h"
#include "tests/pc_fixture.h"
#include "tools/pakr/pakr.h"

namespace {

class SameFileTest : public PcTest {
protected:
    void SetUp() override {
        PcTest::SetUp();
        put("A.BIN", "the only copy of A");
        std::vector<uint8_t> packed;
        pakr::compress((const uint8_t*)"expanded X", 10, packed, 'N');
        put("X.BI_", std::string(packed.begin(), packed.end()));
        put("LONGNAME.BIN", "a long name cut to 8.3");
        mkdir_host("SUB");
        put("SUB/S.TXT", "in SUB");
    }
    // Every file under C: with its contents.
    std::map<std::string, std::string> disk() const {
        std::map<std::string, std::string> all;
        for (const auto& e : std::filesystem::recursive_directory_iterator(dir()))
            all[e.path().string().substr(dir().size())] = e.is_regular_file() ? read_host(e.path()) : "<dir>";
        return all;
    }
    void chdir(const char* to) {
        native([&] { ASSERT_TRUE(rt::dos_chdir(to)); });
    }
};

// Source and destination spellings of one file, the current directory
// being `cwd`.
struct Spelling {
    const char* cwd;
    const char* source;
    const char* dest;
};
const Spelling SAME[] = {
    {"\\", "A.BIN", "A.BIN"},
    {"\\", "X.BI_", ".\\X.BI_"},
    {"\\", "a.bin", "C:\\A.BIN"},
    {"\\", "C:\\SUB\\..\\A.BIN", "A.BIN"},
    {"\\", "C:/A.BIN", "c:\\.\\a.bin"},
    {"\\", "LONGNAME1.BIN", "LONGNAME.BIN"},                // cut to 8.3
    {"\\SUB", "S.TXT", "C:\\SUB\\S.TXT"},                   // the current directory
    {"\\SUB", "..\\A.BIN", "C:\\A.BIN"},
    {"\\SUB", "C:s.txt", "\\SUB\\S.TXT"},                   // the drive's directory
    {"\\", "X.BIN", "X.BI_"},                               // the compressed-name fall-back
    {"\\SUB", "C:\\x.bin", "..\\X.BI_"},
};

TEST_F(SameFileTest, UnpakrRefusesOneFileUnderAnySpelling) {
    for (const Spelling& c : SAME) {
        SCOPED_TRACE(std::string(c.cwd) + "> UNPAKR " + c.source + " " + c.dest);
        chdir(c.cwd);
        auto before = disk();
        EXPECT_EQ(run("UNPAKR", std::string(c.source) + " " + c.dest), 1);
        EXPECT_NE(output().find("Source and destination are the same file"), std::string::npos) << output();
        // Refused before anything is made or printed.
        EXPECT_EQ(output().find("Copying"), std::string::npos) << output();
        EXPECT_TRUE(disk() == before);
    }
}

// Names that only look alike are still copied: a source that exists is
// opened under its own name, whatever its compressed name is.
TEST_F(SameFileTest, UnpakrCopiesBetweenDifferentFiles) {
    put("X.BIN", "plain X");
    EXPECT_EQ(run("UNPAKR", "X.BIN X.BI_"), 0) << output();
    EXPECT_EQ(get("X.BI_"), "plain X");
    EXPECT_EQ(run("UNPAKR", "A.BIN SUB\\A.BIN"), 0) << output();
    EXPECT_EQ(get("SUB/A.BIN"), "the only copy of A");
}

TEST_F(SameFileTest, CopyExpandedRefusesOneFileUnderAnySpelling) {
    struct {
        const char* source_dir;
        const char* source;
        const char* dest_dir;
        const char* dest;
    } cases[] = {
        {"C:\\", "A.BIN", "C:\\", "A.BIN"},
        {"C:\\SUB\\..", "a.bin", "c:\\", "A.BIN"},
        {"C:\\SUB", "S.TXT", "C:\\SUB\\.", "s.txt"},
        {"C:\\", "X.BIN", "C:\\", "X.BI_"},  // the compressed-name fall-back
    };
    for (const auto& c : cases) {
        std::string source = std::string(c.source_dir) + (c.source_dir[std::strlen(c.source_dir) - 1] == '\\' ? "" : "\\") + c.source;
        std::string dest = std::string(c.dest_dir) + (c.dest_dir[std::strlen(c.dest_dir) - 1] == '\\' ? "" : "\\") + c.dest;
        SCOPED_TRACE(source + " -> " + dest);
        auto before = disk();
        unsigned beeps = machine().beeps();
        machine().feed_input(" ");
        int16_t r = 0;
        native([&] { r = install::CopyExpanded(c.source_dir, c.source, c.dest_dir, c.dest); });
        EXPECT_EQ(r, -1);
        // Reported as a failed copy on the status line, with its beep.
        std::string status = sim::cp437_to_utf8(machine().screen_bytes(21));
        EXPECT_NE(status.find("Fail to copy " + source + " to " + dest), std::string::npos) << status;
        EXPECT_EQ(machine().beeps(), beeps + 1);
        EXPECT_EQ(open_handles_after_last_run(), 0);
        EXPECT_TRUE(disk() == before);
    }
}

TEST_F(SameFileTest, ExpandSameFileComparesNamesAsDosResolvesThem) {
    put("X.BIN", "now X.BIN exists: no fall-back");
    native([&] {
        EXPECT_EQ(ExpandSameFile("C:\\SUB\\..\\a.bin", "A.BIN"), 1);
        EXPECT_EQ(ExpandSameFile("A.BIN", "SUB\\A.BIN"), 0);
        EXPECT_EQ(ExpandSameFile("X.BIN", "X.BI_"), 0);
        EXPECT_EQ(ExpandSameFile("NONE.BIN", "NONE.BI_"), 1);  // neither exists: the fall-back would name it
        EXPECT_EQ(ExpandSameFile("SUB", "SUB._"), 0);          // a directory is found, no fall-back
        EXPECT_EQ(ExpandSameFile("A.BIN", "Q:\\A.BIN"), 0);    // no such drive
    });
}

}  // namespace
