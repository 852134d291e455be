// Strings, memory and character classes for program code.
//
// Defined in string.cpp.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace rt {

size_t strlen(const char* s);
char* strcpy(char* d, const char* s);
char* strcat(char* d, const char* s);
int strcmp(const char* a, const char* b);
int stricmp(const char* a, const char* b);
char* strchr(const char* s, int c);
char* strrchr(const char* s, int c);
char* strupr(char* s);

// Copies at most size-1 characters and always terminates (when size > 0).
// Returns the length of `s`, so a result >= size means it was cut.
size_t strlcpy(char* d, const char* s, size_t size);
// Appends to `d` within `size` bytes in all; returns the length it tried to make.
size_t strlcat(char* d, const char* s, size_t size);

void* memcpy(void* d, const void* s, size_t n);
void* memmove(void* d, const void* s, size_t n);
void* memset(void* d, int c, size_t n);
int memcmp(const void* a, const void* b, size_t n);

inline bool isdigit(int c) { return c >= '0' && c <= '9'; }
inline bool isupper(int c) { return c >= 'A' && c <= 'Z'; }
inline bool islower(int c) { return c >= 'a' && c <= 'z'; }
inline bool isalpha(int c) { return isupper(c) || islower(c); }
inline bool isalnum(int c) { return isalpha(c) || isdigit(c); }
inline bool isxdigit(int c) { return isdigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
inline bool isspace(int c) { return c == ' ' || (c >= 9 && c <= 13); }
inline int toupper(int c) { return islower(c) ? c - 'a' + 'A' : c; }
inline int tolower(int c) { return isupper(c) ? c - 'A' + 'a' : c; }

}  // namespace rt
