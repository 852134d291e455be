// The installer as the user meets it: the main screen with its menu of 15
// entries and the information box of the highlighted one, the help box, the
// DOS shell, the install sequence of an entry and the program run.
//
// Defined in critical.cpp, menu.cpp.
#pragma once

#include <stdint.h>

namespace install {

// The selection bar's entry on the menu, 1..15: the entry last chosen
// with Enter.
extern uint8_t Selection;

void DrawMainScreen();
// The information text of menu index 0..14.
void ShowInfo(uint8_t index);
// The selection loop from menu index `index` on the menu rows top..bottom
// (columns left..right): the entry number chosen with Enter, 0 for Esc.
uint8_t RunMenu(uint8_t index, uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t normal,
                uint8_t bar);
void ShowHelp();
// Runs COMMAND.COM (from the current directory, else along PATH) and
// redraws the main screen when it ends.
void DosShell();
// Shows a stored 51 x 7 box with its shadow; waits for nothing.
void MessageBox(const char* box);
// Asks the paths and installs entry n (1..15).
void InstallEntry(uint8_t entry);

// Answers every DOS critical error (int 24h) with "ignore" from now on, so
// that DOS never puts its own prompt over the screen.  DOS takes the vector
// back from the PSP when the program ends.
void InstallCriticalErrorHandler();

// The whole program run: menu loop until Esc, then the start-up drive and
// directory again.  Returns the exit code (0).
int16_t RunInstaller();

}  // namespace install
