// Test pictures: set a VBE mode with the programmed refresh rate and fill
// the screen with a pattern until the user presses a key or a mouse button.
//
// Defined in pictures.cpp.
#pragma once

#include <stdint.h>

#include "hztune/hw/resolutions.h"

namespace hztune {

bool set_vbe_mode(uint16_t mode);
void select_bank(uint8_t bank);
void load_test_palette();
void draw_pattern_256(int16_t width, int16_t height);
void draw_pattern_planar(int16_t width, int16_t height);
// Drops the keys waiting, waits until no mouse button is held, then for a
// key or a click: the key's first byte (0 for an extended key), or 0 for a
// click once its buttons are released.
int16_t wait_key_or_click();

// Sets the VBE mode, whatever the BIOS answers, and draws the pattern into
// it until a key or a click.
void show_test_pattern(const TestMode& mode);
// The test of resolution `r` on a board of `memory_class` (the application's
// stored memory class, hztune/hw/card.h).
void test_resolution(int16_t r, int16_t memory_class);
void test_mode_1152x864();
void test_mode_1600x1200();

}  // namespace hztune
