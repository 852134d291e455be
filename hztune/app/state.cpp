/*
 * Keeps the state the screens share and turns its custom choices into live rates.
 */
#include "hztune/app/state.h"

#include "hztune/hw/rates.h"

namespace hztune {

AppState app;

void reset_app_state() {
    app.monitor_type = 0;
    for (auto& c : app.custom_choice) c = 0;
    app.menu_count = 5;
    app.menu_selection = 0;
    app.memory_class = 0;
}

void rebuild_custom_row() {
    // Choices index the map unchecked, so each must already suit its resolution.
    for (int r = 0; r < RESOLUTIONS; r++)
        monitor_rate_table[MONITOR_CUSTOM][r] = custom_choice_map[r][app.custom_choice[r]];
}

}  // namespace hztune
