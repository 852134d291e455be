// HZTUNE [/? | /C]: programs the stored refresh rate of every resolution
// into the Q7 controller, or (with /C, and at the first run) opens the menus
// where the user picks them.

#include "hztune/app/hztune.h"

#include "gfx/fonts.h"
#include "gfx/gfx.h"
#include "hztune/app/menu.h"
#include "hztune/app/profile.h"
#include "hztune/app/screens.h"
#include "hztune/app/state.h"
#include "hztune/app/texts.h"
#include "hztune/app/widgets.h"
#include "hztune/hw/card.h"
#include "hztune/hw/ddc.h"
#include "hztune/hw/mouse.h"
#include "hztune/hw/rates.h"
#include "pc/pc.h"
#include "rt/console.h"
#include "rt/dos.h"
#include "rt/path.h"
#include "rt/printf.h"
#include "rt/string.h"
#include "rt/video.h"

namespace hztune {

namespace {

char font_path[rt::MAX_PATH];
char profile_path[rt::MAX_PATH];

// Set when a write to the profile failed: the user is told at the end, after
// the summary, that the settings did not reach the disk.
bool settings_unsaved;

void reset_state() {
    gfx::reset_state();
    reset_app_state();
    reset_widgets();
    settings_unsaved = false;
    reset_rate_state();
    reset_ddc_state();
    reset_menu_labels();
}

// A stored value outside 0..limit-1 becomes 0.  (Negative values come from a
// hexadecimal entry such as 0xFFFF; they would index before the tables.)
int16_t clamp_choice(int16_t v, int16_t limit) { return v < 0 || v >= limit ? 0 : v; }

// The custom choices are keyed by resolution name; a resolution with a single
// choice (1280x1024 with 1 MB of display memory) has nothing to read.
void load_settings() {
    app.monitor_type = clamp_choice(read_profile_int("Monitor", "Type", 0, profile_path), MONITOR_TYPES);
    for (int16_t r = 0; r < RESOLUTIONS; r++) {
        int16_t choices = custom_choice_count(r, app.memory_class);
        app.custom_choice[r] =
            choices > 1 ? clamp_choice(read_profile_int("Custom", resolution_table[r].name, 0, profile_path), choices)
                        : 0;
    }
    rebuild_custom_row();
}

// "        640x480   75 Hz": each name in a column of ten.
void print_summary() {
    for (int16_t r = 0; r < RESOLUTIONS; r++) {
        int16_t code = monitor_rate_table[app.monitor_type][r];
        if (code != RATE_NONE) rt::printf("        %-10s%s\n", resolution_table[r].name, rate_label[code]);
    }
}

int run_without_menus() {
    program_all_rates(app.monitor_type);
    rt::video_set_mode(rt::VIDEO_MODE_TEXT_80X25);
    rt::printf("Set the refresh rate completely !\n");
    rt::printf("Use /c parameter to change the refresh rate!\n");
    print_summary();
    return 0;
}

int leave_menus() {
    save_profile();
    leave_graphics_screen();
    rt::restore_break();
    program_all_rates(app.monitor_type);
    rt::printf("Set the refresh rate completely !\n");
    print_summary();
    if (settings_unsaved) rt::printf("Can't write HZTUNE.CFG file, settings not saved.\n");
    return 0;
}

// The graphic menus: the main menu bar until Esc or Exit, each item's
// screen in between.  Both ends save the settings alike.  While they run
// DOS may not end the program on a Ctrl-C or Ctrl-Break (it would stay in
// graphics mode with its fonts loaded): int 23h only returns, and the keys
// are read without DOS's check.  The vector and the BREAK setting are given
// back once the screen is in text mode again, or by rt::exit on the path
// that ends at the title panel.
int menu_run() {
    rt::ignore_break();
    enter_graphics_screen();
    reset_mouse();
    title_panel();
    status_panel();
    for (;;) {
        int16_t r = select_in_main_menu();
        if (r == PICK_CANCEL || r == MENU_EXIT || (r == MENU_DDC && app.menu_count < MENU_ITEMS)) break;
        if (r < MENU_MONITOR || r > MENU_DDC) continue;  // Up arrow: the bar again
        app.menu_selection = r;
        draw_main_menu_bar(MENU_OPEN_FILL);
        switch (r) {
        case MENU_MONITOR: monitor_screen(); break;
        case MENU_CUSTOM: custom_screen(); break;
        case MENU_TEST: test_screen(); break;
        default: show_ddc_screen(); break;
        }
        // The screens may have moved the selection (Left and Right in a
        // pull-down): the bar shows where it is now.
        draw_main_menu_bar(MENU_HIGHLIGHT_FILL);
    }
    return leave_menus();
}

// A profile that is not there at all (rather than one that cannot be read).
bool profile_missing() {
    int16_t h = rt::dos_open(profile_path, rt::DOS_READ);
    if (h >= 0) {
        rt::dos_close(h);
        return false;
    }
    uint16_t e = rt::dos_error();
    return e == rt::DOSERR_FILE_NOT_FOUND || e == rt::DOSERR_PATH_NOT_FOUND;
}

}  // namespace

const char* profile_file() { return profile_path; }

void end_program() { rt::exit(0); }

const char* menu_label(int16_t i) { return menu_labels[i]; }

int16_t save_profile() {
    char v[8];
    rt::snprintf(v, sizeof v, "%d", (int32_t)app.monitor_type);
    // The first write that fails ends the saving: the profile stays as that
    // write found it, and the disk is not asked four times more.
    if (!write_profile_string("Monitor", "Type", v, profile_path)) {
        settings_unsaved = true;
        return 0;
    }
    for (int r = 0; r < RESOLUTIONS; r++) {
        rt::snprintf(v, sizeof v, "%d", (int32_t)app.custom_choice[r]);
        if (!write_profile_string("Custom", resolution_table[r].name, v, profile_path)) {
            settings_unsaved = true;
            return 0;
        }
    }
    return 1;
}

namespace {

int run_hztune(int argc, char** argv) {
    char drive[rt::MAX_DRIVE], dir[rt::MAX_DIR];
    rt::splitpath(argv[0], drive, dir, nullptr, nullptr);
    rt::makepath(font_path, sizeof font_path, drive, dir, "HZTUNE", "INI");
    rt::makepath(profile_path, sizeof profile_path, drive, dir, "HZTUNE", "CFG");

    if (gfx::register_font_file(font_path) == gfx::FONT_FILE_NOT_FOUND) {
        rt::printf("HZTUNE.INI not found.\n");
        return 0;
    }
    if (!has_board_signature() || identify_chip() != CHIP_SUPPORTED) {
        rt::printf("Invalid display card !\n");
        return 0;
    }
    char* option = argc > 1 ? argv[1] : nullptr;
    if (option) {
        for (char* p = option; *p; p++)
            if (*p >= 'a' && *p <= 'z') *p = (char)(*p - 'a' + 'A');
        if (rt::strcmp(option, "/C") != 0) {
            rt::puts_raw(help_text);
            return 0;
        }
    }
    // The DDC item only when the monitor's bus answers; otherwise the
    // fourth item is "Exit".
    set_menu_count(ddc_present() ? MENU_ITEMS : MENU_ITEMS - 1);
    app.memory_class = memory_class();
    load_settings();
    if (!profile_readable(profile_path)) {
        // Without a profile the menu run goes as far as its title panel,
        // which says so on the graphics screen and ends the program.
        if (option && profile_missing()) return menu_run();
        // No profile, or one that fails to read part-way: the values just
        // read may be defaults standing in for what the file holds, so
        // nothing is programmed and nothing is written over it.
        rt::printf("Can't find HZTUNE.CFG file, exit to DOS.\n");
        return 0;
    }

    if (read_profile_int("Init", "IsInit", 0, profile_path) == 0) {
        if (!write_profile_string("Init", "IsInit", "1", profile_path)) settings_unsaved = true;
        return menu_run();
    }
    if (option) return menu_run();
    return run_without_menus();
}

}  // namespace

// The fonts registered at the start are given back on every path: the
// menu run's leave_graphics_screen has done so already, the others (help,
// card check, no profile, the run without menus) do it here.
int hztune_main(int argc, char** argv) {
    reset_state();
    int code = run_hztune(argc, argv);
    gfx::unregister_fonts();
    return code;
}

}  // namespace hztune
