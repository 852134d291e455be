// The C memory functions the compiler calls on its own (block copies of
// structures, zeroing of arrays), and the few other helpers it may call in
// place of libgcc, which is not linked.
//
// Near pointers are DS offsets below 64 KB and ES = DS, so the string
// instructions work on them directly; counts never exceed the segment.
#include <stddef.h>
#include <stdint.h>

extern "C" {

void* memcpy(void* d, const void* s, size_t n) {
    void* dd = d;
    asm volatile("rep movsb" : "+D"(dd), "+S"(s), "+c"(n) : : "memory");
    return d;
}

void* memmove(void* d, const void* s, size_t n) {
    if ((uintptr_t)d <= (uintptr_t)s || (uintptr_t)d >= (uintptr_t)s + n) return memcpy(d, s, n);
    // Overlap with the destination above the source: copy from the end down.
    uint8_t* dl = (uint8_t*)d + n - 1;
    const uint8_t* sl = (const uint8_t*)s + n - 1;
    asm volatile("std\n\trep movsb\n\tcld" : "+D"(dl), "+S"(sl), "+c"(n) : : "memory");
    return d;
}

void* memset(void* d, int c, size_t n) {
    void* dd = d;
    asm volatile("rep stosb" : "+D"(dd), "+c"(n) : "a"(c) : "memory");
    return d;
}

int memcmp(const void* a, const void* b, size_t n) {
    const uint8_t* p = (const uint8_t*)a;
    const uint8_t* q = (const uint8_t*)b;
    for (; n; n--, p++, q++)
        if (*p != *q) return *p - *q;
    return 0;
}

// __builtin_popcount on a 386 (no POPCNT instruction).
int __popcountsi2(uint32_t x) {
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0f0f0f0fu;
    return (int)((x * 0x01010101u) >> 24);
}

// Destructors of static objects are registered here and never run: a DOS
// program ends through 21h/4Ch, and everything it must do before that
// (flushing files) is done explicitly by the runtime's exit.
void* __dso_handle = nullptr;
int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }

}  // extern "C"
