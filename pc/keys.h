// Keys: the one vocabulary of the programs (INSTALL, HZTUNE, SLEEPON) and
// of the simulated keyboard (sim/hardware/keyboard.h).
//
// A key reaches a program in one of three forms:
//   - DOS console input (21h/08h, 07h, ...): the key's character, or for a
//     key without one (function, cursor and editing keys, Alt with a
//     letter) the byte 00h and then the key's scan code;
//   - the BIOS keyboard buffer (0040:001E, pc/bda.h) and int 16h: a word,
//     the scan code in the high byte and the character in the low byte
//     (00h for a key without one);
//   - port 60h: the scan code itself (a make code; the release is the
//     make code with bit 7 set).
// The scan codes are those of scan code set 1 on the US keyboard; for a key
// without a character the scan code is also what DOS console input gives
// after the 00h.
#pragma once

#include <stdint.h>

namespace pc {

// Scan codes (set 1 make codes).
namespace key {
enum : uint8_t {
    ESC = 0x01, D1 = 0x02, D2, D3, D4, D5, D6, D7, D8, D9, D0, MINUS = 0x0C, EQUALS = 0x0D,
    BACKSPACE = 0x0E, TAB = 0x0F,
    Q = 0x10, W, E, R, T, Y, U, I, O, P, LBRACKET = 0x1A, RBRACKET = 0x1B, ENTER = 0x1C,
    CTRL = 0x1D,
    A = 0x1E, S, D, F, G, H, J, K, L, SEMICOLON = 0x27, QUOTE = 0x28, BACKQUOTE = 0x29,
    LSHIFT = 0x2A, BACKSLASH = 0x2B,
    Z = 0x2C, X, C, V, B, N, M, COMMA = 0x33, PERIOD = 0x34, SLASH = 0x35, RSHIFT = 0x36,
    KP_STAR = 0x37, ALT = 0x38, SPACE = 0x39, CAPSLOCK = 0x3A,
    F1 = 0x3B, F2, F3, F4, F5, F6, F7, F8, F9, F10 = 0x44,
    NUMLOCK = 0x45, SCROLLLOCK = 0x46,
    HOME = 0x47, UP = 0x48, PGUP = 0x49, KP_MINUS = 0x4A, LEFT = 0x4B, KP5 = 0x4C, RIGHT = 0x4D,
    KP_PLUS = 0x4E, END = 0x4F, DOWN = 0x50, PGDN = 0x51, INS = 0x52, DEL = 0x53,
    F11 = 0x57, F12 = 0x58,
};
enum : uint8_t { RELEASE = 0x80 };  // bit 7 of a port 60h code: the key went up
}  // namespace key

// Characters of the keys that give a control character (console input and
// the low byte of a buffer word).
enum : uint8_t {
    CHAR_EXTENDED = 0x00,  // console input: the scan code follows
    CHAR_CTRL_D = 0x04,
    CHAR_BEL = 0x07,
    CHAR_BACKSPACE = 0x08,
    CHAR_TAB = 0x09,
    CHAR_ENTER = 0x0D,
    CHAR_ESC = 0x1B,
};

// A BIOS keyboard buffer word.
constexpr uint16_t key_word(uint8_t scan, uint8_t ch) { return (uint16_t)(scan << 8 | ch); }
constexpr uint8_t key_word_scan(uint16_t word) { return (uint8_t)(word >> 8); }
constexpr uint8_t key_word_char(uint16_t word) { return (uint8_t)word; }

enum : uint16_t {
    KEY_WORD_ESC = key_word(key::ESC, CHAR_ESC),      // 011Bh
    KEY_WORD_EQUALS = key_word(key::EQUALS, '='),     // 0D3Dh, "=" on the unshifted plus key
    KEY_WORD_ALT_P = key_word(key::P, 0),             // 1900h
    KEY_WORD_INS = key_word(key::INS, 0),             // 5200h
};

}  // namespace pc
