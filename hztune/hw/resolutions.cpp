/*
 * Answers what a resolution's test picture and custom choices are on a given board, by picking one
 * of two column groups in a constant table.
 */
#include "hztune/hw/resolutions.h"

#include "hztune/hw/card.h"

namespace hztune {

// A row's position is its resolution index, so the order must stay. At four bits per pixel
// 1280x1024 needs 640 KB, which fits in 1 MB.
const Resolution resolution_table[RESOLUTIONS] = {
    //                         more than 1 MB                1 MB
    // name       width height  mode   pattern      choices  mode   pattern         choices
    {"640x480",    640,  480,  0x101, PATTERN_256, 3,       0x101, PATTERN_256,    3},
    {"800x600",    800,  600,  0x103, PATTERN_256, 4,       0x103, PATTERN_256,    4},
    {"1024x768",  1024,  768,  0x105, PATTERN_256, 4,       0x105, PATTERN_256,    4},
    {"1280x1024", 1280, 1024,  0x107, PATTERN_256, 4,       0x106, PATTERN_PLANAR, 1},
};

TestMode resolution_test_mode(int16_t r, int16_t memory_class) {
    const Resolution& res = resolution_table[r];
    // Any class other than MEMORY_1MB falls through to the larger board's columns; r indexes the
    // table directly, so it must be 0..3.
    if (memory_class == MEMORY_1MB) return TestMode{res.vbe_mode_1mb, res.pattern_1mb, res.width, res.height};
    return TestMode{res.vbe_mode, res.pattern, res.width, res.height};
}

int16_t custom_choice_count(int16_t r, int16_t memory_class) {
    const Resolution& res = resolution_table[r];
    return memory_class == MEMORY_1MB ? res.custom_choices_1mb : res.custom_choices;
}

}  // namespace hztune
