// The resident part of a TSR on DOS: the image is the program's own
// PC_RESIDENT_IMAGE object, linked first behind the PSP (link.ld), and the
// handler entries lead to the stubs of resident.S.  The resident part is a
// segment of its own, the PSP's, with its code, image and stack at the
// offsets it was linked for; in a program that has one, link.ld also
// starts the data segment at the PSP, so the loader reaches the image and
// the stubs' fields as near data and data_seg() is the PSP.  This file
// itself is loader code and is not kept resident.
#include "pc/pc.h"

extern "C" {
// resident.S
extern uint8_t pc_res_stub_first[], pc_res_stub_after[];
extern uint32_t pc_res_first_body, pc_res_after_body;
extern uint16_t pc_res_first_old, pc_res_after_old;
// link.ld: the end of the resident part, an offset from the PSP.
extern uint8_t __resident_end[];
}

namespace pc {

namespace {
uint8_t* placed;  // the image resident_image() was given
}

void resident_image(const void* image, uint16_t size, ResidentPlace* place) {
    (void)size;
    placed = (uint8_t*)image;
    place->at.off = (uint16_t)(uintptr_t)image;
    place->at.seg = data_seg();
    place->keep_paras = (uint16_t)(((uintptr_t)__resident_end + 15) >> 4);
}

Far attach_resident_handler(const ResidentHandler& h) {
    uint32_t* body;
    uint16_t* old;
    uint8_t* stub;
    if (h.chain == Chain::CALL_OLD_FIRST) {
        body = &pc_res_first_body;
        old = &pc_res_first_old;
        stub = pc_res_stub_first;
    } else {
        body = &pc_res_after_body;
        old = &pc_res_after_old;
        stub = pc_res_stub_after;
    }
    Far entry = {0, 0};
    if (*body || !placed) return entry;
    *body = (uint32_t)(uintptr_t)h.body;
    *old = (uint16_t)(uintptr_t)(placed + h.old_vector);
    // JMP near rel16, relative to the end of the instruction.
    uint8_t* code = placed + h.code;
    uint16_t rel = (uint16_t)((uintptr_t)stub - ((uintptr_t)code + 3));
    code[0] = 0xE9;
    code[1] = (uint8_t)rel;
    code[2] = (uint8_t)(rel >> 8);
    entry.off = (uint16_t)(uintptr_t)(placed + h.entry);
    entry.seg = data_seg();
    return entry;
}

}  // namespace pc
