// The application state of HZTUNE: one instance for the life of the
// process, owned and initialised by the entry and changed by the screens.
// The hardware side is handed what it needs of it (the monitor type to
// program_rate, the memory class to test_resolution); the live Custom row
// that rebuild_custom_row keeps is row 6 of the hardware side's
// monitor_rate_table.
//
// Defined in state.cpp.
#pragma once

#include <stdint.h>

#include "hztune/hw/resolutions.h"

namespace hztune {

struct AppState {
    int16_t monitor_type;                // 0..6
    int16_t custom_choice[RESOLUTIONS];  // per resolution index
    int16_t menu_count;                  // 4 or 5
    int16_t menu_selection;
    int16_t memory_class;                // 256 (1 MB of display memory) or 512; 0 until read
};

extern AppState app;

// The start values: type 0, every choice 0, five menu items, the first
// selected, the memory class not yet read.
void reset_app_state();
// Row 6 of monitor_rate_table from the current custom choices.
void rebuild_custom_row();

}  // namespace hztune
