// Refresh rates: resolution index, rate code, monitor type, and their
// encoding into the BIOS flag registers CR52 (low byte) and CR5B (high byte)
// that the video BIOS reads whenever it sets a mode.
#pragma once

#include <stdint.h>

#include "hztune/hw/state.h"

namespace hztune {

enum { RATE_CODES = 8, CUSTOM_CHOICES = 4 };

extern const char* const rate_label[RATE_CODES];   // "43i Hz" .. "  xxx "
extern const char* const monitor_name[MONITOR_TYPES];
extern int16_t monitor_rate_table[MONITOR_TYPES][RESOLUTIONS];  // row 6 is live
extern const int16_t monitor_choice_table[MONITOR_TYPES][RESOLUTIONS];
extern const int16_t custom_choice_map[RESOLUTIONS][CUSTOM_CHOICES];
extern const uint16_t rate_bits_table[RESOLUTIONS][RATE_CODES];
extern const uint16_t rate_field_mask[RESOLUTIONS];
extern uint16_t rate_register_image;

// Puts the tables and the image back to their start values.
void reset_rate_state();
// Row 6 of monitor_rate_table from the current custom choices.
void rebuild_custom_row();
void program_rate(int16_t resolution);
void program_all_rates();

}  // namespace hztune
