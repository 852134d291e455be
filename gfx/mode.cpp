// Video modes, the pen, and text in the BIOS font.
#include "gfx/gfx.h"
#include "gfx/planes.h"
#include "gfx/state.h"
#include "pc/pc.h"
#include "rt/video.h"

namespace gfx {

// The start-up mode is read before the first mode set through the layer,
// and only then: a mode that a program sets on its own later (a VBE test
// picture) is not the one to go back to.
void set_video_mode(int16_t mode) {
    if (mode != MODE_640x480x16 && mode != MODE_STARTUP) return;
    if (!mode_state.startup_known) {
        mode_state.startup_mode = (uint8_t)(rt::video_get_mode().mode & 0x7F);
        mode_state.startup_known = true;
    }
    rt::video_set_mode(mode == MODE_STARTUP ? mode_state.startup_mode : (uint8_t)MODE_640x480x16);
}

void set_colour(int16_t colour) { pen.colour = (int16_t)(colour & 0x0F); }

void move_to(int16_t x, int16_t y) {
    pen.x = x;
    pen.y = y;
}

// The BIOS's characters in a graphics mode go through the same graphics
// controller: its rest state is put back afterwards.
void bios_text(const char* text) {
    if (pc::TRACES_TEXT) {
        rt::CursorPos at = rt::video_cursor();
        pc::trace_text((int16_t)(at.column * 8), (int16_t)(at.row * 16), pen.colour, 16, 8, text);
    }
    if (!*text) return;
    for (const char* p = text; *p; p++) rt::video_teletype_colour((uint8_t)*p, (uint8_t)pen.colour);
    restore_rest_state();
}

}  // namespace gfx
