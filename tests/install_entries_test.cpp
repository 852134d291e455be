// The installer's table of entries: a row for each menu entry and none
// beyond, each row whole.  What the rows do is pinned by the runs of
// install_test.cpp and install_work_test.cpp.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "install/entries.h"
#include "install/files.h"

namespace {

using namespace install;

TEST(InstallEntries, OnlyTheMenusEntryNumbersHaveARow) {
    for (int n : {0, ENTRY_COUNT + 1, 255}) EXPECT_EQ(FindEntry((uint8_t)n), nullptr) << n;
    std::set<const InstallerEntry*> rows;
    for (int n = 1; n <= ENTRY_COUNT; n++) {
        SCOPED_TRACE(n);
        const InstallerEntry* e = FindEntry((uint8_t)n);
        ASSERT_NE(e, nullptr);
        rows.insert(e);
    }
    EXPECT_EQ(rows.size(), static_cast<size_t>(ENTRY_COUNT));
    EXPECT_EQ(RunEntryWork(0), 0);
    EXPECT_EQ(RunEntryWork(ENTRY_COUNT + 1), 0);
}

TEST(InstallEntries, EveryRowIsWhole) {
    std::set<EntryRoutine> routines;
    for (int n = 1; n <= ENTRY_COUNT; n++) {
        SCOPED_TRACE(n);
        const InstallerEntry& e = *FindEntry((uint8_t)n);
        EXPECT_NE(e.dest, nullptr);
        EXPECT_NE(e.source, nullptr);
        ASSERT_NE(e.routine, nullptr);
        routines.insert(e.routine);
        // A check file comes with the message that tells it is missing.
        EXPECT_EQ(e.check == nullptr, e.missing == nullptr);
        if (e.config) {
            EXPECT_NE(e.config[0], nullptr);
        }
        // Only the ADI entries write a launch batch file; a display
        // configuration is removed only for one.
        bool adi = n >= ENTRY_ACAD_R12 && n <= ENTRY_3DSTUDIO;
        EXPECT_EQ(e.launch != nullptr, adi);
        if (e.display_config) {
            EXPECT_NE(e.launch, nullptr);
        }
    }
    // Each entry does its own work.
    EXPECT_EQ(routines.size(), static_cast<size_t>(ENTRY_COUNT));
    EXPECT_EQ(FindEntry(ENTRY_3DSTUDIO)->routine, &Install3DStudio);
    EXPECT_EQ(FindEntry(ENTRY_UTILITIES)->routine, &InstallUtilities);
}

}  // namespace
