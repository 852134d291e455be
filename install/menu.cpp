/*
 * Drives the installer's screen from start to exit: a loop alternates between choosing an entry on
 * the menu and installing it, until Esc ends it and the cursor, drive and directory are put back.
 * All text goes through one shared window and attribute, so each function sets both before it
 * writes. Boxes do not save what they cover. The main screen is redrawn whole instead, which also
 * removes the selection bar, so the bar is painted again wherever the menu goes on after a redraw.
 */
#include "install/menu.h"

#include "install/entries.h"
#include "install/install.h"
#include "install/paths.h"
#include "install/screen.h"
#include "install/texts.h"
#include "pc/keys.h"
#include "rt/console.h"
#include "rt/dos.h"
#include "rt/process.h"
#include "rt/string.h"

namespace install {

// Counts from 1, while RunMenu takes an index from 0. It becomes 0 when Esc leaves the menu, and
// that ends the loop in RunInstaller.
uint8_t Selection;

namespace {

// Rectangles of the main screen (inclusive).
enum : uint8_t {
    MENU_LEFT = 1, MENU_TOP = 3, MENU_RIGHT = 39, MENU_BOTTOM = 19,
    INFO_LEFT = 40, INFO_TOP = 3, INFO_RIGHT = 78, INFO_BOTTOM = 19,
    // The text area lies one cell inside the information box, 37 columns by 15 rows, so clearing
    // it leaves the box's border cells alone.
    INFO_TEXT_LEFT = 41, INFO_TEXT_TOP = 4, INFO_TEXT_RIGHT = 77, INFO_TEXT_BOTTOM = 18,
    HELP_LEFT = 20, HELP_TOP = 6, HELP_RIGHT = 63, HELP_BOTTOM = 16,
    MESSAGE_LEFT = 15, MESSAGE_TOP = 8, MESSAGE_RIGHT = 65, MESSAGE_BOTTOM = 14,
    // The menu entries: entry n on row n + 3, columns 2..38.
    ENTRY_LEFT = 2, ENTRY_TOP = 4, ENTRY_RIGHT = 38, ENTRY_BOTTOM = ENTRY_TOP + ENTRY_COUNT - 1,
    ENTRY_WIDTH = ENTRY_RIGHT - ENTRY_LEFT + 1,
};

// Window, colour and a whole stored box written from its top left corner.
void show_box(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attribute, const char* box) {
    SetWindow(left, top, right, bottom);
    SetAttribute(attribute);
    // The window's right edge breaks the text into rows, so the stored box must match the
    // rectangle exactly: the message box takes (65 - 15 + 1) * (14 - 8 + 1) = 51 * 7 = 357
    // characters.
    WriteWindowText(0, 0, box, (int16_t)((right - left + 1) * (bottom - top + 1)));
}

void whole_screen() {
    SetWindow(0, 0, 79, 24);
    SetAttribute(ATTR_PLAIN);
}

// The start-up drive and directory, given back at the end.
uint8_t start_drive;
// Kept without a leading backslash; RunInstaller puts one in front when it changes back.
char start_dir[PATH_SIZE];

}  // namespace

void DrawMainScreen() {
    show_box(0, 0, 79, 24, ATTR_MAIN, MainScreenText);
    show_box(MENU_LEFT, MENU_TOP, MENU_RIGHT, MENU_BOTTOM, ATTR_MENU, MenuBoxText);
    show_box(INFO_LEFT, INFO_TOP, INFO_RIGHT, INFO_BOTTOM, ATTR_INFO, InfoBoxText);
    ClearStatus();
    // ClearStatus leaves the window on the status line, so this has to come last.
    whole_screen();
}

void ShowInfo(uint8_t index) {
    if (index >= ENTRY_COUNT) return;
    SetWindow(INFO_TEXT_LEFT, INFO_TEXT_TOP, INFO_TEXT_RIGHT, INFO_TEXT_BOTTOM);
    SetAttribute(ATTR_INFO);
    ClearWindow();
    const InfoText& info = InfoTexts[index];
    // Writes only the rows the text has; the clearing above removes what a longer text left below
    // them.
    WriteWindowText(0, 0, info.text, (int16_t)(info.rows * INFO_TEXT_COLS));
}

// The outer loop refreshes the information box and the inner one reads keys: a break means the
// entry or the screen changed, a continue just waits for the next key. The bar is only a change of
// attribute bytes, so the entry's characters stay as they are.
uint8_t RunMenu(uint8_t index, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t normal,
                uint8_t bar) {
    const uint8_t width = (uint8_t)(right - left + 1);
    const uint8_t last = (uint8_t)(bottom - top);
    if (last == 0 || index > last) return 0;
    FillAttribute(left, (uint8_t)(top + index), width, bar);
    for (;;) {
        ShowInfo(index);
        for (;;) {
            uint8_t k = rt::getch();
            if (k == pc::CHAR_ESC) {
                FillAttribute(left, (uint8_t)(top + index), width, normal);
                return 0;
            }
            // One is added because 0 stands for Esc. The bar stays lit on the chosen entry.
            if (k == pc::CHAR_ENTER) return (uint8_t)(index + 1);
            if (k == pc::CHAR_CTRL_D) {
                DosShell();
                // The shell ends with a fresh main screen, without bar or information text; the
                // break brings the text back.
                FillAttribute(left, (uint8_t)(top + index), width, bar);
                break;
            }
            if (k != pc::CHAR_EXTENDED) continue;
            // An extended key arrives as two bytes. The second must be taken here, or the next
            // round would read it as a plain key.
            uint8_t scan = rt::getch();
            if (scan == pc::key::DOWN && index < last) {
                FillAttribute(left, (uint8_t)(top + index), width, normal);
                index++;
                FillAttribute(left, (uint8_t)(top + index), width, bar);
                break;
            }
            if (scan == pc::key::UP && index > 0) {
                FillAttribute(left, (uint8_t)(top + index), width, normal);
                index--;
                FillAttribute(left, (uint8_t)(top + index), width, bar);
                break;
            }
            if (scan == pc::key::F1) {
                ShowHelp();
                DrawMainScreen();
                FillAttribute(left, (uint8_t)(top + index), width, bar);
                break;
            }
        }
    }
}

void ShowHelp() {
    SetWindow(HELP_LEFT, HELP_TOP, HELP_RIGHT, HELP_BOTTOM);
    SetAttribute(ATTR_DIALOG);
    ClearWindow();
    WriteWindowText(0, 0, HelpBoxText, HELP_BOX_COLS * HELP_BOX_ROWS);
    DrawShadow(HELP_LEFT, HELP_TOP, HELP_RIGHT, HELP_BOTTOM);
    // Waits for a key, with only the standard prompt shown. The box stays on the screen until the
    // caller redraws it.
    StatusPrompt(nullptr);
    ClearStatus();
}

void DosShell() {
    // ClearScreen takes its colour from here and GotoWindowXY its origin, so this must precede
    // both.
    whole_screen();
    ClearScreen();
    GotoWindowXY(0, 0);
    CursorNormal();
    // Its exit code and a failure to start it are of no concern here.
    char command[PATH_SIZE];
    if (FindProgram("COMMAND.COM", command)) rt::exec(command, "");
    CursorHidden();
    DrawMainScreen();
}

void MessageBox(const char* box) {
    show_box(MESSAGE_LEFT, MESSAGE_TOP, MESSAGE_RIGHT, MESSAGE_BOTTOM, ATTR_DIALOG, box);
    DrawShadow(MESSAGE_LEFT, MESSAGE_TOP, MESSAGE_RIGHT, MESSAGE_BOTTOM);
}

void InstallEntry(uint8_t entry) {
    // The destination is asked for only after a source was accepted; Esc in either dialog abandons
    // the entry.
    if (!AskSourcePath(entry) || !AskDestinationPath(entry)) {
        DrawMainScreen();
        return;
    }
    DrawMainScreen();
    // Entry 3, for example, is on row 4 + 3 - 1 = 6.
    FillAttribute(ENTRY_LEFT, (uint8_t)(ENTRY_TOP + entry - 1), ENTRY_WIDTH, ATTR_BAR);
    ShowInfo((uint8_t)(entry - 1));
    MessageBox(CopyingBoxText);
    // On 0 the configuration program and the completion box are both skipped and the menu comes
    // straight back.
    if (RunEntryWork(entry)) {
        RunConfigProgram(entry);
        DrawMainScreen();
        ClearStatus();
        MessageBox(CompletionBoxText);
        StatusPrompt(nullptr);
        ClearStatus();
    }
    DrawMainScreen();
    ClearStatus();
}

int16_t RunInstaller() {
    ResetTextWindow();
    ResetPaths();
    InstallCriticalErrorHandler();
    start_drive = rt::dos_get_drive();
    // If the directory cannot be read, the empty text makes the program end in the root directory.
    if (!rt::dos_getcwd(0, start_dir, sizeof start_dir)) start_dir[0] = 0;

    SetVideoMode(3);
    CursorHidden();
    SetAttribute(ATTR_PLAIN);
    ClearScreen();
    DrawMainScreen();

    Selection = 1;
    for (;;) {
        // Starting from the last choice puts the bar back on the entry just handled.
        Selection = RunMenu((uint8_t)(Selection - 1), ENTRY_LEFT, ENTRY_TOP, ENTRY_RIGHT, ENTRY_BOTTOM, ATTR_MENU,
                            ATTR_BAR);
        if (!Selection) break;
        InstallEntry(Selection);
    }

    whole_screen();
    ClearScreen();
    GotoWindowXY(0, 0);
    CursorNormal();
    // The drive comes first: the directory below carries no drive letter and so applies to the
    // current drive.
    rt::dos_set_drive(start_drive);
    char dir[PATH_SIZE + 1];
    dir[0] = '\\';
    rt::strlcpy(dir + 1, start_dir, sizeof dir - 1);
    rt::dos_chdir(dir);
    return 0;
}

}  // namespace install

int install_main(int, char**) { return install::RunInstaller(); }
