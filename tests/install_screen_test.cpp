// INSTALL's screen and keyboard layer on the simulated PC's text BIOS:
// window writes and their wrap, the status line and its prompt, attribute
// fills and shadows, the Esc poll and the field editor.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "install/screen.h"
#include "rt/console.h"
#include "tests/install_fixture.h"

namespace {

using namespace install;
using namespace layout;

class InstallScreenTest : public InstallTest {
protected:
    // Runs `body` in a process on a fresh mode-3 screen with the window
    // reset.
    void screen(std::function<void()> body) {
        native([&] {
            ResetTextWindow();
            SetVideoMode(3);
            body();
        });
    }
};

TEST_F(InstallScreenTest, WindowTextWrapsInsideTheWindowAndRewritesTheBottomRow) {
    screen([] {
        SetWindow(10, 5, 14, 6);
        SetAttribute(0x1E);
        WriteWindowText(0, 0, "ABCDEFGHIJKLM", 13);
    });
    // Five per row; on the bottom row the position goes back to its left
    // edge, so KLM overwrite FGH there.
    EXPECT_EQ(machine().screen_bytes(5).substr(9, 7), " ABCDE ");
    EXPECT_EQ(machine().screen_bytes(6).substr(9, 7), " KLMIJ ");
    EXPECT_EQ(machine().cell(5, 10).attr, 0x1E);
    EXPECT_EQ(machine().cell(6, 14).attr, 0x1E);
    EXPECT_EQ(machine().cell(7, 10).ch, ' ');
    // The cursor stays on the last character written.
    EXPECT_EQ(machine().cursor().row, 6);
    EXPECT_EQ(machine().cursor().col, 12);
}

TEST_F(InstallScreenTest, WindowTextStartsAtAWindowPositionAndWritesControlBytesAsGlyphs) {
    screen([] {
        SetWindow(20, 3, 29, 4);
        SetAttribute(0x4E);
        WriteWindowText(8, 0, "a\r\n\x07z", 5);
        WriteWindowText(0, 1, "none", 0);
        WriteWindowText(0, 1, "none", -3);
    });
    EXPECT_EQ(machine().screen_bytes(3).substr(28, 2), "a\r");
    EXPECT_EQ(machine().screen_bytes(4).substr(20, 4), std::string("\n\x07z ", 4));
    EXPECT_EQ(machine().beeps(), 0u);  // the bell character is drawn, not rung
    EXPECT_EQ(machine().cursor().row, 4);
    EXPECT_EQ(machine().cursor().col, 22);
}

TEST_F(InstallScreenTest, ClearWindowBlanksOnlyTheWindowAndClearScreenEverything) {
    screen([] {
        SetAttribute(0x1E);
        ClearScreen();
        SetWindow(5, 2, 9, 3);
        SetAttribute(0x4E);
        ClearWindow();
    });
    Shot s = shot();
    EXPECT_TRUE(s.filled(5, 2, 9, 3, 0x4E));
    EXPECT_EQ(s.attr(2, 4), 0x1E);
    EXPECT_EQ(s.attr(2, 10), 0x1E);
    EXPECT_EQ(s.attr(4, 5), 0x1E);
    EXPECT_TRUE(s.filled(0, 5, 79, 24, 0x1E));
    screen([] {
        SetWindow(5, 2, 9, 3);  // ClearScreen ignores the window
        SetAttribute(0x07);
        ClearScreen();
    });
    EXPECT_TRUE(shot().filled(0, 0, 79, 24, 0x07));
}

TEST_F(InstallScreenTest, CursorPlacementAndShapes) {
    uint16_t normal = 0, hidden = 0;
    screen([&] {
        SetWindow(40, 3, 78, 19);
        GotoWindowXY(2, 5);
        CursorNormal();
        normal = machine().cursor_shape();
        CursorHidden();
        hidden = machine().cursor_shape();
    });
    EXPECT_EQ(machine().cursor().row, 8);
    EXPECT_EQ(machine().cursor().col, 42);
    EXPECT_EQ(normal, CURSOR_NORMAL);
    EXPECT_EQ(hidden, CURSOR_HIDDEN);
}

TEST_F(InstallScreenTest, ShadowGreysTheCellsBelowAndRightOfTheBoxOnly) {
    screen([] {
        SetAttribute(0x1E);
        ClearScreen();
        SetWindow(0, 0, 79, 24);
        WriteWindowText(0, 15, "shadow keeps the characters", 27);
        DrawShadow(15, 8, 65, 14);
    });
    Shot s = shot();
    for (int r = 0; r < 25; r++)
        for (int c = 0; c < 80; c++) {
            bool grey = (r == 15 && c >= 16 && c <= 67) || (r >= 9 && r <= 14 && (c == 66 || c == 67));
            EXPECT_EQ(s.attr(r, c), grey ? PLAIN : 0x1E) << "row " << r << " column " << c;
        }
    EXPECT_EQ(s.text(15, 0, 27), "shadow keeps the characters");
}

TEST_F(InstallScreenTest, FillAttributeLeavesTheCharacters) {
    screen([] {
        SetAttribute(0x2F);
        WriteWindowText(2, 4, "Utilities", 9);
        FillAttribute(2, 4, 37, 0x5F);
    });
    Shot s = shot();
    EXPECT_TRUE(s.filled(2, 4, 38, 4, 0x5F));
    EXPECT_EQ(s.attr(4, 1), 0x07);
    EXPECT_EQ(s.attr(4, 39), 0x07);
    EXPECT_EQ(s.text(4, 2, 9), "Utilities");
}

TEST_F(InstallScreenTest, StatusLineLongMessagesWrapOntoTheSameRow) {
    std::string msg;
    for (int i = 0; i < 100; i++) msg += static_cast<char>('A' + i % 26);
    screen([&] { ShowStatus(msg.c_str()); });
    Shot s = shot();
    EXPECT_TRUE(s.filled(1, STATUS_LINE, 78, STATUS_LINE, STATUS));
    EXPECT_EQ(s.attr(STATUS_LINE, 0), PLAIN);
    EXPECT_EQ(s.attr(STATUS_LINE, 79), PLAIN);
    // Characters 78..99 overwrite columns 1..22; 22..77 stay behind them.
    EXPECT_EQ(s.text(STATUS_LINE, 1, 78), msg.substr(78, 22) + msg.substr(22, 56));
    EXPECT_EQ(s.beeps, 0u);
    // A short one replaces it: the line is blanked first.
    screen([] { ShowStatus("Copying"); });
    EXPECT_EQ(machine().screen_line(STATUS_LINE), " Copying");
    screen([] { ClearStatus(); });
    EXPECT_EQ(machine().screen_line(STATUS_LINE), "");
    EXPECT_EQ(machine().cell(STATUS_LINE, 1).attr, STATUS);
}

TEST_F(InstallScreenTest, StatusPromptBeepsAndTakesOneWholeKey) {
    type({keys::F1, "x"});
    uint8_t after = 0;
    screen([&] {
        StatusPrompt(nullptr);
        after = rt::getch();
    });
    EXPECT_EQ(at(0).text(STATUS_LINE, 1, 26), "Press any key to continue.");
    EXPECT_EQ(at(0).beeps, 1u);
    // The extended key went as a whole: its scan code is not left over.
    EXPECT_EQ(after, 'x');
    // The prompt stays on the line.
    EXPECT_EQ(machine().screen_line(STATUS_LINE), " Press any key to continue.");
}

TEST_F(InstallScreenTest, StatusPromptCutsTheMessageAndKeepsThePromptWhole) {
    struct {
        std::string message;
        std::string line;  // the 127 characters at most that were written
    } cases[] = {
        {"Fail to open A:\\X", "Fail to open A:\\X. Press any key to continue."},
        {std::string(99, 'm'), std::string(99, 'm') + ". Press any key to continue."},
        {std::string(100, 'm'), std::string(99, 'm') + ". Press any key to continue."},
        {std::string(1000, 'm'), std::string(99, 'm') + ". Press any key to continue."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.size());
        type({" "});
        screen([&] { StatusPrompt(c.message.c_str()); });
        // Laid out on the 78 columns, the later characters overwriting the
        // first ones.
        std::string want(78, ' ');
        for (size_t i = 0; i < c.line.size(); i++) want[i % 78] = c.line[i];
        EXPECT_EQ(machine().screen_bytes(STATUS_LINE).substr(1, 78), want);
    }
}

// Texts that name paths are made to fit the status line: the paths give
// way in their middle, the wording and its start stay.
TEST(InstallStatusPaths, PathsAreShortenedInTheirMiddleToFitTheLine) {
    const std::string long_dir = "C:\\APPLICATIONS\\AUTOCAD\\RELEASE12\\DRIVERS";
    const std::string long_src = "A:\\DRIVERS\\FROM\\THE\\ADAPTER\\DISK1\\ADI42\\RCP_Q7.E_P";
    const std::string long_dst = long_dir + "\\MORVIK\\RCP_Q7.EXP";
    const std::string overlong = "C:\\" + std::string(120, 'D') + "\\NNN";
    struct {
        const char* format;
        std::string a, b;
        uint16_t room;  // 78 for progress, 50 for a failure with its prompt
        std::string text;
    } cases[] = {
        // Fits: as it is.
        {"Copying %s to %s", "A:\\UTILITY\\VMSEL.EX_", "C:\\UTIL\\VMSEL.EXE", 78,
         "Copying A:\\UTILITY\\VMSEL.EX_ to C:\\UTIL\\VMSEL.EXE"},
        // The default paths of the Utilities with the prompt: the
        // destination fits in its half and stays whole.
        {"Fail to copy %s to %s", "A:\\UTILITY\\VMSEL.EX_", "C:\\UTIL\\VMSEL.EXE", 50,
         "Fail to copy A:\\...\\VMSEL.EX_ to C:\\UTIL\\VMSEL.EXE"},
        {"Fail to copy %s to %s", "A:\\MSWORD\\SCREEN.VI_", "C:\\WORD5\\SCREEN.VID", 50,
         "Fail to copy A:...\\SCREEN.VI_ to C:\\...\\SCREEN.VID"},
        // Long paths: each keeps its drive side and its file name.
        {"Copying %s to %s", long_src, long_dst, 78,
         "Copying A:\\DRIVERS\\FROM\\THE...\\RCP_Q7.E_P to C:\\APPLICATIONS\\AUT...\\RCP_Q7.EXP"},
        {"Fail to copy %s to %s", long_src, long_dst, 50, "Fail to copy A:...\\RCP_Q7.E_P to C:\\...\\RCP_Q7.EXP"},
        {"Fail to create %s", long_dst, "", 50, "Fail to create C:\\APPLICATIONS\\AUTOC...\\RCP_Q7.EXP"},
        {"Fail to open %s", overlong, "", 50, "Fail to open C:\\" + std::string(27, 'D') + "...\\NNN"},
        // A name longer than its share: both sides of it.
        {"Fail to open %s", "C:\\" + std::string(60, 'N'), "", 50,
         "Fail to open C:\\" + std::string(14, 'N') + "..." + std::string(17, 'N')},
        // One short path with a long one: the short one whole.
        {"Appending %s to %s", "C:\\T.$$$", long_dst, 50, "Appending C:\\T.$$$ to C:\\APPLICATION...\\RCP_Q7.EXP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        char out[MESSAGE_SIZE];
        FormatPaths(out, sizeof out, c.room, c.format, c.a.c_str(), c.b.c_str());
        EXPECT_EQ(std::string(out), c.text);
        EXPECT_LE(std::strlen(out), c.room);
        // The wording before the first path is there as it is.
        std::string lead(c.format, std::strchr(c.format, '%') - c.format);
        EXPECT_EQ(std::string(out).substr(0, lead.size()), lead);
    }
    // A buffer too small for the text: cut, ended, nothing written past it.
    char small[24];
    std::memset(small, '#', sizeof small);
    FormatPaths(small, 20, 78, "Copying %s to %s", long_src.c_str(), long_dst.c_str());
    EXPECT_EQ(std::string(small), std::string("Copying A:\\DRIVERS\\"));
    EXPECT_EQ(std::string(small + 20, 4), "####");
}

TEST_F(InstallScreenTest, AFailureNamingLongPathsKeepsItsStartAndThePromptOnTheLine) {
    const std::string src = "A:\\DRIVERS\\FROM\\THE\\ADAPTER\\DISK1\\ADI42\\RCP_Q7.E_P";
    const std::string dst = "C:\\APPLICATIONS\\AUTOCAD\\RELEASE12\\DRIVERS\\MORVIK\\RCP_Q7.EXP";
    screen([&] { ShowStatusPaths("Copying %s to %s", src.c_str(), dst.c_str()); });
    EXPECT_EQ(machine().screen_bytes(STATUS_LINE).substr(1, 78),
              "Copying A:\\DRIVERS\\FROM\\THE...\\RCP_Q7.E_P to C:\\APPLICATIONS\\AUT...\\RCP_Q7.EXP");
    type({" "});
    screen([&] { StatusPromptPaths("Fail to copy %s to %s", src.c_str(), dst.c_str()); });
    EXPECT_EQ(machine().screen_bytes(STATUS_LINE).substr(1, 78),
              "Fail to copy A:...\\RCP_Q7.E_P to C:\\...\\RCP_Q7.EXP. Press any key to continue.");
    EXPECT_EQ(machine().beeps(), 1u);
}

TEST_F(InstallScreenTest, EscPressedOnlyForAWaitingEsc) {
    struct {
        std::string waiting;
        bool want;
    } cases[] = {
        {"", false},
        {"x", false},
        {keys::ESC, true},
        {keys::F1, false},
    };
    for (const auto& c : cases) {
        machine().feed_input(c.waiting);
        bool got = !c.want;
        uint8_t next = 0;
        screen([&] {
            got = EscPressed();
            machine().feed_input("!");
            next = rt::getch();
        });
        EXPECT_EQ(got, c.want) << "[" << c.waiting << "]";
        // The waiting key is gone, the extended one with its scan code.
        EXPECT_EQ(next, '!') << "[" << c.waiting << "]";
    }
}

struct EditCase {
    const char* name;
    std::string text;  // the buffer before
    int width;
    std::vector<std::string> keys;
    int16_t result;
    std::string want;  // the buffer after
    unsigned beeps;
    int cursor_col;  // where the cursor was when the last key was read
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class InstallEditTest : public InstallScreenTest, public ::testing::WithParamInterface<EditCase> {};

TEST_P(InstallEditTest, EditsTheBufferAndTheFieldAlike) {
    const EditCase& c = GetParam();
    char buf[128];
    std::memset(buf, '#', sizeof buf);
    std::strcpy(buf, c.text.c_str());
    type(c.keys);
    int16_t result = -1;
    screen([&] { result = EditLine(FIELD_LEFT, FIELD_ROW, buf, static_cast<int16_t>(c.width), FIELD); });
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(std::string(buf), c.want);
    if (c.text.size() < static_cast<size_t>(c.width)) {
        for (size_t i = c.width; i < sizeof buf; i++) ASSERT_EQ(buf[i], '#') << "byte " << i << " written";
    }
    ASSERT_EQ(reads(), fed());
    // The cursor is visible on the first character of the text while the
    // field is edited, hidden after it.
    EXPECT_EQ(at(0).cursor.row, FIELD_ROW);
    EXPECT_EQ(at(0).cursor.col, FIELD_LEFT);
    EXPECT_EQ(at(0).shape, CURSOR_NORMAL);
    EXPECT_EQ(at(c.keys.size() - 1).cursor.col, c.cursor_col);
    EXPECT_EQ(machine().cursor_shape(), CURSOR_HIDDEN);
    EXPECT_EQ(machine().beeps(), c.beeps);
    // The field shows the buffer, blank after it, all in the field colour.
    Shot s = shot();
    EXPECT_EQ(s.text(FIELD_ROW, FIELD_LEFT, c.width), c.want + std::string(c.width - c.want.size(), ' '));
    EXPECT_TRUE(s.filled(FIELD_LEFT, FIELD_ROW, FIELD_LEFT + c.width - 1, FIELD_ROW, FIELD));
    EXPECT_EQ(s.attr(FIELD_ROW, FIELD_LEFT - 1), PLAIN);
    EXPECT_EQ(s.attr(FIELD_ROW, FIELD_LEFT + c.width), PLAIN);
}

using namespace keys;
const int F = FIELD_LEFT;

INSTANTIATE_TEST_SUITE_P(
    Keys, InstallEditTest,
    ::testing::Values(
        EditCase{"EnterKeepsTheText", "A:\\", 38, {ENTER}, 1, "A:\\", 0, F},
        EditCase{"TypingOverwritesAtFirst", "A:\\", 38, {"c", ENTER}, 1, "c:\\", 0, F + 1},
        EditCase{"TypingAtTheEndAppends", "A:\\", 38, {END, "x", "y", ENTER}, 1, "A:\\xy", 0, F + 5},
        EditCase{"InsInserts", "A:\\", 38, {INS, "x", "y", ENTER}, 1, "xyA:\\", 0, F + 2},
        EditCase{"InsTwiceOverwritesAgain", "A:\\", 38, {INS, INS, "x", ENTER}, 1, "x:\\", 0, F + 1},
        EditCase{"BackspaceAtTheStartDoesNothing", "A:\\", 38, {BACKSPACE, ENTER}, 1, "A:\\", 0, F},
        EditCase{"BackspaceAtTheEnd", "A:\\", 38, {END, BACKSPACE, ENTER}, 1, "A:", 0, F + 2},
        EditCase{"BackspaceInside", "A:\\", 38, {RIGHT, RIGHT, BACKSPACE, ENTER}, 1, "A\\", 0, F + 1},
        EditCase{"DelTakesTheCharacterUnderTheCursor", "ABCDE", 38, {RIGHT, DEL, DEL, ENTER}, 1, "ADE", 0, F + 1},
        EditCase{"DelAtTheEndDoesNothing", "A:\\", 38, {END, DEL, ENTER}, 1, "A:\\", 0, F + 3},
        EditCase{"LeftAndRightStopAtTheEnds", "A:\\", 38, {LEFT, RIGHT, RIGHT, RIGHT, RIGHT, RIGHT, "x", ENTER},
                 1, "A:\\x", 0, F + 4},
        EditCase{"HomeGoesToTheStart", "A:\\", 38, {END, HOME, "z", ENTER}, 1, "z:\\", 0, F + 1},
        EditCase{"EscKeepsWhatWasEdited", "A:\\", 38, {DEL, DEL, DEL, "c", ":", ESC}, 0, "c:", 0, F + 2},
        EditCase{"OtherKeysAreIgnored", "A:\\", 38,
                 {"\x80", "\xE9", "\xFF", TAB, "\x01", "\x7F", F1, PGUP, std::string("\0\x99", 2), ENTER}, 1,
                 "A:\\", 0, F},
        EditCase{"EmptyBuffer", "", 38, {"a", "b", ENTER}, 1, "ab", 0, F + 2},
        EditCase{"FullTypingAtTheEndBeeps", "ABCDE", 6, {END, "x", ENTER}, 1, "ABCDE", 1, F + 5},
        EditCase{"FullInsertingBeepsAnywhere", "ABCDE", 6, {INS, "x", RIGHT, "y", ENTER}, 1, "ABCDE", 2, F + 1},
        EditCase{"FullOverwritingInsideReplaces", "ABCDE", 6, {"x", "y", END, LEFT, "q", "r", ENTER}, 1, "xyCDq", 1,
                 F + 5},
        EditCase{"FieldOfThe37CharacterPaths", std::string(36, 'p'), 38, {END, "1", "2", ENTER}, 1,
                 std::string(36, 'p') + "1", 1, F + 37},
        EditCase{"ATextLongerThanTheFieldIsCut", "ABCDEFG", 4, {END, ENTER}, 1, "ABC", 0, F + 3},
        EditCase{"InsertingMovesTheScreenToo", "AB", 38, {RIGHT, INS, "x", "y", END, ENTER}, 1, "AxyB", 0, F + 4},
        EditCase{"DeletingLetsTheBlankIn", "ABC", 3 + 1, {BACKSPACE, DEL, END, BACKSPACE, ENTER}, 1, "B", 0, F + 1}),
    [](const ::testing::TestParamInfo<EditCase>& i) { return std::string(i.param.name); });

}  // namespace
