// The video BIOS (interrupt 10h) for program code: one named call per
// service the programs use, in the manner of a boot loader's video code.
// Each helper starts from pc::initregs (every other register 0), so the
// BIOS sees exactly the registers named here.
//
//   video_set_mode      10h AH=00h  AL = mode (bit 7: keep display memory)
//   video_teletype      10h AH=0Eh  AL = character on page 0 (07h rings the bell)
//   video_teletype_colour  the same with BL = the colour (graphics modes)
//   video_cursor        10h AH=03h  BH = 0: DH row, DL column of page 0
//   video_get_mode      10h AH=0Fh  AL mode, AH columns, BH active page
//   vbe_mode_info       10h AX=4F01h CX = mode, ES:DI = 256-byte block
//   vbe_set_mode        10h AX=4F02h BX = mode (bit 15: keep display memory)
//   vbe_get_mode        10h AX=4F03h BX = mode
// The VBE calls give back AX, VBE_OK (004Fh) when the BIOS took the call.
// VBE display power management (4F10h) is called by SLEEPON's resident
// part through pc::resident_int with the numbers below.
//
// The board signature check reads the video BIOS ROM (pc/vga.h).
//
// Defined in three files so that a program links only what it calls:
// rt/video.cpp the standard services, rt/vbe.cpp the VBE calls,
// rt/video_rom.cpp the ROM check.
#pragma once

#include <stdint.h>

namespace rt {

enum : uint8_t { VIDEO_INT = 0x10 };

// Functions of the standard BIOS (AH).
enum : uint8_t { VIDEO_SET_MODE = 0x00, VIDEO_GET_CURSOR = 0x03, VIDEO_TELETYPE = 0x0E, VIDEO_GET_MODE = 0x0F };

// Standard BIOS modes the programs set.
enum : uint8_t {
    VIDEO_MODE_TEXT_80X25 = 0x03,  // colour text, 80x25
    VIDEO_MODE_KEEP_MEMORY = 0x80,
};

// Teletype's bell character.
enum : uint8_t { TTY_BELL = 0x07 };

enum : uint16_t {
    VBE_MODE_INFO = 0x4F01,
    VBE_SET_MODE = 0x4F02,
    VBE_GET_MODE = 0x4F03,
    VBE_POWER = 0x4F10,   // BL = VBE_POWER_SET, BH = a VBE_DPMS_* state
    VBE_OK = 0x004F,      // AL 4Fh: function supported, AH 00h: it succeeded
    VBE_MODE_KEEP_MEMORY = 0x8000,
};
enum : uint8_t { VBE_POWER_SET = 0x01 };

// The VBE mode information block (4F01h): its size and the fields read.
enum : uint16_t {
    VBE_INFO_SIZE = 256,
    VBE_INFO_ATTRIBUTES = 0x00,  // word
};
enum : uint16_t { VBE_ATTR_SUPPORTED = 0x0001 };  // the hardware supports the mode

struct VideoState {
    uint8_t mode;     // AL
    uint8_t columns;  // AH
    uint8_t page;     // BH
};

void video_set_mode(uint8_t mode);
void video_teletype(uint8_t ch);
void video_teletype_colour(uint8_t ch, uint8_t colour);
struct CursorPos {
    uint8_t row;     // DH
    uint8_t column;  // DL
};
CursorPos video_cursor();
VideoState video_get_mode();

uint16_t vbe_mode_info(uint16_t mode, uint16_t seg, uint16_t off);
uint16_t vbe_set_mode(uint16_t mode);
// *mode gets BX as the BIOS left it (0 when it did not answer).
uint16_t vbe_get_mode(uint16_t* mode);

// True when the four bytes at C000:7FF0 match `sig`, compared one by one in
// that order.
bool video_rom_has_signature(const uint8_t* sig);

}  // namespace rt
