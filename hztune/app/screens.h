// HZTUNE's screens on the 640x480 graphics screen: the panels that frame
// every screen (title, status, custom panel, the cleared work area) and the
// screens behind the main menu's items Monitor, Custom, Test and DDC.
//
//   title bar      filled (5, 5)-(634, 50), red
//   main menu bar  frame at (5, 55), 630 x 30 (hztune/app/menu.h)
//   work area      (0, 85)-(639, 479), light grey
//   Monitor list   frame at (10, 85), 60 x 118
//   Test list      frame at (210, 85), 85 wide, 18 a line
//   custom panel   etched frame (149, 129)-(498, 336)
//   status panel   etched frame (9, 399)-(630, 470)
//
// Every screen programs the controller before it returns, so the status
// panel shows what CR52/CR5B hold.  The screens change the application
// state (hztune/app/state.h): the monitor type, the custom choices and the
// live Custom row, and the main menu's selection when Left or Right leaves a
// pull-down.
//
// Defined in screens.cpp and ddc_screen.cpp.
#pragma once

#include <stdint.h>

#include "hztune/hw/rates.h"

namespace hztune {

// The title texts from the profile and the large or the small layout.
// When the profile cannot be opened: "Can't find HZTUNE.CFG file, exit to
// DOS." in the BIOS font at the top left, one key, back to the start-up
// video mode and the end of the program (exit status 0).
void title_panel();
// The etched panel with the monitor type and the rate of each resolution.
void status_panel();
void clear_work_area();
// The etched panel of the custom screen with its four rate columns.
void custom_panel();
// Column 0..3 with the stored custom choice pressed.
void draw_rate_column(int16_t column);
// The choice in column 0..3: as select_in_column (hztune/app/widgets.h).
int16_t select_rate_column(int16_t column);

void monitor_screen();
void custom_screen();
void test_screen();

// The monitor's EDID block as one page in the work area, or the notice
// that the monitor is an old type when the block cannot be read; closed by
// a key or a click, after which the work area and the status panel are
// drawn again.
void show_ddc_screen();
// Drops the keys waiting, waits for every mouse button to be released,
// then for one key (read and dropped) or one click (pressed and released).
void wait_dismiss();

// The buttons of the custom panel's columns, one per custom choice of the
// column's resolution (640x480 has three, the others four; 1280x1024 one
// with 1 MB of display memory), placed on the rate-button grid
// (hztune/app/widgets.h) from its grid button `first_grid` down.
struct RateColumn {
    int16_t first_grid;
    const char* label[CUSTOM_CHOICES];
};
extern const RateColumn rate_button_layout[RESOLUTIONS];
int16_t rate_column_buttons(int16_t column);

}  // namespace hztune
