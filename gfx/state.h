// The graphics layer's process-wide state besides the pen (gfx/gfx.h),
// for the layer's own files.
//
// Defined in state.cpp.
#pragma once

#include <stdint.h>

namespace gfx {

struct ModeState {
    bool startup_known;    // the start-up mode has been read
    uint8_t startup_mode;  // int 10h 0Fh's AL then, bit 7 cleared
};
extern ModeState mode_state;

}  // namespace gfx
