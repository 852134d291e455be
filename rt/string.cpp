#include "rt/string.h"

namespace rt {

size_t strlen(const char* s) {
    size_t n = 0;
    while (s[n]) n++;
    return n;
}

char* strcpy(char* d, const char* s) {
    char* r = d;
    while ((*d++ = *s++) != 0) {}
    return r;
}

char* strcat(char* d, const char* s) {
    strcpy(d + strlen(d), s);
    return d;
}

int strcmp(const char* a, const char* b) {
    while (*a && *a == *b) a++, b++;
    return (uint8_t)*a - (uint8_t)*b;
}

int stricmp(const char* a, const char* b) {
    int ca, cb;
    do {
        ca = toupper((uint8_t)*a++);
        cb = toupper((uint8_t)*b++);
    } while (ca == cb && ca);
    return ca - cb;
}

char* strchr(const char* s, int c) {
    for (;; s++) {
        if (*s == (char)c) return (char*)s;
        if (!*s) return nullptr;
    }
}

char* strrchr(const char* s, int c) {
    const char* r = nullptr;
    for (;; s++) {
        if (*s == (char)c) r = s;
        if (!*s) return (char*)r;
    }
}

char* strupr(char* s) {
    for (char* p = s; *p; p++) *p = (char)toupper((uint8_t)*p);
    return s;
}

size_t strlcpy(char* d, const char* s, size_t size) {
    size_t n = strlen(s);
    if (size) {
        size_t k = n < size - 1 ? n : size - 1;
        memcpy(d, s, k);
        d[k] = 0;
    }
    return n;
}

size_t strlcat(char* d, const char* s, size_t size) {
    size_t have = 0;
    while (have < size && d[have]) have++;
    if (have == size) return size + strlen(s);
    return have + strlcpy(d + have, s, size - have);
}

void* memcpy(void* d, const void* s, size_t n) {
    uint8_t* dp = (uint8_t*)d;
    const uint8_t* sp = (const uint8_t*)s;
    while (n--) *dp++ = *sp++;
    return d;
}

void* memmove(void* d, const void* s, size_t n) {
    uint8_t* dp = (uint8_t*)d;
    const uint8_t* sp = (const uint8_t*)s;
    if (dp < sp) {
        while (n--) *dp++ = *sp++;
    } else {
        while (n--) dp[n] = sp[n];
    }
    return d;
}

void* memset(void* d, int c, size_t n) {
    uint8_t* dp = (uint8_t*)d;
    while (n--) *dp++ = (uint8_t)c;
    return d;
}

int memcmp(const void* a, const void* b, size_t n) {
    const uint8_t* ap = (const uint8_t*)a;
    const uint8_t* bp = (const uint8_t*)b;
    for (; n; n--, ap++, bp++)
        if (*ap != *bp) return *ap - *bp;
    return 0;
}

}  // namespace rt
