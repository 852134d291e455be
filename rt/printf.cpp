#include "rt/printf.h"

#include "rt/dos.h"
#include "rt/string.h"

namespace rt {

namespace {

// Output sink: a bounded buffer that counts everything it was offered.
struct Sink {
    char* buf;
    size_t size;
    size_t len;
    void put(char c) {
        if (len + 1 < size) buf[len] = c;
        len++;
    }
};

void put_padded(Sink& s, const char* text, size_t n, int width, bool left, char pad) {
    int fill = width > (int)n ? width - (int)n : 0;
    if (!left) {
        // Zero padding goes after a sign.
        if (pad == '0' && n && (text[0] == '-')) {
            s.put('-');
            text++, n--;
        }
        while (fill-- > 0) s.put(pad);
    }
    for (size_t i = 0; i < n; i++) s.put(text[i]);
    if (left)
        while (fill-- > 0) s.put(' ');
}

size_t format_unsigned(char* out, uint32_t v, unsigned base, bool upper) {
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char tmp[12];
    size_t n = 0;
    do {
        tmp[n++] = digits[v % base];
        v /= base;
    } while (v);
    for (size_t i = 0; i < n; i++) out[i] = tmp[n - 1 - i];
    return n;
}

}  // namespace

int vsnprintf(char* buf, size_t size, const char* fmt, va_list ap) {
    Sink s{buf, size, 0};
    for (const char* p = fmt; *p; p++) {
        if (*p != '%') {
            s.put(*p);
            continue;
        }
        p++;
        bool left = false;
        char pad = ' ';
        for (;; p++) {
            if (*p == '-') left = true;
            else if (*p == '0') pad = '0';
            else break;
        }
        int width = 0;
        if (*p == '*') {
            width = va_arg(ap, int);
            if (width < 0) left = true, width = -width;
            p++;
        } else {
            while (isdigit((uint8_t)*p)) width = width * 10 + (*p++ - '0');
        }
        int precision = -1;
        if (*p == '.') {
            p++;
            precision = 0;
            while (isdigit((uint8_t)*p)) precision = precision * 10 + (*p++ - '0');
        }
        bool is_short = false;
        while (*p == 'l' || *p == 'h') {
            if (*p == 'h') is_short = true;
            p++;
        }
        if (left) pad = ' ';
        char num[16];
        switch (*p) {
        case 'd':
        case 'i': {
            int32_t v = va_arg(ap, int32_t);
            if (is_short) v = (int16_t)v;
            size_t n = 0;
            uint32_t mag = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
            if (v < 0) num[n++] = '-';
            n += format_unsigned(num + n, mag, 10, false);
            put_padded(s, num, n, width, left, pad);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            uint32_t v = va_arg(ap, uint32_t);
            if (is_short) v = (uint16_t)v;
            size_t n = format_unsigned(num, v, *p == 'u' ? 10 : 16, *p == 'X');
            put_padded(s, num, n, width, left, pad);
            break;
        }
        case 'c': {
            char c = (char)va_arg(ap, int);
            put_padded(s, &c, 1, width, left, ' ');
            break;
        }
        case 's': {
            const char* str = va_arg(ap, const char*);
            if (!str) str = "(null)";
            size_t n = strlen(str);
            if (precision >= 0 && (size_t)precision < n) n = (size_t)precision;
            put_padded(s, str, n, width, left, ' ');
            break;
        }
        case '%':
            s.put('%');
            break;
        case 0:
            p--;  // a lone '%' at the end prints nothing
            break;
        default:
            s.put('%');
            s.put(*p);
            break;
        }
    }
    if (size) buf[s.len < size ? s.len : size - 1] = 0;
    return (int)s.len;
}

int snprintf(char* buf, size_t size, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, size, fmt, ap);
    va_end(ap);
    return n;
}

namespace {

// Standard output and standard error are text streams, as a DOS C library
// opens them: every LF goes out as CR LF, so that lines start at column 0 on
// the screen and a redirected file is a DOS text file.  A CR written by the
// program stays a single CR.  Returns the number of the caller's bytes
// written (line ends count once), or -1 when DOS refused the write.
int write_text(int16_t handle, const char* text, size_t len) {
    char out[160];
    size_t n = 0, done = 0;
    for (size_t i = 0; i < len; i++) {
        if (text[i] == '\n') out[n++] = '\r';
        out[n++] = text[i];
        if (n >= sizeof out - 1 || i + 1 == len) {
            int32_t w = dos_write(handle, out, (uint16_t)n);
            if (w < 0) return -1;
            if ((size_t)w < n) {
                // A short write (a full disk behind a redirection): count what
                // went out of the caller's text.
                for (size_t k = 0; k < (size_t)w; k++)
                    if (out[k] != '\r' || k + 1 >= n || out[k + 1] != '\n') done++;
                return (int)done;
            }
            done = i + 1;
            n = 0;
        }
    }
    return (int)done;
}

int write_handle(int16_t handle, const char* text, size_t len) {
    if (handle == 1 || handle == 2) return write_text(handle, text, len);
    int32_t w = dos_write(handle, text, (uint16_t)len);
    return w < 0 ? -1 : (int)w;
}

// Formats into a stack buffer and hands it to DOS.  There is no heap to
// format a longer text into, so one call prints at most 511 bytes.
int vdprintf(int16_t handle, const char* fmt, va_list ap) {
    char buf[512];
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    size_t len = (size_t)n < sizeof buf ? (size_t)n : sizeof buf - 1;
    return write_handle(handle, buf, len);
}

}  // namespace

int printf(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vdprintf(1, fmt, ap);
    va_end(ap);
    return n;
}

int puts_raw(const char* s) { return write_text(1, s, strlen(s)); }

}  // namespace rt
