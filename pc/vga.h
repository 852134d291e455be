// The display adapter's hardware by name: the VGA ports and register
// indices, the Q7 controller's extended CRT controller registers with their
// bits, the display memory window and the video BIOS ROM with the board
// signature.  Program code (hztune/hw, gfx/) drives them through the small
// helpers of pc/vga_io.h; the simulated adapter (sim/hardware/q7.cpp) decodes the
// same names.  Only names live here, so the simulated PC can share them
// without the machine interface.
//
// The VGA registers are reached through index/data port pairs: write the
// register's index to the index port, then read or write the data port.
// The CRT controller also takes a 16-bit write to its index port, the index
// in the low byte and the value in the high byte (one OUT selects and sets
// a register).  The colour addresses (3Dxh) are used throughout: the suite
// runs on a colour display.
#pragma once

#include <stdint.h>

// The board maker's signature in the video BIOS ROM at C000:7FF0, four
// characters.  HZTUNE's card check and SLEEPON's adapter check compare the
// ROM with it, and the simulated adapter's ROM holds it by default
// (sim::Q7_DEFAULT_SIGNATURE).  The build may set another one
// (-DQ7_BOARD_SIGNATURE=... in CMakeLists.txt, which reads its default
// from this line).
#ifndef Q7_BOARD_SIGNATURE
#define Q7_BOARD_SIGNATURE "Q7AD"
#endif

namespace pc {

// --- Memory ------------------------------------------------------------------

enum : uint16_t {
    VGA_WINDOW_SEG = 0xA000,   // 64 KB window onto display memory (a bank of it)
    COLOUR_TEXT_SEG = 0xB800,  // colour text buffer: character, attribute per cell
    VIDEO_ROM_SEG = 0xC000,    // the video BIOS ROM
    BOARD_SIGNATURE_OFF = 0x7FF0,  // the board signature, C000:7FF0..7FF3
    BOARD_SIGNATURE_LEN = 4,
};
static_assert(sizeof(Q7_BOARD_SIGNATURE) == BOARD_SIGNATURE_LEN + 1, "the board signature is four characters");

// --- Ports -------------------------------------------------------------------

enum : uint16_t {
    ATTR_INDEX = 0x3C0,       // attribute controller: index and data writes alternate
    ATTR_DATA_READ = 0x3C1,
    SEQ_INDEX = 0x3C4,        // sequencer
    SEQ_DATA = 0x3C5,
    DAC_PIXEL_MASK = 0x3C6,
    DAC_READ_INDEX = 0x3C7,   // entry read next through DAC_DATA
    DAC_WRITE_INDEX = 0x3C8,  // entry written next through DAC_DATA; on the Q7 also
                              // the general input port (see CR55_GENERAL_INPUT)
    DAC_DATA = 0x3C9,         // red, green, blue, six bits each; the index moves on after blue
    SEGMENT_SELECT = 0x3CD,   // window segment select of the older bank scheme: written
                              // with 0 before a 256-colour picture, banks come from CR35/CR51
    GC_INDEX = 0x3CE,         // graphics controller
    GC_DATA = 0x3CF,
    CRTC_INDEX = 0x3D4,       // CRT controller (colour addresses)
    CRTC_DATA = 0x3D5,
    INPUT_STATUS = 0x3DA,     // input status 1 (colour); reading it also resets the
                              // attribute controller's index/data flip-flop
};

// Input status 1 bits.
enum : uint8_t {
    STATUS_DISPLAY_OFF = 0x01,  // horizontal or vertical blanking
    STATUS_VRETRACE = 0x08,     // vertical retrace
};

// Sequencer registers.
enum : uint8_t {
    SEQ_RESET = 0x00,
    SEQ_CLOCKING = 0x01,
    SEQ_MAP_MASK = 0x02,     // bits 3-0: the planes a CPU write goes to
    SEQ_CHAR_MAP = 0x03,
    SEQ_MEMORY_MODE = 0x04,
};

// Graphics controller registers.
enum : uint8_t {
    GC_SET_RESET = 0x00,
    GC_ENABLE_SET_RESET = 0x01,
    GC_COLOR_COMPARE = 0x02,
    GC_DATA_ROTATE = 0x03,   // bits 4-3 the logical function: 0 copy, 1 AND, 2 OR, 3 XOR
    GC_READ_MAP = 0x04,      // bits 1-0: the plane read mode 0 gives
    GC_MODE = 0x05,          // bits 1-0 write mode, bit 3 read mode
    GC_MISC = 0x06,
    GC_COLOR_DONT_CARE = 0x07,
    GC_BIT_MASK = 0x08,
};
enum : uint8_t {
    GC_MODE_WRITE_MASK = 0x03,
    GC_MODE_READ_COMPARE = 0x08,
};

// Attribute controller registers (through ATTR_INDEX: index, then data).
enum : uint8_t {
    ATTR_PALETTE_LAST = 0x0F,   // 00h-0Fh: the palette, pixel value to DAC entry
    ATTR_MODE_CONTROL = 0x10,
    ATTR_OVERSCAN = 0x11,
    ATTR_PLANE_ENABLE = 0x12,
    ATTR_PANNING = 0x13,
    ATTR_COLOUR_SELECT = 0x14,
    ATTR_PALETTE_SOURCE = 0x20, // index bit: 1 the display reads the palette,
                                // 0 the CPU may load it (the screen is blank)
};

// --- The Q7 controller's extended CRT controller registers -------------------
//
// CR2Dh and above, except the two locks, are extended registers.  They take
// writes only while CR38 holds 48h and CR39 holds A5h; writing 00h to both
// locks them again.  The identification registers are read-only.

enum : uint8_t {
    CR2D_IDENT = 0x2D,          // read-only identification
    CR2E_EXT_CHIP_ID = 0x2E,    // read-only: refines chip class E0h
    CR2F_IDENT = 0x2F,          // read-only identification
    CR30_CHIP_ID = 0x30,        // read-only: the high nibble is the chip class
    CR31_MEMORY_CONFIG = 0x31,  // bits 0 and 3 enable banked access
    CR35_BANK = 0x35,           // bits 3-0: bank bits 3-0
    CR36_CONFIG = 0x36,         // read-only configuration straps, bits 7-5 the memory size
    CR38_LOCK1 = 0x38,
    CR39_LOCK2 = 0x39,
    CR51_BANK_HIGH = 0x51,      // bits 3-2: bank bits 5-4
    CR52_BIOS_FLAGS_LOW = 0x52, // BIOS flag registers: the refresh-rate image the
    CR5B_BIOS_FLAGS_HIGH = 0x5B,//   video BIOS applies at each mode set
    CR55_DAC_CONTROL = 0x55,    // bit 2 switches DAC_WRITE_INDEX reads to the general input port
    CR5C_GENERAL_OUTPUT = 0x5C, // bits 5 and 4 drive the DDC clock and data lines
    CR_FIRST_EXTENDED = 0x2D,
};

enum : uint8_t {
    CR38_UNLOCK = 0x48,
    CR39_UNLOCK = 0xA5,
    CR_LOCKED = 0x00,

    CHIP_CLASS_MASK = 0xF0,      // of CR30
    CHIP_CLASS_EXTENDED = 0xE0,  // the class that CR2E refines

    CR31_BANKING = 0x09,         // both bits set: the window shows the selected bank
    CR35_BANK_MASK = 0x0F,
    CR51_BANK_MASK = 0x0C,
    CR36_MEMORY_MASK = 0xE0,
    CR36_MEMORY_1MB = 0xC0,      // 110b
    CR36_MEMORY_2MB = 0x80,      // 100b

    CR55_GENERAL_INPUT = 0x04,
    CR5C_CLOCK_LOW = 0x20,       // 1 pulls the DDC clock line low, 0 releases it
    CR5C_DATA_LOW = 0x10,        // 1 pulls the DDC data line low, 0 releases it
    // The general input port (DAC_WRITE_INDEX read with CR55_GENERAL_INPUT set).
    GENERAL_INPUT_DATA = 0x01,   // DDC data line level, 1 high
    GENERAL_INPUT_CLOCK = 0x02,  // DDC clock line level, 1 high
};

}  // namespace pc
