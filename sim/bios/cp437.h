// Code page 437, the PC's character set, as Unicode and UTF-8.
#pragma once

#include <cstdint>
#include <string>

namespace sim {

// The Unicode character shown for byte `c`.  With `glyphs` the control
// range 01h-1Fh and 7Fh give the pictures the PC's character generator shows
// (smileys, arrows, ...); without it they stay control characters.
uint32_t cp437_to_unicode(uint8_t c, bool glyphs);

// Bytes of code page 437 as UTF-8 (control characters kept as they are).
std::string cp437_to_utf8(const std::string& bytes);
void append_utf8(std::string& out, uint32_t cp);

}  // namespace sim
