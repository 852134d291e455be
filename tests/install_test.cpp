// INSTALL on the simulated PC, driven by keys: the main screen and its menu,
// the help box, the DOS shell, the path dialogs and their checks, and the
// install sequence around the entry routines; the screen compared with the
// installer's layout each time the program waits for a key.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "install/paths.h"
#include "rt/dos.h"
#include "tests/install_fixture.h"

namespace {

using namespace keys;
using namespace layout;

const char* const MENU_TEXTS[15] = {
    "Utilities",          "Lotus 1-2-3 Driver", "Word Driver",        "Word Perfect Driver",
    "Generic CADD Driver", "Cadvance Driver",    "VersaCad Driver",    "CadKey Driver",
    "DataCad Driver",     "AutoCAD R12 Driver", "AutoCAD R13 Driver", "AutoShade Driver",
    "3D Studio Driver",   "MicroStation V4.0 Driver", "MicroStation V5.0 Driver",
};
// The second row of each entry's information text.
const char* const INFO_TITLE[15] = {
    "             Utilities",          "          Lotus 1-2-3 Driver",    "          Word Driver",
    "         Word Perfect Driver",     "       Generic CADD Driver",       "         Cadvance Driver",
    "           VersaCad Driver",       "          CadKey Driver",         "           DataCad Driver",
    "     AutoCAD R12 ADI 4.2 Driver",  "     AutoCAD R13 ADI 4.2 Driver",  "      AutoShade ADI 4.2 Driver",
    "     3D Studio ADI 4.2 Driver",    "      MicroStation V4.0 Driver",   "      MicroStation V5.0 Driver",
};

std::string pad(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

class InstallRunTest : public InstallTest {
protected:
    void SetUp() override {
        InstallTest::SetUp();
        mkdir_host("FLOPPY");
        machine().mount('A', host("FLOPPY"));
    }
    // The disk INSTALL recognises, with (empty, uncompressed) files under
    // the disk names of the entries these tests install.
    void source_disk() {
        file("FLOPPY/UNPAKR.EXE");
        for (const char* f : {"UTILITY/VMSEL.EX_", "UTILITY/SLEEPON.EX_", "UTILITY/HZTUNE.EX_", "UTILITY/HZTUNE.CF_",
                              "UTILITY/HZTUNE.IN_", "CADKEY/CK_K58.EX_", "CADKEY/DL_K58.EX_", "CADKEY/GRDEV.DA_",
                              "CADKEY/DRIVERS.G_2", "CADKEY/DRIVERS.G_4", "ADI42/RCP_Q7.E_P", "ADI42/NEWQ7I.LG_",
                              "ADI42/MORVIK.LG_", "ADI42/12X20.FN_", "ADI42/12X24.FN_", "ADI42/15X25.FN_",
                              "ADI42/16X30.FN_", "ADI42/6X9.FN_", "ADI42/8X16.FN_", "ADI42/9X15.FN_"})
            file(std::string("FLOPPY/") + f);
    }
    // An empty file, its directories made as needed.
    void file(const std::string& rel) {
        std::filesystem::create_directories(std::filesystem::path(host(rel)).parent_path());
        put(rel, "");
    }

    // The main screen with the bar on entry `bar` (1..15) and that entry's
    // information text, the status line blank, the cursor hidden.
    void expect_menu(const Shot& s, int bar) {
        SCOPED_TRACE("menu with the bar on entry " + std::to_string(bar));
        EXPECT_EQ(s.line(0), "┌" + repeat("─", 78) + "┐");
        EXPECT_EQ(s.line(1), "│         DOS Utilities and Drivers Installation Program Version 1.00          │");
        EXPECT_EQ(s.line(2), "├" + repeat("─", 78) + "┤");
        EXPECT_EQ(s.line(20), "├" + repeat("─", 78) + "┤");
        EXPECT_EQ(s.line(21), "│" + std::string(78, ' ') + "│");
        EXPECT_EQ(s.line(23), "│      [F1]:Help     [ENTER]:Select     [Ctrl-D]:DOS Shell     [ESC]:Exit      │");
        EXPECT_EQ(s.line(24), "└" + repeat("─", 78) + "┘");
        for (int r : {0, 1, 2, 20, 22, 23, 24}) EXPECT_TRUE(s.filled(0, r, 79, r, MAIN)) << "row " << r;
        for (int r = 3; r <= 19; r++) {
            EXPECT_EQ(s.attr(r, 0), MAIN);
            EXPECT_EQ(s.attr(r, 79), MAIN);
        }
        // Menu box and its entries.
        EXPECT_EQ(s.text(3, 1, 39), "╔═  Menu  " + repeat("═", 28) + "╗");
        EXPECT_EQ(s.text(19, 1, 39), "╚" + repeat("═", 37) + "╝");
        for (int n = 1; n <= 15; n++) {
            EXPECT_EQ(s.text(n + 3, 1, 39), "║" + pad(std::string(" ") + MENU_TEXTS[n - 1], 37) + "║");
            EXPECT_TRUE(s.filled(BAR_LEFT, n + 3, BAR_RIGHT, n + 3, n == bar ? BAR : MENU)) << "entry " << n;
            EXPECT_EQ(s.attr(n + 3, 1), MENU);
            EXPECT_EQ(s.attr(n + 3, 39), MENU);
        }
        EXPECT_TRUE(s.filled(1, 3, 39, 3, MENU));
        EXPECT_TRUE(s.filled(1, 19, 39, 19, MENU));
        // Information box with the entry's text.
        EXPECT_EQ(s.text(3, 40, 39), "╔═  Information  " + repeat("═", 21) + "╗");
        EXPECT_EQ(s.text(19, 40, 39), "╚" + repeat("═", 37) + "╝");
        EXPECT_TRUE(s.filled(INFO_LEFT, 3, INFO_RIGHT, 19, INFO));
        EXPECT_EQ(s.text(4, 41, 37), std::string(37, ' '));
        EXPECT_EQ(s.text(5, 41, 37), pad(INFO_TITLE[bar - 1], 37));
        EXPECT_EQ(s.text(18, 41, 37), std::string(37, ' '));
        // Status line.
        EXPECT_TRUE(s.filled(1, STATUS_LINE, 78, STATUS_LINE, STATUS));
        EXPECT_EQ(s.shape, CURSOR_HIDDEN);
    }
    static std::string repeat(const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; i++) out += s;
        return out;
    }
    // A dialog box at columns 20..63, rows 8..14 with `prompt` on row 10,
    // its shadow, and the edit field showing `field` with the cursor on
    // its first character.
    void expect_dialog(const Shot& s, const std::string& prompt, const std::string& field) {
        SCOPED_TRACE("dialog " + prompt);
        EXPECT_EQ(s.text(8, 20, 44), "╔" + repeat("═", 42) + "╗");
        EXPECT_EQ(s.text(9, 20, 44), "║" + std::string(42, ' ') + "║");
        EXPECT_EQ(s.text(10, 20, 44), "║" + pad(prompt, 42) + "║");
        EXPECT_EQ(s.text(14, 20, 44), "╚" + repeat("═", 42) + "╝");
        EXPECT_TRUE(s.filled(20, 8, 63, 11, DIALOG));
        EXPECT_TRUE(s.filled(20, 13, 63, 14, DIALOG));
        EXPECT_TRUE(s.filled(20, 12, 22, 12, DIALOG));
        EXPECT_TRUE(s.filled(61, 12, 63, 12, DIALOG));
        EXPECT_TRUE(s.filled(FIELD_LEFT, FIELD_ROW, FIELD_RIGHT, FIELD_ROW, FIELD));
        EXPECT_EQ(s.text(FIELD_ROW, FIELD_LEFT, 38), pad(field, 38));
        EXPECT_TRUE(s.filled(21, 15, 65, 15, PLAIN));  // shadow
        EXPECT_TRUE(s.filled(64, 9, 65, 14, PLAIN));
        EXPECT_EQ(s.attr(15, 66), INFO);  // no further
        EXPECT_EQ(s.attr(8, 64), INFO);   // the top row casts none
        EXPECT_EQ(s.cursor.row, FIELD_ROW);
        EXPECT_EQ(s.cursor.col, FIELD_LEFT);
        EXPECT_EQ(s.shape, CURSOR_NORMAL);
    }
    std::string status(const Shot& s) { return s.text(STATUS_LINE, 1, 78); }
    std::string status_now() { return pad(machine().screen_line(STATUS_LINE).substr(3), 78); }
};

TEST_F(InstallRunTest, StartsOnTheMainScreenAndEscLeavesAClearScreen) {
    type({ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), 1u);
    expect_menu(at(0), 1);
    EXPECT_EQ(at(0).text(7, 41, 37), pad("  . VMSEL   - switch display mode", 37));
    // Exit: blank light grey on black, normal cursor at the top left.
    Shot end = shot();
    for (int r = 0; r < 25; r++) EXPECT_EQ(machine().screen_line(r), "") << "row " << r;
    EXPECT_TRUE(end.filled(0, 0, 79, 24, PLAIN));
    EXPECT_EQ(end.cursor.row, 0);
    EXPECT_EQ(end.cursor.col, 0);
    EXPECT_EQ(end.shape, CURSOR_NORMAL);
}

TEST_F(InstallRunTest, UpAndDownMoveTheBarWithoutWrapping) {
    std::vector<std::string> ks = {UP};
    for (int i = 0; i < 15; i++) ks.push_back(DOWN);
    ks.push_back(UP);
    ks.push_back(ESC);
    type(ks);
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    expect_menu(at(1), 1);  // Up on the first entry: nothing
    for (int n = 2; n <= 15; n++) expect_menu(at(n), n);
    expect_menu(at(16), 15);  // Down on the last one: nothing
    expect_menu(at(17), 14);
    // Esc paints the bar's row back before the screen is cleared; the
    // other keys left the screen as it was.
    EXPECT_TRUE(at(1) == at(0));
    EXPECT_TRUE(at(16) == at(15));
}

TEST_F(InstallRunTest, OtherKeysChangeNothing) {
    type({DOWN, "a", TAB, PGUP, "\x7f", std::string("\0\x44", 2), HOME, "\x01", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    for (size_t k = 2; k <= 8; k++) EXPECT_TRUE(at(k) == at(1)) << "after key " << k - 1;
    expect_menu(at(8), 2);
}

TEST_F(InstallRunTest, F1ShowsTheHelpBoxWithAPromptAndABeep) {
    type({DOWN, DOWN, F1, "x", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    const Shot& help = at(3);
    EXPECT_EQ(help.text(6, 20, 44), "╔═  Help  " + repeat("═", 33) + "╗");
    EXPECT_EQ(help.text(8, 20, 44), "║          Usage of Installation:          ║");
    EXPECT_EQ(help.text(13, 20, 44), "║ . Ctrl-D key:  Shell to DOS. Type \"Exit\" ║");
    EXPECT_EQ(help.text(16, 20, 44), "╚" + repeat("═", 42) + "╝");
    EXPECT_TRUE(help.filled(20, 6, 63, 16, DIALOG));
    EXPECT_TRUE(help.filled(21, 17, 65, 17, PLAIN));
    EXPECT_TRUE(help.filled(64, 7, 65, 16, PLAIN));
    EXPECT_EQ(help.attr(6, 64), INFO);  // the top row casts no shadow
    EXPECT_EQ(status(help), pad("Press any key to continue.", 78));
    EXPECT_EQ(help.beeps, at(2).beeps + 1);
    // Any key: the menu is drawn again, the bar where it was.
    expect_menu(at(4), 3);
}

// The DOS shell: a COMMAND.COM that records what the user saw when it
// started, and may move the current drive and directory.
struct ShellSeen {
    int runs = 0;
    Shot screen;
    std::string path;
    std::string tail;
};
ShellSeen shell_seen;
std::function<void()> shell_action;
std::function<Shot()> shell_shot;

int shell_main(int argc, char** argv) {
    shell_seen.runs++;
    shell_seen.screen = shell_shot();
    shell_seen.path = argv[0];
    shell_seen.tail = argc > 1 ? argv[1] : "";
    if (shell_action) shell_action();
    return 0;
}

class InstallShellTest : public InstallRunTest {
protected:
    void SetUp() override {
        InstallRunTest::SetUp();
        shell_seen = ShellSeen();
        shell_action = nullptr;
        shell_shot = [this] { return shot(); };
        register_test_program("COMMAND", shell_main);
    }
    void TearDown() override {
        shell_shot = nullptr;
        shell_action = nullptr;
        InstallRunTest::TearDown();
    }
};

TEST_F(InstallShellTest, CtrlDRunsCommandComOnAClearedScreenAndRedrawsTheMenu) {
    put("COMMAND.COM", "");
    type({DOWN, CTRL_D, ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    ASSERT_EQ(shell_seen.runs, 1);
    EXPECT_EQ(shell_seen.path, "C:\\COMMAND.COM");
    EXPECT_EQ(shell_seen.tail, "");
    const Shot& s = shell_seen.screen;
    EXPECT_TRUE(s.filled(0, 0, 79, 24, PLAIN));
    for (int r = 0; r < 25; r++) EXPECT_EQ(s.bytes[r], std::string(80, ' ')) << "row " << r;
    EXPECT_EQ(s.cursor.row, 0);
    EXPECT_EQ(s.cursor.col, 0);
    EXPECT_EQ(s.shape, CURSOR_NORMAL);
    expect_menu(at(2), 2);
}

TEST_F(InstallShellTest, CommandComIsLookedForAlongPathNotThroughItsVariable) {
    mkdir_host("DOS");
    mkdir_host("BIN");
    file("BIN/COMMAND.COM");
    file("DOS/COMMAND.COM");
    put("SHELL.COM", "");
    machine().dos().set_env("COMSPEC", "C:\\SHELL.COM");
    machine().dos().set_env("PATH", "C:\\NONE; C:\\DOS\\ ;C:\\BIN");
    type({CTRL_D, ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(shell_seen.runs, 1);
    EXPECT_EQ(shell_seen.path, "C:\\DOS\\COMMAND.COM");
}

TEST_F(InstallShellTest, NoCommandComAnywhereIsSilent) {
    machine().dos().set_env("PATH", "C:\\DOS");
    type({CTRL_D, ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    EXPECT_EQ(shell_seen.runs, 0);
    expect_menu(at(1), 1);
}

TEST_F(InstallShellTest, EscGivesBackTheStartDriveAndDirectory) {
    mkdir_host("OTHER");
    file("WORK/COMMAND.COM");
    native([] { ASSERT_TRUE(rt::dos_chdir("\\WORK")); });
    // The shell moves C: to another directory and makes A: current; DOS
    // keeps both for every process.
    shell_action = [] {
        ASSERT_TRUE(rt::dos_chdir("C:\\OTHER"));
        rt::dos_set_drive(0);
    };
    type({CTRL_D, ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(shell_seen.runs, 1);
    EXPECT_EQ(shell_seen.path, "C:\\WORK\\COMMAND.COM");
    EXPECT_EQ(machine().dos().current_drive(), 'C');
    EXPECT_EQ(machine().dos().current_dir('C'), "\\WORK");
}

// --- The install sequence and the path dialogs -----------------------------

const std::string SOURCE_PROMPT = " The path of Utilities and Drivers Disk:";

std::vector<std::string> repeat_key(const std::string& k, int n) { return std::vector<std::string>(n, k); }
std::vector<std::string> chars(const std::string& text) {
    std::vector<std::string> out;
    for (char c : text) out.push_back(std::string(1, c));
    return out;
}
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(InstallRunTest, AnEntryAsksBothPathsAndEndsWithTheCompletionBox) {
    source_disk();
    type({ENTER, ENTER, ENTER, " ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    // The source dialog over the menu, whose bar stays on the entry.
    expect_dialog(at(1), SOURCE_PROMPT, "A:\\");
    EXPECT_TRUE(at(1).filled(BAR_LEFT, 4, 19, 4, BAR));
    EXPECT_EQ(status(at(1)), std::string(78, ' '));
    expect_dialog(at(2), "  The destination of Utilities:", "C:\\UTIL");
    EXPECT_EQ(status(at(2)), std::string(78, ' '));
    // The completion box over the redrawn main screen, bar and information
    // of the entry, the prompt and a beep.
    const Shot& done = at(3);
    EXPECT_EQ(done.text(8, 15, 51), "╔" + repeat("═", 49) + "╗");
    EXPECT_EQ(done.text(9, 15, 51), "║" + std::string(49, ' ') + "║");
    EXPECT_EQ(done.text(11, 15, 51), "║            Installation completely !            ║");
    EXPECT_EQ(done.text(14, 15, 51), "╚" + repeat("═", 49) + "╝");
    EXPECT_TRUE(done.filled(15, 8, 65, 14, DIALOG));
    EXPECT_TRUE(done.filled(16, 15, 67, 15, PLAIN));
    EXPECT_TRUE(done.filled(66, 9, 67, 14, PLAIN));
    EXPECT_EQ(done.attr(8, 66), INFO);
    // The main screen was drawn afresh for it: no bar, no information.
    EXPECT_TRUE(done.filled(BAR_LEFT, 4, BAR_RIGHT, 7, MENU));
    EXPECT_TRUE(done.filled(BAR_LEFT, 8, 14, 18, MENU));
    EXPECT_EQ(done.text(5, 41, 37), std::string(37, ' '));
    EXPECT_EQ(status(done), pad("Press any key to continue.", 78));
    EXPECT_EQ(done.beeps, at(2).beeps + 1);
    EXPECT_EQ(done.shape, CURSOR_HIDDEN);
    expect_menu(at(4), 1);
    EXPECT_STREQ(install::SourceEntry, "A:\\");
    EXPECT_STREQ(install::SourceDir, "A:\\UTILITY");
    EXPECT_STREQ(install::DestDir, "C:\\UTIL");
}

TEST_F(InstallRunTest, TheBarComesBackOnTheEntryLastInstalled) {
    source_disk();
    file("MTEC/DCAD.EXE");
    type(repeat_key(DOWN, 8) + std::vector<std::string>{ENTER, ENTER, ENTER, " ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    expect_dialog(at(10), "  The path of DataCad:", "C:\\MTEC");
    expect_menu(at(12), 9);
    EXPECT_STREQ(install::SourceDir, "A:\\CADKEY");  // DataCAD's files lie beside CADKEY's
}

TEST_F(InstallRunTest, ALowerCaseDriveIsUpperCasedAndJoinedToTheRoot) {
    source_disk();
    // Three Dels empty the field; "a:" is checked as A:\UNPAKR.EXE.
    type(std::vector<std::string>{ENTER} + repeat_key(DEL, 3) + chars("a:") +
         std::vector<std::string>{ENTER, ESC, ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    expect_dialog(at(7), "  The destination of Utilities:", "C:\\UTIL");
    EXPECT_STREQ(install::SourceEntry, "A:");
    EXPECT_STREQ(install::SourceDir, "A:\\UTILITY");
}

TEST_F(InstallRunTest, TheDiskCheckLooksAtTheRootOfADriveNotItsCurrentDirectory) {
    mkdir_host("FLOPPY/SUB");
    put("FLOPPY/SUB/UNPAKR.EXE", "expander");
    native([] { ASSERT_TRUE(rt::dos_chdir("A:\\SUB")); });
    type(std::vector<std::string>{ENTER} + repeat_key(DEL, 3) + chars("a:") + std::vector<std::string>{ENTER} +
         repeat_key(DEL, 2) + chars("a:\\sub") + std::vector<std::string>{ENTER, ESC, ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    EXPECT_EQ(status(at(7)), pad("Cannot find Utilities & Drivers Disk", 78));
    expect_dialog(at(7), SOURCE_PROMPT, "A:");
    expect_dialog(at(16), "  The destination of Utilities:", "C:\\UTIL");
    EXPECT_STREQ(install::SourceDir, "A:\\SUB\\UTILITY");
}

TEST_F(InstallRunTest, AMissingSourceDiskKeepsTheDialogUntilEsc) {
    type({ENTER, ENTER, ESC, ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    // The message stays on the status line while the user edits again;
    // no beep, no key wait.
    expect_dialog(at(2), SOURCE_PROMPT, "A:\\");
    EXPECT_EQ(status(at(2)), pad("Cannot find Utilities & Drivers Disk", 78));
    EXPECT_EQ(at(2).beeps, 0u);
    // Esc: back to the menu, with no message.
    expect_menu(at(3), 1);
    EXPECT_STREQ(install::SourceDir, "A:\\");
}

TEST_F(InstallRunTest, AnEmptySourcePathIsTakenWithoutACheck) {
    // No disk in A:.  Blanks only: accepted, the files are read from the
    // previous source directory (A:\ at first).
    type(std::vector<std::string>{ENTER} + repeat_key(DEL, 3) + chars("   ") +
         std::vector<std::string>{ENTER, ESC, ENTER, ESC, ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    expect_dialog(at(8), "  The destination of Utilities:", "C:\\UTIL");
    EXPECT_EQ(status(at(8)), std::string(78, ' '));
    EXPECT_STREQ(install::SourceDir, "A:\\");
    // The next source dialog offers what was left: nothing.
    expect_dialog(at(10), SOURCE_PROMPT, "");
}

TEST_F(InstallRunTest, TheSourceTextIsKeptFromOneDialogToTheNextAlsoAfterEsc) {
    type(std::vector<std::string>{ENTER} + repeat_key(DEL, 3) + chars("c:\\disk") +
         std::vector<std::string>{ESC, DOWN, ENTER, ESC, ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    // As typed: it was neither trimmed nor upper-cased.
    expect_dialog(at(14), SOURCE_PROMPT, "c:\\disk");
    EXPECT_STREQ(install::SourceEntry, "c:\\disk");
}

TEST_F(InstallRunTest, TheDestinationStartsFromTheEntrysDefaultEveryTime) {
    source_disk();
    // Utilities into C:\UTIL\ (kept as typed), then the dialog again.
    type({ENTER, ENTER, END, "\\", ENTER, " ", ENTER, ENTER, ESC, ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    expect_menu(at(6), 1);
    expect_dialog(at(8), "  The destination of Utilities:", "C:\\UTIL");
    EXPECT_STREQ(install::DestDir, "C:\\UTIL");
}

TEST_F(InstallRunTest, ADestinationIsKeptAsTypedTrailingBackslashIncluded) {
    source_disk();
    type({ENTER, ENTER, END, "\\", ENTER, " ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    EXPECT_STREQ(install::DestDir, "C:\\UTIL\\");
}

TEST_F(InstallRunTest, AnEmptyDestinationIsTakenWithoutTheApplicationCheck) {
    source_disk();
    // CADKEY is nowhere; the emptied field is accepted all the same.
    type(repeat_key(DOWN, 7) + std::vector<std::string>{ENTER, ENTER} + repeat_key(DEL, 9) +
         std::vector<std::string>{ENTER, " ", ESC});
    EXPECT_EQ(install(), 0);
    ASSERT_EQ(reads(), fed());
    expect_dialog(at(9), "  The path of CadKey:", "C:\\CADKEY");
    EXPECT_EQ(at(19).text(11, 15, 51), "║            Installation completely !            ║");
    EXPECT_STREQ(install::DestDir, "");
}

TEST_F(InstallRunTest, AutoCadR13IsLookedForInItsDosSubdirectory) {
    struct {
        const char* file;  // where ACAD.EXE is, or null
        bool accepted;
    } cases[] = {
        {"ACADR13/DOS/ACAD.EXE", true},
        {"ACADR13/ACAD.EXE", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "nowhere");
        new_machine();
        hook_keys();
        mkdir_host("FLOPPY");
        machine().mount('A', host("FLOPPY"));
        source_disk();
        std::filesystem::remove_all(host("ACADR13"));
        mkdir_host("ACADR13/DOS");
        if (c.file) file(c.file);
        restart();
        // Entry 11; the destination typed with blanks around it.
        std::vector<std::string> ks = repeat_key(DOWN, 10) + std::vector<std::string>{ENTER, ENTER} +
                                      repeat_key(DEL, 10) + chars("  c:\\acadr13  ") +
                                      std::vector<std::string>{ENTER};
        size_t after_enter = ks.size();
        // Accepted, the batch file box takes a key before the completion box.
        ks = ks + (c.accepted ? std::vector<std::string>{" ", " ", ESC} : std::vector<std::string>{ESC, ESC});
        type(ks);
        EXPECT_EQ(install(), 0);
        ASSERT_EQ(reads(), fed());
        expect_dialog(at(12), "  The path of AutoCAD R13:", "C:\\ACADR13");
        const Shot& next = at(after_enter + (c.accepted ? 1 : 0));
        if (c.accepted) {
            EXPECT_EQ(next.text(11, 15, 51), "║            Installation completely !            ║");
        } else {
            // Trimmed in place, the text is edited again under the message;
            // no beep.
            expect_dialog(next, "  The path of AutoCAD R13:", "c:\\acadr13");
            EXPECT_EQ(status(next), pad("AutoCAD not found", 78));
            EXPECT_EQ(next.beeps, 0u);
        }
        // Upper-cased on the way out, Esc or not.
        EXPECT_STREQ(install::DestDir, "C:\\ACADR13");
    }
}

TEST_F(InstallRunTest, EachApplicationCheckHasItsFileAndMessage) {
    struct {
        int entry;
        const char* prompt;
        const char* dir;
        const char* file;
        const char* message;
        const char* also;  // another file the entry's work needs there
        size_t box_keys;   // keys its own boxes take before the completion box
    } cases[] = {
        {8, "  The path of CadKey:", "CADKEY", "CADKEY.EXE", "CadKey not found", nullptr, 0},
        {9, "  The path of DataCad:", "MTEC", "DCAD.EXE", "DataCad not found", "DRV/CK_K58.EXE", 0},
        {10, "  The path of AutoCAD R12:", "ACADR12", "ACAD.EXE", "AutoCAD not found", nullptr, 1},
        {12, "  The path of AutoShade:", "SHADE", "SHADE.EXE", "AutoShade not found", nullptr, 1},
        {13, "  The path of 3D Studio:", "3DS", "3DS.EXE", "3D Studio not found", "3DS.SET", 1},
    };
    source_disk();
    // Without a command interpreter the launch batch files of AutoShade and
    // 3D Studio are not started after their entries.
    machine().dos().set_env("COMSPEC", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        // Not there: the message; Esc.  Then there: the completion box.
        restart();
        std::vector<std::string> go = repeat_key(DOWN, c.entry - 1) + std::vector<std::string>{ENTER, ENTER};
        type(go + std::vector<std::string>{ENTER, ESC, ESC});
        EXPECT_EQ(install(), 0);
        ASSERT_EQ(reads(), fed());
        const Shot& missing = at(go.size() + 1);
        expect_dialog(missing, c.prompt, std::string("C:\\") + c.dir);
        EXPECT_EQ(status(missing), pad(c.message, 78));

        file(std::string(c.dir) + "/" + c.file);
        if (c.also) file(std::string(c.dir) + "/" + c.also);
        restart();
        type(go + std::vector<std::string>{ENTER} + repeat_key(" ", (int)c.box_keys) + std::vector<std::string>{" ", ESC});
        EXPECT_EQ(install(), 0);
        ASSERT_EQ(reads(), fed());
        EXPECT_EQ(at(go.size() + 1 + c.box_keys).text(11, 15, 51), "║            Installation completely !            ║");
        std::filesystem::remove_all(host(c.dir));
    }
}

TEST_F(InstallRunTest, EveryEntryHasItsDestinationDialog) {
    const char* prompts[15] = {
        "  The destination of Utilities:", "  The path of Lotus 1-2-3:",
        "  The path of Microsoft Word V5.0:", "  The path of Word Perfect 5.1:",
        "  The path of Generic CADD:", "  The path of Cadvance:", "  The path of VersaCad:",
        "  The path of CadKey:", "  The path of DataCad:", "  The path of AutoCAD R12:",
        "  The path of AutoCAD R13:", "  The path of AutoShade:", "  The path of 3D Studio:",
        "  The path of MicroStation V4.0:", "  The path of MicroStation V5.0:",
    };
    const char* defaults[15] = {"C:\\UTIL",   "C:\\123",     "C:\\WORD5",   "C:\\WP51",  "C:\\LEVEL2",
                                "C:\\CAD",    "C:\\VCAD386", "C:\\CADKEY",  "C:\\MTEC",  "C:\\ACADR12",
                                "C:\\ACADR13", "C:\\SHADE",  "C:\\3DS",     "C:\\USTATION", "C:\\USTATION"};
    const char* subdirs[15] = {"UTILITY", "LOTUS123", "MSWORD", "WORDPERF", "GENERIC", "CADVANCE", "VERSACAD",
                               "CADKEY",  "CADKEY",   "ADI42",  "ADI42",    "ADI42",   "ADI42",    "PMUSTAT4",
                               "PMUSTAT5"};
    source_disk();
    for (int n = 1; n <= 15; n++) {
        SCOPED_TRACE(n);
        restart();
        type(repeat_key(DOWN, n - 1) + std::vector<std::string>{ENTER, ENTER, ESC, ESC});
        EXPECT_EQ(install(), 0);
        ASSERT_EQ(reads(), fed());
        expect_dialog(at(n + 1), prompts[n - 1], defaults[n - 1]);
        EXPECT_EQ(std::string(install::SourceDir), std::string("A:\\") + subdirs[n - 1]);
        // Esc in the destination dialog: back to the menu, bar on the entry.
        expect_menu(at(n + 2), n);
    }
}

}  // namespace
