// Formatted output: %d %i %u %x %X %s %c %% with flags '-' and '0', a width
// (or '*') and, for numbers, the size prefix 'l' (a 32-bit value on both
// targets) or 'h'.  The formatting functions leave '\r' and '\n' as given;
// standard output and standard error (handles 1 and 2) are text streams, so
// what reaches DOS there has every '\n' as CR LF.
//
// Defined in printf.cpp.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

namespace rt {

// Formats into `buf` of `size` bytes, always terminated when size > 0.
// Returns the length the full text would have.
int vsnprintf(char* buf, size_t size, const char* fmt, va_list ap);
int snprintf(char* buf, size_t size, const char* fmt, ...);

// Writes to standard output (DOS handle 1).  Returns the number of bytes written.
int printf(const char* fmt, ...);
int puts_raw(const char* s);  // writes s (LF as CR LF), adding no line end

}  // namespace rt
