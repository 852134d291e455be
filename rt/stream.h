// Buffered file streams over DOS handles, in text or binary mode.
//
// A stream belongs to the run of the program that opened it (rt::run_number):
// a program that DOS ended with streams open - at a Ctrl-C - took their
// handles with it, and the next run finds the whole pool free, also where
// the pool outlives the program (the host build).
//
// Text mode, as DOS C libraries have it: on reading, CR LF becomes LF and a
// 1Ah byte ends the text; on writing, LF goes out as CR LF.  There is no heap:
// streams come from a small fixed pool.
//
// Defined in stream.cpp.
#pragma once

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>

namespace rt {

struct Stream;

enum { STREAM_POOL = 4, STREAM_BUF = 512 };

// Modes: "r" read, "w" create or empty and write, "a" append (created when
// missing); "t" text (the default) or "b" binary may follow.  Null when the
// file cannot be opened or no stream is free.
Stream* fopen(const char* name, const char* mode);
// Flushes and closes; 0, or -1 when a write failed at any time (short
// writes included, as on a full disk) or the close failed.
int fclose(Stream* s);
int fgetc(Stream* s);  // -1 at the end
int fputs(const char* text, Stream* s);
int fputc(int c, Stream* s);
int fprintf(Stream* s, const char* fmt, ...);
int vfprintf(Stream* s, const char* fmt, va_list ap);
bool ferror(const Stream* s);
int fflush(Stream* s);

}  // namespace rt
