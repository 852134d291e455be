#include "rt/stream.h"

#include "rt/dos.h"
#include "rt/printf.h"
#include "rt/start.h"
#include "rt/string.h"

namespace rt {

struct Stream {
    bool used;
    uint16_t run;  // rt::run_number when it was opened
    bool text;
    bool writing;
    bool eof;
    bool error;
    int16_t handle;
    uint16_t pos, end;  // reading: next byte and end of the buffered bytes
    uint8_t buf[STREAM_BUF];
};

namespace {

Stream pool[STREAM_POOL];

bool fill(Stream* s) {
    if (s->eof) return false;
    int32_t got = dos_read(s->handle, s->buf, STREAM_BUF);
    if (got <= 0) {
        if (got < 0) s->error = true;
        s->eof = true;
        return false;
    }
    s->pos = 0;
    s->end = (uint16_t)got;
    return true;
}

// The next byte as the file holds it, or -1.
int raw_get(Stream* s) {
    if (s->pos >= s->end && !fill(s)) return -1;
    return s->buf[s->pos++];
}

int raw_peek(Stream* s) {
    if (s->pos >= s->end && !fill(s)) return -1;
    return s->buf[s->pos];
}

bool raw_put(Stream* s, uint8_t c) {
    if (s->end >= STREAM_BUF && fflush(s) != 0) return false;
    s->buf[s->end++] = c;
    return true;
}

}  // namespace

Stream* fopen(const char* name, const char* mode) {
    Stream* s = nullptr;
    for (auto& p : pool)
        if (!p.used || p.run != run_number) {
            s = &p;
            break;
        }
    if (!s) return nullptr;
    char kind = mode[0];
    bool text = !strchr(mode, 'b');
    int16_t h = -1;
    if (kind == 'r') {
        h = dos_open(name, DOS_READ);
    } else if (kind == 'w') {
        h = dos_create(name, 0);
    } else if (kind == 'a') {
        h = dos_open(name, DOS_WRITE);
        if (h < 0 && dos_error() == DOSERR_FILE_NOT_FOUND) h = dos_create(name, 0);
        if (h >= 0 && !dos_seek(h, 0, DOS_SEEK_END, nullptr)) {
            dos_close(h);
            h = -1;
        }
    }
    if (h < 0) return nullptr;
    memset(s, 0, sizeof *s);
    s->used = true;
    s->run = run_number;
    s->text = text;
    s->writing = kind != 'r';
    s->handle = h;
    return s;
}

int fflush(Stream* s) {
    if (!s->writing || !s->end) return s->error ? -1 : 0;
    int32_t put = dos_write(s->handle, s->buf, s->end);
    if (put != s->end) s->error = true;
    s->end = 0;
    return s->error ? -1 : 0;
}

int fclose(Stream* s) {
    if (!s || !s->used) return -1;
    fflush(s);
    bool ok = !s->error || !s->writing;
    if (!dos_close(s->handle)) ok = false;
    s->used = false;
    return ok ? 0 : -1;
}

int fgetc(Stream* s) {
    if (s->writing) return -1;
    int c = raw_get(s);
    if (c < 0) return -1;
    if (s->text) {
        if (c == 0x1A) {
            s->eof = true;
            s->pos = s->end;
            return -1;
        }
        if (c == '\r' && raw_peek(s) == '\n') c = raw_get(s);
    }
    return c;
}

int fputc(int c, Stream* s) {
    if (!s->writing) return -1;
    if (s->text && c == '\n' && !raw_put(s, '\r')) return -1;
    return raw_put(s, (uint8_t)c) ? (uint8_t)c : -1;
}

int fputs(const char* text, Stream* s) {
    for (const char* p = text; *p; p++)
        if (fputc((uint8_t)*p, s) < 0) return -1;
    return 0;
}

int vfprintf(Stream* s, const char* fmt, va_list ap) {
    char tmp[512];
    int n = vsnprintf(tmp, sizeof tmp, fmt, ap);
    return fputs(tmp, s) < 0 ? -1 : n;
}

int fprintf(Stream* s, const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int n = vfprintf(s, fmt, ap);
    va_end(ap);
    return n;
}

bool ferror(const Stream* s) { return s->error; }

}  // namespace rt
