// State shared by the expander's source files.
#pragma once

#include "expand/expand.h"
#include "pc/pc.h"

namespace expand {

enum : uint16_t {
    WINDOW_SIZE = 4096,
    WINDOW_MASK = 0x0FFF,
    WINDOW_START = 4096 - 16,  // first write position
    HEADER_SIZE = 14,
    STREAM_BUF = 1024,          // a stream's input and output buffers
    SHARED_BUF_MAX = 32768,     // the copy's buffers when memory allows
    SHARED_BUF_MIN = 1024,
};

// The decoder's working state: pointed at the shared buffers or at one
// stream's buffers.
struct Work {
    pc::FarBytes window;
    uint16_t wpos;
    pc::FarBytes in;
    uint16_t in_size, in_pos, in_end;
    uint8_t look;
    pc::FarBytes out;
    uint16_t out_size, out_fill;
    uint16_t flags;
    uint32_t produced;
};

// One attached compressed file.  Its buffers live in one DOS block:
// input at paragraph 0, window at 64, output at 320.
struct AttachedFile {
    bool used;
    int16_t dos;
    uint8_t method;
    uint16_t flags;  // bit 0: decoding has started
    uint32_t size;
    uint32_t length;
    uint32_t pos;
    uint16_t block;
    // Saved decoder state between calls.
    uint16_t s_flags, s_wpos, s_in_pos, s_in_end, s_out_fill, s_out_size;
    uint32_t s_produced;
    uint32_t buf_start;
};

enum : uint16_t {
    STREAM_IN_PARA = 0,
    STREAM_WINDOW_PARA = STREAM_BUF / 16,
    STREAM_OUT_PARA = (STREAM_BUF + WINDOW_SIZE) / 16,
    STREAM_BYTES = STREAM_BUF + WINDOW_SIZE + STREAM_BUF,
};

struct Shared {
    uint16_t uses;
    uint16_t window_seg, in_seg, out_seg;
    uint16_t buf_size;
};

struct State {
    Work work;
    Shared shared;
    AttachedFile streams[EXPAND_MAX_STREAMS];
    uint16_t next_slot;
};

extern State g;

// Paragraphs DOS is asked for to hold `bytes`.
inline uint16_t paragraphs_for(uint32_t bytes) { return (uint16_t)(bytes / 16 + 1); }

// Points the working state at the shared buffers.
void use_shared();

// Reads the header.  1: 14 bytes read; 0: fewer (a plain file); negative:
// EXPAND_E_INPUT when the file is at least 14 bytes long and the header
// could not be read.
int16_t read_header(int16_t h, ExpandHeader* hdr);
bool is_compressed(const ExpandHeader& hdr, int16_t read_result);

// Runs the decoder (see decode.cpp).  Returns 0 or a negative error.
int16_t decode(int16_t in, int16_t out, int32_t limit, bool restart);
// Writes what the output buffer holds; 0 or a negative error.
int16_t flush_output(int16_t out);

// Copies one whole file with the shared buffers; the produced count or a
// negative error.
int32_t copy_file(int16_t in, int16_t out);

}  // namespace expand
