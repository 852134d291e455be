// The colour numbers of the 16-colour graphics mode: the palette the video
// BIOS loads when it sets mode 12h, which HZTUNE never changes.  A colour
// number is four bits, one per plane.
//
// Also the two shades of HZTUNE's 3-D look, lit from the top left: every
// bevel, frame and etched line is drawn in them (the widgets start their
// bevel colours from these, hztune/app/widgets.h).
#pragma once

#include <stdint.h>

namespace hztune {

enum : int16_t {
    BLACK = 0,
    BLUE = 1,
    GREEN = 2,
    CYAN = 3,
    RED = 4,
    MAGENTA = 5,
    BROWN = 6,
    LIGHT_GREY = 7,
    DARK_GREY = 8,
    LIGHT_BLUE = 9,
    LIGHT_GREEN = 10,
    LIGHT_CYAN = 11,
    LIGHT_RED = 12,
    LIGHT_MAGENTA = 13,
    YELLOW = 14,
    WHITE = 15,
};
enum : uint8_t { COLOUR_BITS = 0x0F };

enum : int16_t {
    BEVEL_LIGHT = WHITE,       // the lit edges: top and left of what stands out
    BEVEL_SHADOW = DARK_GREY,  // the edges in shadow
};

}  // namespace hztune
