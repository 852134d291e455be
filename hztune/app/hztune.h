// The refresh-rate utility's entry and the saving of its settings.
#pragma once

namespace hztune {

int hztune_main(int argc, char** argv);
// Writes the monitor type and the four custom choices to the profile.
void save_profile();
// The profile's full path, beside the program.
const char* profile_file();

}  // namespace hztune
