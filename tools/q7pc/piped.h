// Piped input for a program that shows its own screen: a line holds keys
// ({NAME} escapes, see tools/q7pc/terminal.h) and, among them, moves and
// clicks of the mouse and snapshots of the screen:
//   {CLICK x y}   the left button pressed and released at x, y
//   {RCLICK x y}  the same with the right button
//   {MOVE x y}    the mouse moved to x, y
//   {SHOT name}   the screen as it is when the program has taken all the
//                 input before it, written as name.png
// x and y are the mouse driver's coordinates (the pixels of a graphics
// mode), 0..32767; a name is letters, digits, '-', '_' and '.', not
// starting with '.', at most 64 characters.  The words are case-
// insensitive.  Defined in tools/q7pc/piped.cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/hardware/keyboard.h"

namespace q7pc {

struct InputItem {
    enum Kind : uint8_t { KEY, CLICK, MOVE, SHOT } kind = KEY;
    sim::KeyStroke key;   // KEY
    int16_t x = 0, y = 0; // CLICK, MOVE
    uint8_t button = 0;   // CLICK: sim::MOUSE_LEFT or sim::MOUSE_RIGHT
    std::string name;     // SHOT
};

// The items of one line in order.  False with `error` set for a line with
// a bad {NAME}, a "{" without "}", a character no key types or a mouse or
// snapshot escape with wrong arguments; nothing is added to `out` then.
bool decode_piped_line(const std::string& line, std::vector<InputItem>& out, std::string& error);

// Whether `name` may name a snapshot file.
bool valid_shot_name(const std::string& name);

}  // namespace q7pc
