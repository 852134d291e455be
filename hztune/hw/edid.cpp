/*
 * Turns the raw bytes of an EDID block into the numbers and strings the DDC page prints. The
 * decoders read the block pointer they are given and keep no state, so they can run in any order;
 * edid_block is plain storage that none of them refers to. The letters from decode_manufacturer
 * are the search key for manufacturer_name, and the set from established_timings is tested against
 * the bit numbers in established_timing_table.
 */
#include "hztune/hw/edid.h"

#include "rt/string.h"

namespace hztune {

uint8_t edid_block[EDID_BLOCK_SIZE];

const ManufacturerName manufacturer_name_table[MANUFACTURER_NAMES] = {
    {"PHI", "Philips"},
    {"PHL", "Philips"},
    {"MAG", "MAG Technology CO., LTD."},
    {"NEC", "NEC"},
    {"TEI", "TECO INFORMATION SYSTEMS"},
};

// Bits of the 24-bit set: byte 35 is bits 0-7, byte 36 bits 8-15, byte 37
// bits 16-23.
#define BYTE35(b) (b)
#define BYTE36(b) (8 + (b))
#define BYTE37(b) (16 + (b))

// timing_list scans the whole table once per group, so row order decides display order within a
// group. A set bit without a row here, such as bits 16 to 22, is not shown.
const EstablishedTiming established_timing_table[ESTABLISHED_TIMINGS] = {
    {1, BYTE35(4), "640x480@67Hz"},
    {1, BYTE36(5), "832x624@75Hz"},
    {1, BYTE37(7), "1152x870@75Hz"},
    {2, BYTE35(7), "720x400@70Hz"},
    {2, BYTE35(6), "720x400@88Hz"},
    {3, BYTE35(5), "640x480@60Hz"},
    {3, BYTE35(3), "640x480@72Hz"},
    {3, BYTE35(2), "640x480@75Hz"},
    {3, BYTE35(1), "800x600@56Hz"},
    {3, BYTE35(0), "800x600@60Hz"},
    {3, BYTE36(7), "800x600@72Hz"},
    {3, BYTE36(6), "800x600@75Hz"},
    {3, BYTE36(4), "1024x768@87Hz"},
    {3, BYTE36(3), "1024x768@60Hz"},
    {3, BYTE36(2), "1024x768@70Hz"},
    {3, BYTE36(1), "1024x768@75Hz"},
    {3, BYTE36(0), "1280x1024@75Hz"},
};

#undef BYTE35
#undef BYTE36
#undef BYTE37

void decode_manufacturer(const uint8_t* block, char letters[4]) {
    // Bytes 41h 0Ch give w = 410Ch, whose fields 16, 8 and 12 become "PHL".
    uint16_t w = (uint16_t)(block[EDID_MANUFACTURER] << 8 | block[EDID_MANUFACTURER + 1]);
    letters[0] = (char)(((w >> 10) & 0x1F) + 0x40);
    letters[1] = (char)(((w >> 5) & 0x1F) + 0x40);
    letters[2] = (char)((w & 0x1F) + 0x40);
    letters[3] = 0;
}

const char* manufacturer_name(const char* letters) {
    for (int16_t i = 0; i < MANUFACTURER_NAMES; i++)
        if (rt::strcmp(letters, manufacturer_name_table[i].letters) == 0) return manufacturer_name_table[i].name;
    // On 0 the page falls back to showing the letters themselves.
    return 0;
}

uint16_t edid_product_code(const uint8_t* block) {
    return (uint16_t)(block[EDID_PRODUCT] | block[EDID_PRODUCT + 1] << 8);
}

uint32_t edid_serial_number(const uint8_t* block) {
    const uint8_t* p = block + EDID_SERIAL;
    // Each byte is widened before its shift; as a plain int, a top byte of 80h or more would be
    // shifted into the sign bit.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

int16_t edid_year(const uint8_t* block) { return (int16_t)(block[EDID_YEAR] + EDID_YEAR_BASE); }

int16_t edid_gamma_hundredths(const uint8_t* block) { return (int16_t)(block[EDID_GAMMA] + 100); }

uint32_t established_timings(const uint8_t* block) {
    const uint8_t* p = block + EDID_ESTABLISHED;
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
}

// Aspect code 00 of a standard timing: 16:10 in a block of version 1.3 or
// later (version, then revision; 2.0 and on included), else 1:1.
static bool code_00_is_16_10(const uint8_t* block) {
    uint8_t v = block[EDID_VERSION];
    return v > 1 || (v == 1 && block[EDID_REVISION] >= 3);
}

bool decode_standard_timing(const uint8_t* block, int16_t n, int16_t* width, int16_t* height, int16_t* refresh) {
    if (n < 1 || n > STANDARD_TIMINGS) return false;
    // Slots count from 1, so n = 8 reads bytes 52 and 53.
    uint8_t a = block[EDID_STANDARD + 2 * (n - 1)];
    uint8_t b = block[EDID_STANDARD + 2 * (n - 1) + 1];
    // 00h 00h and 01h 01h both mark a slot the monitor leaves unused.
    if ((a == 0 && b == 0) || (a == 1 && b == 1)) return false;
    // For a = 81h and b = 80h, w is (129 + 31) * 8 = 1280, code 2 gives h = 4 * 1280 / 5 = 1024,
    // and the refresh is 60.
    int32_t w = ((int32_t)a + 31) * 8;
    int32_t h;
    switch (b >> 6) {
    case 0: h = code_00_is_16_10(block) ? 10 * w / 16 : w; break;
    case 1: h = 3 * w / 4; break;
    case 2: h = 4 * w / 5; break;
    default: h = 9 * w / 16; break;
    }
    *width = (int16_t)w;
    *height = (int16_t)h;
    *refresh = (int16_t)((b & 0x3F) + 60);
    return true;
}

}  // namespace hztune
