// Refresh rates: resolution index (hztune/hw/resolutions.h), rate code,
// monitor type, and their encoding into the BIOS flag registers CR52 (low
// byte) and CR5B (high byte) that the video BIOS reads whenever it sets a
// mode.
//
// Defined in rates.cpp.
#pragma once

#include <stdint.h>

#include "hztune/hw/resolutions.h"

namespace hztune {

enum { RATE_CODES = 8, RATE_NONE = 7, CUSTOM_CHOICES = 4 };
// The monitor types: the presets 0..5 that the Monitor list offers, then
// Custom, the rates the user picked on the custom screen.
enum { MONITOR_TYPES = 7, MONITOR_PRESETS = 6, MONITOR_CUSTOM = 6 };

extern const char* const rate_label[RATE_CODES];   // "43i Hz" .. "  xxx "
extern const char* const monitor_name[MONITOR_TYPES];
// Row 6 (Custom) is live: the application rebuilds it from its custom
// choices through custom_choice_map.
extern int16_t monitor_rate_table[MONITOR_TYPES][RESOLUTIONS];
extern const int16_t monitor_choice_table[MONITOR_TYPES][RESOLUTIONS];
extern const int16_t custom_choice_map[RESOLUTIONS][CUSTOM_CHOICES];
extern const uint16_t rate_bits_table[RESOLUTIONS][RATE_CODES];
extern const uint16_t rate_field_mask[RESOLUTIONS];
extern uint16_t rate_register_image;

// Puts the tables and the image back to their start values.
void reset_rate_state();
// The rate of `resolution` on `monitor_type`'s row of monitor_rate_table
// into its field of the image, and the image into CR52/CR5B.
void program_rate(int16_t resolution, int16_t monitor_type);
// program_rate for every resolution, 0 to 3.
void program_all_rates(int16_t monitor_type);

}  // namespace hztune
