/*
 * Holds a rate code for each monitor type and resolution and packs the codes into one 16-bit image
 * for CR52 and CR5B. reset_rate_state has to run before program_rate, because monitor_rate_table
 * is all zero until the initial rates are copied in. Each program_rate call replaces one
 * resolution's field and keeps the others from earlier calls.
 */
#include "hztune/hw/rates.h"

#include "pc/vga_io.h"
#include "rt/string.h"

namespace hztune {

const char* const rate_label[RATE_CODES] = {"43i Hz", "45i Hz", " 56 Hz", " 60 Hz",
                                            " 70 Hz", " 72 Hz", " 75 Hz", "  xxx "};

const char* const monitor_name[MONITOR_TYPES] = {"VGA", "38K", "48K", "56K", "64K", "79K", "Custom"};

namespace {
const int16_t initial_rate_table[MONITOR_TYPES][RESOLUTIONS] = {
    {3, 2, 0, 7}, {5, 3, 0, 7}, {6, 5, 3, 1}, {6, 6, 4, 1},
    {6, 6, 6, 3}, {6, 6, 6, 5}, {3, 2, 0, 7},
};
}

int16_t monitor_rate_table[MONITOR_TYPES][RESOLUTIONS];

// Entries are columns of custom_choice_map: row 2, {2, 2, 1, 0}, leads to codes 6, 5, 3, 1, the
// same as row 2 of initial_rate_table.
const int16_t monitor_choice_table[MONITOR_TYPES][RESOLUTIONS] = {
    {0, 0, 0, 0}, {1, 1, 0, 0}, {2, 2, 1, 0}, {2, 3, 2, 0},
    {2, 3, 3, 1}, {2, 3, 3, 2}, {0, 0, 0, 0},
};

const int16_t custom_choice_map[RESOLUTIONS][CUSTOM_CHOICES] = {
    {3, 5, 6, 7},
    {2, 3, 5, 6},
    {0, 3, 4, 6},
    {1, 3, 5, 6},
};

// Field values per rate code; codes a resolution does not offer give 0.
const uint16_t rate_bits_table[RESOLUTIONS][RATE_CODES] = {
    {0, 0, 0, 0, 0, 0x0010, 0x0020, 0},
    {0, 0, 0, 0x0080, 0, 0x0100, 0x0180, 0},
    {0, 0, 0, 0x0800, 0x0C00, 0, 0x1000, 0},
    {0, 0x4000, 0, 0x8000, 0, 0xA000, 0xC000, 0},
};

// The fields must not overlap, or programming one resolution would disturb another.
const uint16_t rate_field_mask[RESOLUTIONS] = {0x0070, 0x0380, 0x1C00, 0xE000};

uint16_t rate_register_image;

void reset_rate_state() {
    rt::memcpy(monitor_rate_table, initial_rate_table, sizeof monitor_rate_table);
    rate_register_image = 0;
}

void program_rate(int16_t r, int16_t monitor_type) {
    rate_register_image &= (uint16_t)~rate_field_mask[r];
    int16_t code = monitor_rate_table[monitor_type][r];
    rate_register_image |= rate_bits_table[r][code];
    pc::unlock_ext_regs();
    // Both halves are written each time because the field of resolution 1, bits 7 to 9, straddles
    // the two registers.
    pc::crtc_write(pc::CR52_BIOS_FLAGS_LOW, (uint8_t)rate_register_image);
    pc::crtc_write(pc::CR5B_BIOS_FLAGS_HIGH, (uint8_t)(rate_register_image >> 8));
    pc::lock_ext_regs();
}

void program_all_rates(int16_t monitor_type) {
    for (int16_t r = 0; r < RESOLUTIONS; r++) program_rate(r, monitor_type);
}

}  // namespace hztune
