// The BIOS data area: the fields at segment 0040h that the BIOS keeps and
// the suite reads or (in the simulated PC's BIOS) writes.  Offsets are from
// 0040:0000; words are little-endian.  SLEEPON's keyboard handler reads the
// keyboard buffer here; sim/hardware/keyboard.cpp, sim/bios/text_bios.cpp, sim/hardware/timer.cpp
// and sim/hardware/hardware.cpp keep the same fields.
#pragma once

#include <stdint.h>

namespace pc {

enum : uint16_t {
    BDA_SEG = 0x0040,

    BDA_MEMORY_KB = 0x13,       // word: conventional memory in KB

    // Keyboard.
    BDA_KBD_FLAGS = 0x17,       // byte: shift flags (BDA_SHIFT_*)
    BDA_KBD_HELD = 0x18,        // byte: keys held down (BDA_HELD_*)
    BDA_KBD_HEAD = 0x1A,        // word: offset of the next word to read
    BDA_KBD_TAIL = 0x1C,        // word: offset of the next free slot
    BDA_KBD_BUFFER = 0x1E,      // 16 words, scan code high and character low
    BDA_KBD_BUFFER_END = 0x3E,  // one past the last slot (003Ch)

    // Video.
    BDA_VIDEO_MODE = 0x49,      // byte: current mode (the BIOS's own number)
    BDA_COLUMNS = 0x4A,         // word: text columns
    BDA_PAGE_SIZE = 0x4C,       // word: bytes per display page
    BDA_PAGE_START = 0x4E,      // word: offset of the active page
    BDA_CURSOR = 0x50,          // 8 words: cursor of page 0..7, row high and column low
    BDA_CURSOR_SHAPE = 0x60,    // word: start line high, end line low
    BDA_ACTIVE_PAGE = 0x62,     // byte
    BDA_ROWS = 0x84,            // byte: text rows less one

    // Timer.
    BDA_TICKS = 0x6C,           // dword: timer ticks since midnight (18.2 a second)
    BDA_MIDNIGHT = 0x70,        // byte: set when the tick count passed midnight

    BDA_BREAK = 0x71,           // byte: bit 7 set by Ctrl+Break
    BDA_KBD_START = 0x80,       // word: offset of the keyboard buffer's first slot
    BDA_KBD_END = 0x82,         // word: one past its last slot
};

// Where the area starts in the 1 MB address space (for the simulated PC).
constexpr uint32_t BDA_LINEAR = (uint32_t)BDA_SEG << 4;

// BDA_KBD_FLAGS bits.
enum : uint8_t {
    BDA_SHIFT_RIGHT = 0x01,
    BDA_SHIFT_LEFT = 0x02,
    BDA_SHIFT_CTRL = 0x04,
    BDA_SHIFT_ALT = 0x08,
    BDA_SHIFT_SCROLL_LOCK = 0x10,
    BDA_SHIFT_NUM_LOCK = 0x20,
    BDA_SHIFT_CAPS_LOCK = 0x40,
    BDA_SHIFT_INSERT = 0x80,
};

// BDA_KBD_HELD bits.
enum : uint8_t {
    BDA_HELD_CTRL = 0x01,
    BDA_HELD_ALT = 0x02,
    BDA_HELD_SCROLL_LOCK = 0x10,
    BDA_HELD_NUM_LOCK = 0x20,
    BDA_HELD_CAPS_LOCK = 0x40,
    BDA_HELD_INSERT = 0x80,
};

enum : uint8_t { BDA_BREAK_SEEN = 0x80 };

}  // namespace pc
