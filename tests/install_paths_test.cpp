// The installer's path operations: trimming, joining, and the file check
// the disk and application checks are built on.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install/paths.h"
#include "rt/dos.h"
#include "tests/pc_fixture.h"

namespace {

using namespace install;

// The cases cover blanks at one end, at both ends, inside the text, and strings that are empty or
// become empty. In " a b " the inner blank has to survive.
TEST(InstallPaths, TrimSpacesRemovesOnlyBlanksAtBothEnds) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"  c:\\acadr13  ", "c:\\acadr13"},
        {"A:", "A:"},
        {"   ", ""},
        {"", ""},
        {" a b ", "a b"},
        {"\tA:\t", "\tA:\t"},  // tabs are not blanks here
        {"x   ", "x"},
        {"   x", "x"},
    };
    for (const auto& c : cases) {
        // TrimSpaces edits its argument in place, so each case works on a writable copy and c.in
        // stays intact for the failure message. strcpy checks no length: a new case must fit in 64
        // bytes with its terminator.
        char buf[64];
        std::strcpy(buf, c.in);
        TrimSpaces(buf);
        EXPECT_STREQ(buf, c.out) << "[" << c.in << "]";
    }
}

// An empty directory gets no backslash, because "\ACAD.EXE" would name the root instead of the
// current directory.
TEST(InstallPaths, JoinPathAddsOneBackslashUnlessThereIsOne) {
    struct {
        const char* dir;
        const char* name;
        const char* out;
    } cases[] = {
        {"A:", "UNPAKR.EXE", "A:\\UNPAKR.EXE"},  // the root of A:, not its current directory
        {"A:\\", "UNPAKR.EXE", "A:\\UNPAKR.EXE"},
        {"C:\\UTIL\\", "VMSEL.EXE", "C:\\UTIL\\VMSEL.EXE"},
        {"C:\\UTIL", "VMSEL.EXE", "C:\\UTIL\\VMSEL.EXE"},
        {"", "ACAD.EXE", "ACAD.EXE"},
        {"\\MORVIK", "6X9.FNT", "\\MORVIK\\6X9.FNT"},
        {"C:\\ACADR13", "DOS", "C:\\ACADR13\\DOS"},
    };
    for (const auto& c : cases) {
        char out[PATH_SIZE];
        JoinPath(out, c.dir, c.name);
        EXPECT_STREQ(out, c.out);
    }
}

TEST(InstallPaths, JoinPathIntoItsOwnDirectoryAndCutAtTheBuffer) {
    char path[PATH_SIZE] = "C:\\ACADR13";
    // Output and directory are the same buffer here, so JoinPath must not overwrite the directory
    // before it has used it. The second call extends the result of the first.
    JoinPath(path, path, "DOS");
    JoinPath(path, path, "ACAD.EXE");
    EXPECT_STREQ(path, "C:\\ACADR13\\DOS\\ACAD.EXE");

    // Longer than the buffer: cut to PATH_SIZE - 1, nothing written past it.
    char big[PATH_SIZE + 16];
    // The marker bytes make a stray write visible. Uncut, the join would need 120 + 1 + 8
    // characters and a terminator, 130 bytes, which still fits inside the 16 spare bytes.
    std::memset(big, '#', sizeof big);
    std::string dir(120, 'D');
    JoinPath(big, dir.c_str(), "NAME.EXT");
    EXPECT_EQ(std::strlen(big), PATH_SIZE - 1u);
    // 120 + 1 + 6 = 127 characters remain, so the cut takes "XT" off the extension.
    EXPECT_EQ(std::string(big), dir + "\\NAME.E");
    EXPECT_EQ(big[PATH_SIZE], '#');
}

class InstallFileTest : public PcTest {};

TEST_F(InstallFileTest, FileExistsFindsOrdinaryFilesAndNeedsEveryAskedBit) {
    mkdir_host("ACADR13/DOS");
    for (const char* n : {"PLAIN.EXE", "RO.EXE", "ARCH.EXE", "HIDDEN.EXE", "SYSTEM.EXE"}) put(n, "x");
    native([] {
        PcTest::set_attributes("C:\\RO.EXE", rt::DOS_ATTR_READONLY);
        PcTest::set_attributes("C:\\ARCH.EXE", rt::DOS_ATTR_ARCHIVE);
        PcTest::set_attributes("C:\\HIDDEN.EXE", rt::DOS_ATTR_HIDDEN);
        PcTest::set_attributes("C:\\SYSTEM.EXE", rt::DOS_ATTR_SYSTEM);
        struct {
            const char* path;
            // With 0, hidden, system and directory entries are refused while read-only and archive
            // files pass. A DOS search given the directory bit also returns ordinary files, so
            // PLAIN.EXE asked for as a directory shows that the found entry's own bits count.
            uint16_t attrs;
            int16_t want;
        } cases[] = {
            {"C:\\PLAIN.EXE", 0, 1},
            {"c:\\plain.exe", 0, 1},
            {"C:\\RO.EXE", 0, 1},
            {"C:\\ARCH.EXE", 0, 1},
            {"C:\\HIDDEN.EXE", 0, 0},
            {"C:\\SYSTEM.EXE", 0, 0},
            {"C:\\ACADR13\\DOS", 0, 0},  // a directory is no file
            {"C:\\NONE.EXE", 0, 0},
            {"C:\\NODIR\\PLAIN.EXE", 0, 0},
            {"Q:\\PLAIN.EXE", 0, 0},  // no such drive
            // Asked bits must all be there.
            {"C:\\RO.EXE", rt::DOS_ATTR_READONLY, 1},
            {"C:\\PLAIN.EXE", rt::DOS_ATTR_READONLY, 0},
            {"C:\\HIDDEN.EXE", rt::DOS_ATTR_HIDDEN, 1},
            {"C:\\ACADR13\\DOS", rt::DOS_ATTR_DIRECTORY, 1},
            {"C:\\PLAIN.EXE", rt::DOS_ATTR_DIRECTORY, 0},
        };
        for (const auto& c : cases) EXPECT_EQ(FileExists(c.path, c.attrs), c.want) << c.path << " " << c.attrs;
    });
}

}  // namespace
