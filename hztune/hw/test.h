// Test pictures: set a VBE mode with the programmed refresh rate and fill
// the screen with a pattern until the user presses a key or a mouse button.
#pragma once

#include <stdint.h>

namespace hztune {

bool set_vbe_mode(uint16_t mode);
void select_bank(uint8_t bank);
void load_test_palette();
void draw_pattern_256(int16_t width, int16_t height);
void draw_pattern_planar(int16_t width, int16_t height);
int16_t wait_key_or_click();
int16_t button_state();

void test_resolution(int16_t resolution);
void test_mode_1152x864();
void test_mode_1600x1200();

}  // namespace hztune
