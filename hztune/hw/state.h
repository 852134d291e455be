// The application state of HZTUNE that the hardware side reads: one
// instance for the life of the process, owned and initialised by the entry.
#pragma once

#include <stdint.h>

namespace hztune {

enum { RESOLUTIONS = 4, MONITOR_TYPES = 7, RATE_NONE = 7, MONITOR_CUSTOM = 6 };

struct AppState {
    int16_t monitor_type;                // 0..6
    int16_t custom_choice[RESOLUTIONS];  // per resolution index
    int16_t menu_count;                  // 4 or 5
    int16_t menu_selection;
    int16_t memory_class;                // 256 (1 MB of display memory) or 512
    int16_t mouse_present;
};

extern AppState app;

}  // namespace hztune
