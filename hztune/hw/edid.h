// The monitor's EDID block: the 128 bytes read over the display data channel
// (hztune/hw/ddc.h) and the fields of it that the DDC page shows.
//
// Every field is taken as the block holds it: no value is range-checked,
// any byte decodes to something that can be printed.  Every decoder reads
// only bytes 0..127 of the block it is given.
//
// Defined in edid.cpp.
#pragma once

#include <stdint.h>

namespace hztune {

enum { EDID_BLOCK_SIZE = 128 };

// Byte offsets of the fields in the block.
enum : int16_t {
    EDID_MANUFACTURER = 8,  // 2 bytes, big-endian: three 5-bit letter codes
    EDID_PRODUCT = 10,      // 2 bytes, little-endian
    EDID_SERIAL = 12,       // 4 bytes, little-endian
    EDID_WEEK = 16,
    EDID_YEAR = 17,  // year - 1990
    EDID_VERSION = 18,
    EDID_REVISION = 19,
    EDID_IMAGE_WIDTH = 21,   // cm
    EDID_IMAGE_HEIGHT = 22,  // cm
    EDID_GAMMA = 23,         // gamma x 100 - 100
    EDID_FEATURES = 24,
    EDID_ESTABLISHED = 35,  // established timings I, II, manufacturer's timings
    EDID_STANDARD = 38,     // eight standard timings, two bytes each
};

enum : int16_t { EDID_YEAR_BASE = 1990, STANDARD_TIMINGS = 8 };

// Power-saving support in the feature byte.
enum : uint8_t { FEATURE_STANDBY = 0x80, FEATURE_SUSPEND = 0x40, FEATURE_ACTIVE_OFF = 0x20 };

// The block of the DDC screen, filled by read_edid (offset 0, 128 bytes).
extern uint8_t edid_block[EDID_BLOCK_SIZE];

// The maker's three letters and a terminating zero into `letters`: bits
// 14-10, 9-5 and 4-0 of bytes 8 (high) and 9 (low), each code + 40h (1 is
// "A", 0 is "@"); bit 15 is ignored.
void decode_manufacturer(const uint8_t* block, char letters[4]);

// Makers shown by name rather than by their letters.
struct ManufacturerName {
    const char* letters;
    const char* name;
};
enum { MANUFACTURER_NAMES = 5 };
extern const ManufacturerName manufacturer_name_table[MANUFACTURER_NAMES];
// The table's name for exactly these three letters, or 0.
const char* manufacturer_name(const char* letters);

uint16_t edid_product_code(const uint8_t* block);
uint32_t edid_serial_number(const uint8_t* block);
// Byte 17 + 1990.
int16_t edid_year(const uint8_t* block);
// Gamma in hundredths: code + 100 (1.00 .. 3.55).
int16_t edid_gamma_hundredths(const uint8_t* block);

// The established timings as one 24-bit set: byte 35 bits 0-7, byte 36
// bits 8-15, byte 37 (the manufacturer's timings) bits 16-23.
uint32_t established_timings(const uint8_t* block);

// The established timings the page names, in the order it shows them, in
// three groups; `bit` is the bit number in the 24-bit set.
struct EstablishedTiming {
    int16_t group;
    int16_t bit;
    const char* text;
};
enum { ESTABLISHED_TIMINGS = 17, ESTABLISHED_GROUPS = 3 };
extern const EstablishedTiming established_timing_table[ESTABLISHED_TIMINGS];

// Standard timing `n` (1..8): false for n out of range and for an unused
// entry, 00h 00h or 01h 01h (the filler monitors put in the slots they do
// not need; read as a timing it would be 256x256 at 61 Hz, a mode no
// monitor has).  Otherwise width = (a + 31) x 8, the height from the
// aspect code in bits 7-6 of b (00 16:10 or 1:1, 01 4:3, 10 5:4, 11 16:9,
// truncated) and refresh = (b AND 3Fh) + 60.
//
// Code 00 changed meaning with EDID 1.3: 1:1 in blocks of version 1.0 to
// 1.2, 16:10 from 1.3 on (bytes 18 and 19 of the same block, compared as
// version, then revision).  A version byte of 0, which no EDID has, counts
// as older than 1.3 and keeps 1:1; a version byte of 2 or more counts as
// newer and gives 16:10, the meaning every version since 1.3 has kept.
bool decode_standard_timing(const uint8_t* block, int16_t n, int16_t* width, int16_t* height, int16_t* refresh);

}  // namespace hztune
