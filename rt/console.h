// Keyboard input through the DOS console: is a key waiting, read one key
// without echo.  An extended key arrives as 0 followed by its scan code.
//
// Two kinds of calls:
//
// kbhit/getch (DOS 0Bh and 08h) are the console as DOS checks it: a Ctrl-C
// or Ctrl-Break that they meet is echoed as "^C" and raises int 23h, whose
// DOS handler ends the program.  Fine for a text-mode program that has
// nothing to undo (INSTALL).
//
// console_key_ready/console_read_key (DOS 06h with DL = FFh, and 07h) are
// the console as DOS does not check it: no echo, no look for Ctrl-C; Ctrl-C
// arrives as the key 03h and so does Ctrl-Break (whose BIOS key word is
// 0000h), and the program decides what they mean.  For a program that DOS
// must not end halfway (HZTUNE's graphic menus: graphics mode, fonts,
// rates half-programmed) and that must keep DOS's "^C" off its screen.
//
// Poll and read go together: 06h hands over the key it reports, so
// console_key_ready() keeps that key (one byte: for an extended key the 0)
// until console_read_key() asks; the scan code of an extended key then
// comes from DOS at the next read.  Keys read with getch() in between do
// not see the kept byte, so a program uses one pair or the other.
//
// ignore_break/restore_break keep DOS from ending the program on a Ctrl-C
// or Ctrl-Break that other DOS calls meet, from the first call to the
// second (a file written while the menus run, a key typed while a screen is
// drawn and found by the next DOS call):
//   - int 23h points at a handler of the program that only returns
//     (pc::interrupt_return): DOS echoes "^C" and carries on with the
//     function it was in;
//   - DOS's extended break checking (BREAK ON: a look for Ctrl-C at every
//     DOS function, file reads and writes included) is switched off, so
//     that only the console functions that check at all (01h..0Ch but 06h
//     and 07h, reads and writes of CON) could echo "^C" onto the screen.
// restore_break gives back the int 23h vector and the BREAK setting found
// by ignore_break.  rt::exit calls it too, so every end of the program
// through rt::exit (its main returning through rt::start included) gives
// them back, whatever path it took.  A program with menus calls
// ignore_break() as they open, reads their keys with console_key_ready/
// console_read_key (taking 03h as a key it ignores), and calls
// restore_break() once they are left and the screen is back in text mode.  A program that DOS ends by itself (an
// "Abort" at a critical error) gets its int 23h vector back from the PSP
// but keeps BREAK off.
//
// Defined in console.cpp.
#pragma once

#include <stdint.h>

namespace rt {

bool kbhit();       // DOS 0Bh
uint8_t getch();    // DOS 08h: waits, no echo; Ctrl-C as DOS handles it

// True when a key waits (DOS 06h, DL = FFh); it is kept for
// console_read_key().  Never waits.
bool console_key_ready();
// The key that console_key_ready() kept, else waits for one (DOS 07h).
uint8_t console_read_key();

// Int 23h to a handler that only returns and DOS's BREAK setting off, both
// saved first.  A second call while they are in force changes nothing (the
// first saved values stay).  True when in force.
bool ignore_break();
// Gives back what ignore_break() saved; nothing when it is not in force.
void restore_break();
// Whether ignore_break() is in force.
bool break_ignored();

// Forgets a kept key and any break state: every program starts with none
// (rt::start calls it; each run is a fresh process).
void console_start();

}  // namespace rt
