// The mouse driver's calls (int 33h) that HZTUNE makes: the software reset
// that finds the driver, the cursor shown and hidden, and the buttons with
// the place of the left button's last press.  Without a driver every call
// but the reset does nothing or reports no buttons.
//
// Defined in mouse.cpp.
#pragma once

#include <stdint.h>

namespace hztune {

// Whether a mouse driver answered the reset: 1 lets the other calls ask
// it.  A fact of the machine rather than a choice of the user, set by
// reset_mouse and 0 until then.
extern int16_t mouse_present;

// The buttons as the driver reports them: bit 0 left, 1 right, 2 middle.
enum : int16_t { MOUSE_LEFT = 1, MOUSE_RIGHT = 2, MOUSE_BUTTONS = 7 };

// Software reset (function 0021h): 1 when a driver answered, and
// mouse_present set to that.
int16_t reset_mouse();
// Functions 0001h (show) and 0002h (hide).
void show_mouse_cursor(int16_t show);
// Function 0005h for the left button: the buttons held now and where the
// left button was last pressed.  Without a mouse *buttons is 0 and x, y
// are left as they were.
void read_mouse_press(int16_t* buttons, int16_t* x, int16_t* y);
// The buttons held now, MOUSE_BUTTONS only (0 without a mouse).
int16_t button_state();

}  // namespace hztune
