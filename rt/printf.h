// Formatted output: %d %i %u %x %X %s %c %% with flags '-' and '0', a width
// (or '*') and, for numbers, the size prefix 'l' (a 32-bit value on both
// targets) or 'h'.  '\r' and '\n' pass through as given: DOS text output
// does no line-end translation here.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

namespace rt {

// Formats into `buf` of `size` bytes, always terminated when size > 0.
// Returns the length the full text would have.
int vsnprintf(char* buf, size_t size, const char* fmt, va_list ap);
int snprintf(char* buf, size_t size, const char* fmt, ...);
int sprintf(char* buf, const char* fmt, ...);  // unbounded: only for buffers known to fit

// Writes to standard output (DOS handle 1).  Returns the number of bytes written.
int printf(const char* fmt, ...);
int vprintf(const char* fmt, va_list ap);
int puts_raw(const char* s);  // writes s as it is, without a line end

// Writes to a DOS handle.
int dprintf(int16_t handle, const char* fmt, ...);

}  // namespace rt
