// The video BIOS (interrupt 10h) for program code: one named call per
// service the programs use, in the manner of a boot loader's video code.
// Each helper starts from pc::initregs (every other register 0), so the
// BIOS sees exactly the registers named here.
//
//   video_set_mode      10h AH=00h  AL = mode (bit 7: keep display memory)
//   video_set_cursor_shape  10h AH=01h  CH = first, CL = last scan line
//                                       (bit 5 of CH set: no cursor)
//   video_set_cursor    10h AH=02h  BH = page, DH = row, DL = column
//   video_cursor        10h AH=03h  BH = 0: DH row, DL column of page 0
//   video_blank_window  10h AH=06h  AL = 0 (blank, no scroll), BH = attribute,
//                                   CH,CL top left, DH,DL bottom right (row, column)
//   video_write_char    10h AH=09h  AL = character, BL = attribute, BH = page,
//                                   CX = count; the cursor stays
//   video_teletype      10h AH=0Eh  AL = character on page 0 (07h rings the bell)
//   video_teletype_colour  the same with BL = the colour (graphics modes)
//   video_get_mode      10h AH=0Fh  AL mode, AH columns, BH active page
//   video_write_string  10h AH=13h  AL = 0 (one attribute, the cursor stays),
//                                   BL = attribute, BH = page, CX = length,
//                                   DH,DL row, column, ES:BP the text
//   vbe_mode_info       10h AX=4F01h CX = mode, ES:DI = 256-byte block
//   vbe_set_mode        10h AX=4F02h BX = mode (bit 15: keep display memory)
//   vbe_get_mode        10h AX=4F03h BX = mode
// The VBE calls give back AX, VBE_OK (004Fh) when the BIOS took the call.
// VBE display power management (4F10h) is called by SLEEPON's resident
// part through pc::resident_int with the numbers below.
//
// The board signature check reads the video BIOS ROM (pc/vga.h).
//
// The standard services that give nothing back are inline here over one
// call, video_bios, so that each use is its registers and that call; the
// string write is inline too (it also sets ES:BP).  The rest is defined in
// three files so that a program links only what it calls: rt/video.cpp
// video_bios and the services that give registers back, rt/vbe.cpp the
// VBE calls, rt/video_rom.cpp the ROM check.
#pragma once

#include <stdint.h>

#include "pc/pc.h"

namespace rt {

enum : uint8_t { VIDEO_INT = 0x10 };

// Functions of the standard BIOS (AH).
enum : uint8_t {
    VIDEO_SET_MODE = 0x00,
    VIDEO_SET_CURSOR_SHAPE = 0x01,
    VIDEO_SET_CURSOR = 0x02,
    VIDEO_GET_CURSOR = 0x03,
    VIDEO_SCROLL_UP = 0x06,
    VIDEO_WRITE_CHAR = 0x09,
    VIDEO_TELETYPE = 0x0E,
    VIDEO_GET_MODE = 0x0F,
    VIDEO_WRITE_STRING = 0x13,
};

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

struct CursorPos {
    uint8_t row;     // DH
    uint8_t column;  // DL
};
CursorPos video_cursor();
VideoState video_get_mode();

// The interrupt under the inline services: AX, BX, CX and DX as given,
// every other register as pc::initregs leaves it.  Program code calls the
// named services, not this.
void video_bios(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx);

// A register from its two halves.
inline uint16_t video_pair(uint8_t high, uint8_t low) { return (uint16_t)(high << 8 | low); }

inline void video_set_mode(uint8_t mode) { video_bios(video_pair(VIDEO_SET_MODE, mode), 0, 0, 0); }

inline void video_set_cursor_shape(uint16_t lines) { video_bios(video_pair(VIDEO_SET_CURSOR_SHAPE, 0), 0, lines, 0); }

inline void video_set_cursor(uint8_t page, uint8_t row, uint8_t column) {
    video_bios(video_pair(VIDEO_SET_CURSOR, 0), video_pair(page, 0), 0, video_pair(row, column));
}

// Blanks the rectangle from (top, left) to (bottom, right), both corners
// included, to spaces in `attribute`.
inline void video_blank_window(uint8_t left, uint8_t top, uint8_t right, uint8_t bottom, uint8_t attribute) {
    video_bios(video_pair(VIDEO_SCROLL_UP, 0), video_pair(attribute, 0), video_pair(top, left),
               video_pair(bottom, right));
}

// `count` copies of `ch` in `attribute` from the cursor of `page` on.
inline void video_write_char(uint8_t page, uint8_t ch, uint8_t attribute, uint16_t count) {
    video_bios(video_pair(VIDEO_WRITE_CHAR, ch), video_pair(page, attribute), count, 0);
}

inline void video_teletype(uint8_t ch) { video_bios(video_pair(VIDEO_TELETYPE, ch), 0, 0, 0); }

inline void video_teletype_colour(uint8_t ch, uint8_t colour) {
    video_bios(video_pair(VIDEO_TELETYPE, ch), colour, 0, 0);
}

// `count` characters of `text` (through the transfer buffer: at most
// pc::XFER_SIZE of them) in `attribute` from (row, column) of `page` on.
inline void video_write_string(uint8_t page, uint8_t row, uint8_t column, const char* text, uint16_t count,
                               uint8_t attribute) {
    if (count > pc::XFER_SIZE) count = pc::XFER_SIZE;
    pc::Far x = pc::xfer();
    pc::copy_to_far(x.seg, x.off, text, count);
    pc::Regs r;
    pc::initregs(&r);
    r.ah = VIDEO_WRITE_STRING;
    r.bl = attribute;
    r.bh = page;
    r.cx = count;
    r.dh = row;
    r.dl = column;
    r.es = x.seg;
    r.bp = x.off;
    pc::intcall(VIDEO_INT, &r, &r);
}

uint16_t vbe_mode_info(uint16_t mode, uint16_t seg, uint16_t off);
uint16_t vbe_set_mode(uint16_t mode);
// *mode gets BX as the BIOS left it (0 when it did not answer).
uint16_t vbe_get_mode(uint16_t* mode);

// True when the four bytes at C000:7FF0 match `sig`, compared one by one in
// that order.
bool video_rom_has_signature(const uint8_t* sig);

}  // namespace rt
