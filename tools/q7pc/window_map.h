// What q7pc's window needs to know of the PC: the PC key of each key of
// the host's keyboard, and where the PC's screen lies in the window.
// Defined in tools/q7pc/window_map.cpp (no SDL library needed, only its
// key numbering).
#pragma once

#include <cstdint>

namespace q7pc {

// The PC key (scan code set 1 make code, sim/hardware/keyboard.h) of a key of the
// host's keyboard by its SDL scancode, the key's place on the keyboard:
// the keys of the US layout at the same places.  The simulated keyboard
// has the cursor and editing keys of the numeric keypad only and one Ctrl
// and one Alt, so the separate cursor block gives the keypad's keys and
// the right Ctrl and Alt the left ones.  0 for a key the PC's keyboard
// lacks (the Windows keys, Print Screen, Pause, media keys).
uint8_t pc_key(int sdl_scancode);

// The PC's screen (iw x ih pixels) in a window of ww x wh: as large as
// fits with square pixels, centred.
struct Fit {
    int x = 0, y = 0, w = 0, h = 0;
};
Fit fit_screen(int ww, int wh, int iw, int ih);

// The screen pixel under window point (wx, wy), kept on the screen.
void window_to_screen(const Fit& f, int iw, int ih, int wx, int wy, int& x, int& y);

// The screen pixel shown at window point (wx, wy) inside the fit (the
// same mapping as window_to_screen: nearest pixel, no blending).
inline int screen_column(const Fit& f, int iw, int wx) { return static_cast<int>(static_cast<int64_t>(wx - f.x) * iw / f.w); }
inline int screen_row(const Fit& f, int ih, int wy) { return static_cast<int>(static_cast<int64_t>(wy - f.y) * ih / f.h); }

// The window for a display of dw x dh (usable) pixels: 640 x 480 times the
// largest whole number that fits, at least 1.
int window_scale(int dw, int dh);

}  // namespace q7pc
