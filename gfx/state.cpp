/*
 * Keeps the shared pen and mode record; a reset makes set_video_mode read the start-up mode anew.
 */
#include "gfx/fonts.h"
#include "gfx/gfx.h"
#include "gfx/state.h"

namespace gfx {

Pen pen = {15, 0, 0};
ModeState mode_state = {false, 0};

void reset_state() {
    pen.colour = 15;
    pen.x = 0;
    pen.y = 0;
    mode_state.startup_known = false;
    mode_state.startup_mode = 0;
    reset_fonts();
}

}  // namespace gfx
