// The four resolutions whose refresh rate HZTUNE sets, by resolution index
// 0..3 (640x480, 800x600, 1024x768, 1280x1024): the name that the profile's
// keys and the rate summary use, the screen size, the custom choices each
// offers and the VBE mode and pattern of its test picture.  1280x1024 at 256
// colours takes 1.25 MB, more than a board with 1 MB of display memory has:
// there its test uses the 16-colour planar mode and only its first custom
// choice (45 Hz interlaced) is offered.
//
// Defined in resolutions.cpp.
#pragma once

#include <stdint.h>

namespace hztune {

enum { RESOLUTIONS = 4 };

// The patterns of the test pictures: one byte per pixel through the banked
// window, or four planes selected by the sequencer's map mask.
enum : uint8_t { PATTERN_256 = 0, PATTERN_PLANAR = 1 };

// A test picture's mode: the VBE mode to set and the pattern drawn into it.
struct TestMode {
    uint16_t vbe_mode;
    uint8_t pattern;
    int16_t width;
    int16_t height;
};

struct Resolution {
    const char* name;  // "640x480": the key in section "Custom", the summary's column
    int16_t width;
    int16_t height;
    // The test picture's VBE mode and pattern and the number of custom
    // choices, with more than 1 MB of display memory and with 1 MB.
    uint16_t vbe_mode;
    uint8_t pattern;
    int16_t custom_choices;
    uint16_t vbe_mode_1mb;
    uint8_t pattern_1mb;
    int16_t custom_choices_1mb;
};

extern const Resolution resolution_table[RESOLUTIONS];

// The test mode of resolution `r` on a board of `memory_class` (256 for
// 1 MB of display memory, 512 for more; hztune/hw/card.h).
TestMode resolution_test_mode(int16_t r, int16_t memory_class);
// How many custom choices resolution `r` offers on such a board (custom
// choices 0 .. count - 1).
int16_t custom_choice_count(int16_t r, int16_t memory_class);

}  // namespace hztune
