#include "rt/start.h"

#include "pc/pc.h"
#include "rt/console.h"
#include "rt/dos.h"
#include "rt/string.h"

namespace rt {

namespace {

enum { MAX_ARGS = 32, TAIL_MAX = 128, PROG_MAX = 128 };

// Process-wide: filled anew at every start.
char tail_text[TAIL_MAX];
char arg_text[TAIL_MAX + MAX_ARGS];
char prog_path[PROG_MAX];
char* arg_vector[MAX_ARGS + 2];

// The program's path stands behind the environment strings: they end with
// a double NUL (also when there are none: the block then starts 00 00), then
// come a word count (1) and the path.
void read_program_path(uint16_t psp) {
    prog_path[0] = 0;
    uint16_t env = pc::peek16(psp, 0x2C);
    if (!env) return;
    // An environment is at most 32 KB.
    uint16_t off = 0;
    while (off < 0x8000 && (pc::peek8(env, off) || pc::peek8(env, (uint16_t)(off + 1)))) off++;
    if (off >= 0x8000) return;
    off = (uint16_t)(off + 2);
    if (pc::peek16(env, off) < 1) return;
    off += 2;
    size_t n = 0;
    while (n + 1 < PROG_MAX) {
        char c = (char)pc::peek8(env, (uint16_t)(off + n));
        if (!c) break;
        prog_path[n++] = c;
    }
    prog_path[n] = 0;
}

}  // namespace

int split_tail(const char* tail, char* buf, int buf_size, char** argv, int max_args) {
    int argc = 0;
    int w = 0;
    const char* p = tail;
    for (;;) {
        while (*p == ' ' || *p == '\t') p++;
        if (!*p || argc >= max_args) break;
        argv[argc++] = buf + w;
        bool quoted = false;
        while (*p && (quoted || (*p != ' ' && *p != '\t'))) {
            if (*p == '"') {
                quoted = !quoted;
            } else if (w < buf_size - 1) {
                buf[w++] = *p;
            }
            p++;
        }
        if (w < buf_size) buf[w++] = 0;
        else buf[buf_size - 1] = 0;
    }
    argv[argc] = nullptr;
    return argc;
}

uint16_t run_number;

void start(int (*main)(int argc, char** argv)) {
    console_start();
    run_number++;
    uint16_t psp = dos_psp();
    // Command tail: length byte at 80h, text at 81h ending in a carriage return.
    uint8_t len = pc::peek8(psp, 0x80);
    if (len > 126) len = 126;
    pc::copy_from_far(tail_text, psp, 0x81, len);
    tail_text[len] = 0;
    char* cr = strchr(tail_text, '\r');
    if (cr) *cr = 0;
    read_program_path(psp);
    arg_vector[0] = prog_path;
    int argc = 1 + split_tail(tail_text, arg_text, sizeof arg_text, arg_vector + 1, MAX_ARGS);
    exit(main(argc, arg_vector));
}

}  // namespace rt
