// The installer's stored boxes: each is exactly width x height characters,
// framed on every row, and its fixed rows read as the screen must show them.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "install/texts.h"
#include "sim/bios/cp437.h"

namespace {

using namespace install;

// One stored screen and the size it must fill. The text holds no row breaks, so cols is the only
// way to find where a row begins, and a wrong width would shift each row after the first.
struct Box {
    const char* name;
    const char* text;
    int cols, rows;
    bool single;  // single-line frame (the main screen)
};

// The destination dialogs are added by a loop because they come as an array with one text per
// entry, all of one size, while the other boxes are single texts.
std::vector<Box> all_boxes() {
    std::vector<Box> boxes = {
        {"main screen", MainScreenText, 80, 25, true},
        {"menu box", MenuBoxText, 39, 17, false},
        {"information box", InfoBoxText, 39, 17, false},
        {"help box", HelpBoxText, 44, 11, false},
        {"copying box", CopyingBoxText, 51, 7, false},
        {"completion box", CompletionBoxText, 51, 7, false},
        {"source dialog", SourceDialogText, 44, 7, false},
    };
    for (int i = 0; i < ENTRY_COUNT; i++) boxes.push_back({"destination dialog", DestDialogTexts[i], 44, 7, false});
    return boxes;
}

// Row r of a stored text, as UTF-8.
std::string row(const char* text, int cols, int r) {
    // A stored character is one byte, so row r starts at r * cols: row 2 of a 44-column box starts
    // at byte 88. The UTF-8 result can be longer than cols bytes. Nothing is checked here, so the
    // text must hold at least (r + 1) * cols bytes.
    return sim::cp437_to_utf8(std::string(text + r * cols, cols));
}

TEST(InstallTexts, EveryBoxHasExactlyItsSizeAndAFrameOnEveryRow) {
    for (const Box& b : all_boxes()) {
        SCOPED_TRACE(b.name);
        // The rows below are read by offset, so a wrong length has to end the test before anything
        // is read past the text. The main screen must have 80 * 25 = 2000 characters.
        ASSERT_EQ(std::strlen(b.text), static_cast<size_t>(b.cols * b.rows));
        const char* corners = b.single ? "┌┐└┘" : "╔╗╚╝";
        // Each of these frame characters takes three bytes in UTF-8, so the four corners start at
        // bytes 0, 3, 6 and 9.
        std::string tl(corners, 3), tr(corners + 3, 3), bl(corners + 6, 3), br(corners + 9, 3);
        std::string v = b.single ? "│" : "║";
        for (int r = 0; r < b.rows; r++) {
            SCOPED_TRACE(r);
            std::string s = row(b.text, b.cols, r);
            std::string first = s.substr(0, 3), last = s.substr(s.size() - 3);
            if (r == 0) {
                EXPECT_EQ(first, tl);
                EXPECT_EQ(last, tr);
            } else if (r == b.rows - 1) {
                EXPECT_EQ(first, bl);
                EXPECT_EQ(last, br);
            } else if (b.single && (r == 2 || r == 20 || r == 22)) {
                // On these rows of the main screen a dividing line meets the frame, so tee pieces
                // stand where other rows have the plain vertical.
                EXPECT_EQ(first, "├");
                EXPECT_EQ(last, "┤");
            } else {
                EXPECT_EQ(first, v);
                EXPECT_EQ(last, v);
            }
        }
    }
}

TEST(InstallTexts, InformationTextsFillWholeRowsOfTheTextArea) {
    // Indexed from 0 in entry order: rows[0] = 6 belongs to entry 1.
    const int rows[ENTRY_COUNT] = {6, 8, 10, 6, 5, 6, 6, 6, 6, 9, 9, 9, 10, 7, 7};
    for (int i = 0; i < ENTRY_COUNT; i++) {
        SCOPED_TRACE(i + 1);
        EXPECT_EQ(InfoTexts[i].rows, rows[i]);
        // The text area is the 39-column information box without its two frame columns, so a text
        // of 6 rows has 37 * 6 = 222 characters.
        EXPECT_EQ(std::strlen(InfoTexts[i].text), static_cast<size_t>(37 * rows[i]));
        EXPECT_LE(InfoTexts[i].rows, INFO_TEXT_ROWS);
        // Every text starts with a blank row.
        EXPECT_EQ(std::string(InfoTexts[i].text, 37), std::string(37, ' '));
    }
}

// Here s must not be longer than n, because the subtraction is unsigned and would wrap round.
// Bytes are counted, so the text must be plain ASCII.
std::string pad(const std::string& s, size_t n) { return s + std::string(n - s.size(), ' '); }

TEST(InstallTexts, FixedRowsReadAsOnScreen) {
    // Rows of the boxes are compared with their frame. The information texts are stored without
    // one, hence their width of 37.
    struct {
        const char* text;
        int cols, r;
        std::string want;
    } cases[] = {
        {MainScreenText, 80, 1, "│         DOS Utilities and Drivers Installation Program Version 1.00          │"},
        {MainScreenText, 80, 21, "│" + std::string(78, ' ') + "│"},
        {MainScreenText, 80, 23, "│      [F1]:Help     [ENTER]:Select     [Ctrl-D]:DOS Shell     [ESC]:Exit      │"},
        {MenuBoxText, 39, 0, "╔═  Menu  ════════════════════════════╗"},
        {MenuBoxText, 39, 1, "║ Utilities                           ║"},
        {MenuBoxText, 39, 9, "║ DataCad Driver                      ║"},
        {MenuBoxText, 39, 15, "║ MicroStation V5.0 Driver            ║"},
        {InfoBoxText, 39, 0, "╔═  Information  ═════════════════════╗"},
        {HelpBoxText, 44, 0, "╔═  Help  ═════════════════════════════════╗"},
        {HelpBoxText, 44, 2, "║          Usage of Installation:          ║"},
        {HelpBoxText, 44, 7, "║ . Ctrl-D key:  Shell to DOS. Type \"Exit\" ║"},
        {HelpBoxText, 44, 9, "║ . Escape Key:  Exit                      ║"},
        {CopyingBoxText, 51, 2, "║         Copying files, please waiting...        ║"},
        {CopyingBoxText, 51, 4, "║               Press Esc to stop                 ║"},
        {CompletionBoxText, 51, 3, "║            Installation completely !            ║"},
        {SourceDialogText, 44, 2, "║ The path of Utilities and Drivers Disk:  ║"},
        {SourceDialogText, 44, 4, "║" + std::string(42, ' ') + "║"},
        {DestDialogTexts[0], 44, 2, "║  The destination of Utilities:           ║"},
        {DestDialogTexts[10], 44, 2, "║  The path of AutoCAD R13:                ║"},
        {DestDialogTexts[14], 44, 2, "║  The path of MicroStation V5.0:          ║"},
        {InfoTexts[0].text, 37, 5, pad("  . HZTUNE  - setup refresh rate", 37)},
        {InfoTexts[10].text, 37, 1, pad("     AutoCAD R13 ADI 4.2 Driver", 37)},
        {InfoTexts[10].text, 37, 8, pad("     . 1600x1200 256 colors", 37)},
        {InfoTexts[11].text, 37, 1, pad("      AutoShade ADI 4.2 Driver", 37)},
        {InfoTexts[12].text, 37, 2, pad("      Rendering display mode", 37)},
        {InfoTexts[12].text, 37, 4, " . 640x480   256/32K/64K/16.7M colors"},
        {InfoTexts[14].text, 37, 1, pad("      MicroStation V5.0 Driver", 37)},
        {InfoTexts[14].text, 37, 6, pad("      . 1280x1024 256 colors", 37)},
    };
    for (const auto& c : cases) EXPECT_EQ(row(c.text, c.cols, c.r), c.want);
}

}  // namespace
