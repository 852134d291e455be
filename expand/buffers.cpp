// The shared buffer set of the whole-file copy, counted by its users.

#include "expand/internal.h"
#include "rt/dos.h"
#include "rt/string.h"

namespace expand {

State g;

void use_shared() {
    Work& w = g.work;
    w.window = pc::FarBytes(g.shared.window_seg, WINDOW_SIZE);
    w.in = pc::FarBytes(g.shared.in_seg, g.shared.buf_size);
    w.in_size = g.shared.buf_size;
    w.out = pc::FarBytes(g.shared.out_seg, g.shared.buf_size);
    w.out_size = g.shared.buf_size;
}

namespace {

// Window first, then the input and output buffers at the largest size that
// DOS can give both of, in steps of 1 KB.
bool acquire() {
    Shared& s = g.shared;
    if (!rt::dos_alloc(paragraphs_for(WINDOW_SIZE), &s.window_seg)) return false;
    for (uint32_t size = SHARED_BUF_MAX; size >= SHARED_BUF_MIN; size -= 1024) {
        uint16_t paras = paragraphs_for(size);
        if (rt::dos_alloc(paras, &s.in_seg)) {
            if (rt::dos_alloc(paras, &s.out_seg)) {
                s.buf_size = (uint16_t)size;
                return true;
            }
            rt::dos_free(s.in_seg);
        }
    }
    rt::dos_free(s.window_seg);
    return false;
}

}  // namespace

}  // namespace expand

using namespace expand;

int16_t ExpandStartup() {
    if (g.shared.uses == 0 && !acquire()) return EXPAND_E_MEMORY;
    if (g.shared.uses < 0xFFFF) g.shared.uses++;
    use_shared();
    return 1;
}

void ExpandShutdown() {
    Shared& s = g.shared;
    if (s.uses == 0) return;
    if (--s.uses == 0) {
        rt::dos_free(s.window_seg);
        rt::dos_free(s.in_seg);
        rt::dos_free(s.out_seg);
        s.window_seg = s.in_seg = s.out_seg = 0;
        s.buf_size = 0;
    }
}

void ExpandResetState() {
    rt::memset(&g.shared, 0, sizeof g.shared);
    rt::memset(&g.streams, 0, sizeof g.streams);
    g.next_slot = 0;
    g.work = Work();
}
