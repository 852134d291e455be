#include "hztune/hw/pictures.h"

#include "hztune/hw/mouse.h"
#include "hztune/hw/palette.h"
#include "pc/pc.h"
#include "pc/vga_io.h"
#include "rt/console.h"
#include "rt/video.h"

namespace hztune {

// Bit 15 of the mode clear: the BIOS clears display memory.
bool set_vbe_mode(uint16_t mode) { return rt::vbe_set_mode(mode) == rt::VBE_OK; }

// The 64 KB window at A000 shows bank b of display memory: bank bits 3-0 in
// CR35, bits 5-4 in CR51 bits 3-2; CR31 bits 0 and 3 enable banked access.
void select_bank(uint8_t b) {
    pc::unlock_ext_regs();
    pc::crtc_modify(pc::CR31_MEMORY_CONFIG, pc::CR31_BANKING, pc::CR31_BANKING);
    pc::crtc_modify(pc::CR35_BANK, pc::CR35_BANK_MASK, b);
    pc::crtc_modify(pc::CR51_BANK_HIGH, pc::CR51_BANK_MASK, (uint8_t)(b >> 2));
    pc::lock_ext_regs();
}

namespace {

void dac(uint8_t r, uint8_t g, uint8_t b) { pc::dac_write_rgb(r, g, b); }

// A shade that falls for the first 129 rows of every 256 and rises for the
// rest, so that the colour bands change direction every 128 rows.
inline bool shade_falls(int16_t y) { return (y & 0xFF) <= 128; }

}  // namespace

void load_test_palette() {
    pc::cli();
    pc::dac_start_write(0);
    for (uint8_t v = 0; v < 64; v = (uint8_t)(v + 8)) dac(v, v, v);
    for (uint8_t v = 0; v < 64; v = (uint8_t)(v + 8)) dac(v, 0, 0);
    for (uint8_t v = 0; v < 64; v = (uint8_t)(v + 8)) dac(0, v, 0);
    for (uint8_t v = 0; v < 64; v = (uint8_t)(v + 8)) dac(0, 0, v);
    for (int16_t n = 62; n >= 0; n = (int16_t)(n - 2)) dac((uint8_t)n, 0, (uint8_t)n);
    for (uint8_t v = 0; v < 64; v = (uint8_t)(v + 2)) dac(0, v, v);
    for (int16_t n = 62; n >= 0; n = (int16_t)(n - 2)) dac((uint8_t)(62 - n), 62, (uint8_t)n);
    for (int16_t n = 62; n >= 0; n = (int16_t)(n - 2)) dac((uint8_t)n, (uint8_t)n, (uint8_t)(32 - n / 2));
    for (uint8_t v = 0; v < 64; v = (uint8_t)(v + 2)) dac(v, v, 32);
    for (int16_t n = 62; n >= 0; n = (int16_t)(n - 2)) dac(62, (uint8_t)n, 32);
    for (int16_t n = 62; n >= 0; n = (int16_t)(n - 2)) dac(62, (uint8_t)(62 - n), (uint8_t)(n / 2));
    pc::sti();
}

// Video memory is written byte by byte through the A000 window (a planar
// write goes to the planes the map mask selects).
void draw_pattern_256(int16_t width, int16_t height) {
    load_test_palette();
    pc::outb(pc::SEGMENT_SELECT, 0);
    uint8_t bank = 0;
    uint16_t offset = 0;
    uint8_t shade = 0;
    for (int16_t y = 0; y < height; y++) {
        shade = (uint8_t)(shade_falls(y) ? shade - 1 : shade + 1);
        for (int16_t x = 0; x < width; x++) {
            pc::poke8(pc::VGA_WINDOW_SEG, offset, (uint8_t)(shade + x));
            if (++offset == 0) select_bank(++bank);
        }
    }
    wait_key_or_click();
}

void draw_pattern_planar(int16_t width, int16_t height) {
    uint8_t bank = 0;
    uint16_t offset = 0;
    int16_t shade = 0;
    int16_t bytes_per_row = (int16_t)(width / 8);
    for (int16_t y = 0; y < height; y++) {
        shade = (int16_t)(shade_falls(y) ? shade - 1 : shade + 1);
        int16_t first = (int16_t)(shade / 8);
        for (int16_t k = 0; k < bytes_per_row; k++) {
            // Map mask: the eight pixels of this byte take its colour number.
            pc::seq_write(pc::SEQ_MAP_MASK, (uint8_t)((first + k) & COLOUR_BITS));
            pc::poke8(pc::VGA_WINDOW_SEG, offset, 0xFF);
            if (++offset == 0) {
                bank = (uint8_t)(bank + 4);
                select_bank(bank);
            }
        }
    }
    wait_key_or_click();
}

// Keys through the console calls that DOS does not check for Ctrl-C: the
// picture runs inside the menus, where a Ctrl-C is a key like any other
// (it ends the picture) and DOS's "^C" must not land on it.
int16_t wait_key_or_click() {
    while (rt::console_key_ready()) rt::console_read_key();
    while (button_state() != 0) {}
    for (;;) {
        if (rt::console_key_ready()) return rt::console_read_key();
        if (button_state() != 0) {
            while (button_state() != 0) {}
            return 0;
        }
    }
}

void show_test_pattern(const TestMode& m) {
    set_vbe_mode(m.vbe_mode);
    if (m.pattern == PATTERN_PLANAR) draw_pattern_planar(m.width, m.height);
    else draw_pattern_256(m.width, m.height);
}

void test_resolution(int16_t r, int16_t memory_class) {
    show_test_pattern(resolution_test_mode(r, memory_class));
}

void test_mode_1152x864() { show_test_pattern(TestMode{0x207, PATTERN_256, 1152, 864}); }

void test_mode_1600x1200() { show_test_pattern(TestMode{0x120, PATTERN_256, 1600, 1200}); }

}  // namespace hztune
