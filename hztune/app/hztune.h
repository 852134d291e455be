// The refresh-rate utility's entry and the saving of its settings.
//
// Defined in hztune.cpp.
#pragma once

#include <stdint.h>

namespace hztune {

int hztune_main(int argc, char** argv);
// Writes the monitor type and the four custom choices to the profile; 0
// when a write failed (the rest are not tried, and the end of the program
// says that the settings were not saved).
int16_t save_profile();
// The profile's full path, beside the program.
const char* profile_file();
// Ends the program from inside the menus (exit status 0, as every end).
[[noreturn]] void end_program();
// The main menu's label i (0..4) as start-up left it.
const char* menu_label(int16_t i);

}  // namespace hztune
